/*
 * Plays one archive entry through a ViewLib plug-in. CViewer::ViewEntry picks the ViewLib: the
 * selected one, or each one that lists the entry's extension. ViewWithLib picks memory or file
 * mode with ChooseViewMode. ViewFromMemory and ViewFromFile extract the entry through the
 * archive's FormLib, pass it over with SetSource and call Show through ShowSource. Each failure
 * goes to the reporter, with the plug-in's own message where there is one. CViewWindows is told
 * before Show and after it, so the main window stays disabled while a player runs.
 */
#include "View.h"

#include <stdlib.h>
#include <string.h>

#include "Extract.h"
#include "PathTools.h"
#include "Settings.h"
#include "Text.h"
#include "platform/File.h"
#include "platform/System.h"

namespace {

const char* const MsgNoViewLibs = "Нет загруженных библиотек просмотра.";
const char* const MsgNoViewLibChosen = "Не выбрана библиотека просмотра.";
const char* const MsgNoInfo = "Невозможно получить информацию о библиотеке.";
const char* const MsgBadMethod = "Неверный метод.";
const char* const MsgNoMemory = "Невозможно выделить память.";
const char* const MsgNoPath = "Невозможно создать путь.";

}  // namespace

// Example: MethodBySize with 3000 bytes and a limit of 4096 gives Memory, and 5000 bytes give
// File. The limit is inclusive, so an entry of exactly limit bytes stays in memory. Any method
// outside the three cases gives Invalid, which ViewWithLib reports as a bad method.
ViewMode ChooseViewMode(int32_t method, uint32_t unpackedSize, uint32_t limit) {
    switch (method) {
        case MethodMemory:
            return ViewMode::Memory;
        case MethodFile:
            return ViewMode::File;
        case MethodBySize:
            return unpackedSize <= limit ? ViewMode::Memory : ViewMode::File;
    }
    return ViewMode::Invalid;
}

void LowerExtension(const char* extension, char* out, size_t capacity) {
    // With no room at all nothing is written. Otherwise the loop stops one byte early so the NUL
    // always fits: "DDS" with capacity 3 gives "dd".
    if (capacity == 0) return;
    size_t i = 0;
    for (; extension[i] && i + 1 < capacity; ++i) {
        out[i] = static_cast<char>(static_cast<unsigned char>(extension[i]) | 0x20);
    }
    out[i] = '\0';
}

namespace {

// An entry text from the archive, which may fill its field without a NUL.
void CopyField(const char* field, size_t width, char* out) {
    // out must hold width + 1 bytes. Every caller sizes it as sizeof field + 1, so a field filled
    // to its last byte still gets its NUL.
    size_t length = FieldLength(field, width);
    memcpy(out, field, length);
    out[length] = '\0';
}

}  // namespace

bool TemporaryFilePath(const char* folder, const FileEntry& entry, char* out, size_t capacity) {
    char entryName[sizeof entry.Name + 1];
    char name[PathSize] = {};
    CopyField(entry.Name, sizeof entry.Name, entryName);
    // When NameOf fails the name is emptied, which sends it to the fallback below.
    if (!CPathTools::NameOf(entryName, name, sizeof name)) name[0] = '\0';
    // Example: an entry whose last name element is empty or rejected by SafeEntryName, with
    // extension "wav", becomes "entry.wav". With no extension, or when that name is rejected too,
    // it becomes plain "entry".
    if (name[0] == '\0' || !SafeEntryName(name)) {
        char extension[sizeof entry.Extension + 1];
        CopyField(entry.Extension, sizeof entry.Extension, extension);
        if (extension[0] == '\0' || !FormatText(name, sizeof name, "entry.%s", extension) ||
            !SafeEntryName(name)) {
            CopyText(name, sizeof name, "entry");
        }
    }
    // CopyText leaves out empty on failure, so a folder that is too long leaves no partial path. A
    // name that does not fit after the folder also makes the result false.
    return CopyText(out, capacity, folder) && AppendText(out, capacity, name);
}

void CViewer::ReportText(const char* text) {
    // Plug-in GetMessageText results may be null; a null becomes an empty report instead of a null
    // pointer passed on.
    Reporter.Report(text ? text : "");
}

bool CViewer::ViewEntry(uint32_t e, bool autoView, int32_t selectedViewLib, uint32_t bufferSize) {
    if (Context.ViewLibCount == 0) {
        ReportText(MsgNoViewLibs);
        return false;
    }
    // This check comes after the ViewLib count, so the no-ViewLibs message comes first even for a
    // bad index.
    if (e >= Context.EntryCount) return false;
    const FileEntry& entry = Context.Entries[e];
    if (!autoView) {
        // Manual mode uses the ViewLib chosen on the View page; a negative index means none was
        // chosen.
        if (selectedViewLib < 0 || static_cast<uint32_t>(selectedViewLib) >= Context.ViewLibCount) {
            ReportText(MsgNoViewLibChosen);
            return false;
        }
        uint32_t v = static_cast<uint32_t>(selectedViewLib);
        ViewInfo info = {};
        if (!Context.ViewLibs[v].Operations.GetInfo(&info)) {
            ReportText(MsgNoInfo);
            return false;
        }
        char extension[sizeof entry.Extension + 1];
        CopyField(entry.Extension, sizeof entry.Extension, extension);
        // Here the extension goes over as stored in the entry, without lowering.
        return ViewWithLib(info.SourceMethod, bufferSize, e, v, extension);
    }
    char extension[sizeof entry.Extension + 1];
    char lowered[sizeof extension];
    CopyField(entry.Extension, sizeof entry.Extension, extension);
    // Matching is done on the lowered extension, and that lowered text is what each matching
    // ViewLib receives.
    LowerExtension(extension, lowered, sizeof lowered);
    for (uint32_t v = 0; v < Context.ViewLibCount; ++v) {
        ViewInfo info = {};
        // A GetInfo failure on any ViewLib ends the whole pass, even after earlier ViewLibs have
        // already shown the entry.
        if (!Context.ViewLibs[v].Operations.GetInfo(&info)) {
            ReportText(MsgNoInfo);
            return false;
        }
        const char* listed = info.Extensions;
        // Extensions is a run of ExtensionCount NUL-terminated strings laid end to end; each step
        // moves past one string and its NUL.
        for (uint32_t i = 0; listed && i < info.ExtensionCount; ++i) {
            if (strcmp(listed, lowered) == 0 &&
                !ViewWithLib(info.SourceMethod, bufferSize, e, v, lowered)) {
                return false;
            }
            listed += strlen(listed) + 1;
        }
    }
    // This is also true when no ViewLib lists the extension: nothing is shown and nothing is
    // reported.
    return true;
}

bool CViewer::ViewWithLib(int32_t method, uint32_t limit, uint32_t e, uint32_t v,
                          const char* extension) {
    // MainApp::ViewWithLib reaches this method with indices it did not check, so they are checked
    // here.
    if (e >= Context.EntryCount || v >= Context.ViewLibCount) return false;
    const FileEntry& entry = Context.Entries[e];
    const ViewLibRecord& lib = Context.ViewLibs[v];
    switch (ChooseViewMode(method, entry.UnpackedSize, limit)) {
        case ViewMode::Memory:
            return ViewFromMemory(entry, lib, extension);
        case ViewMode::File:
            return ViewFromFile(entry, lib, extension);
        case ViewMode::Invalid:
            break;
    }
    ReportText(MsgBadMethod);
    return false;
}

bool CViewer::ShowSource(const ViewLibRecord& lib) {
    // BeginShow comes before Show. The matching EndShow is left to the caller, which knows the
    // mode and so where the focus goes.
    Windows.BeginShow();
    bool shown = lib.Operations.Show(static_cast<HINSTANCE>(lib.Module), Windows.Owner());
    if (!shown) ReportText(lib.Operations.GetMessageText());
    return shown;
}

bool CViewer::ViewFromMemory(const FileEntry& entry, const ViewLibRecord& lib,
                             const char* extension) {
    // At least one byte is requested, so a zero-size entry still gets a block and is not taken for
    // an out-of-memory failure.
    void* block = malloc(entry.UnpackedSize ? entry.UnpackedSize : 1);
    if (!block) {
        ReportText(MsgNoMemory);
        return false;
    }
    // A null handle with a block asks the FormLib to unpack into memory; ViewFromFile passes the
    // opposite pair.
    if (!Context.Form->ExtractEntry(&entry, nullptr, block)) {
        ReportText(Context.Form->GetMessageText());
        free(block);
        return false;
    }
    char name[sizeof entry.Name + 1];
    CopyField(entry.Name, sizeof entry.Name, name);
    bool set = lib.Operations.SetSource(SourceMemory, entry.UnpackedSize, block, name, extension);
    // The block is freed as soon as SetSource returns, before Show runs.
    free(block);
    if (!set) {
        ReportText(lib.Operations.GetMessageText());
        return false;
    }
    bool shown = ShowSource(lib);
    // This is reached only after SetSource succeeded, that is after BeginShow, so the main window
    // is enabled again whether or not Show worked.
    Windows.EndShow(true);
    return shown;
}

bool CViewer::ViewFromFile(const FileEntry& entry, const ViewLibRecord& lib,
                           const char* extension) {
    char folder[PathSize];
    char path[PathSize];
    // A Temp folder left over from an earlier run is used as it is.
    if (!FormatText(folder, sizeof folder, "%sTemp\\", Context.ProgramFolder) ||
        !platform::CreateFolder(folder)) {
        ReportText(MsgNoPath);
        return false;
    }
    // A path that does not fit in PathSize is reported as a path failure, like a folder that could
    // not be made.
    if (!TemporaryFilePath(folder, entry, path, sizeof path)) {
        platform::RemoveFolder(folder);
        ReportText(MsgNoPath);
        return false;
    }
    platform::FileHandle file = platform::CreateForWrite(path);
    if (file == platform::NoFile) {
        platform::RemoveFolder(folder);
        ReportText(MsgNoPath);
        return false;
    }
    bool extracted = Context.Form->ExtractEntry(&entry, static_cast<HANDLE>(file), nullptr);
    // The file is closed before its path is handed to the ViewLib.
    platform::CloseFile(file);
    bool shown = false;
    // showing records that ShowSource, and with it BeginShow, ran; EndShow is called only in that
    // case.
    bool showing = false;
    if (!extracted) {
        ReportText(Context.Form->GetMessageText());
    } else if (!lib.Operations.SetSource(SourceFile, entry.UnpackedSize, nullptr, path,
                                         extension)) {
        ReportText(lib.Operations.GetMessageText());
    } else {
        showing = true;
        shown = ShowSource(lib);
    }
    // The temporary file and folder are removed once Show has returned or failed, and before the
    // main window is enabled again.
    platform::RemoveFile(path);
    platform::RemoveFolder(folder);
    if (showing) Windows.EndShow(false);
    return shown;
}
