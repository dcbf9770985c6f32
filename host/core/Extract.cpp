/*
 * Turns archive entries into files under a target folder. SafeEntryName and SafeElement reject
 * names that Windows would resolve outside the folder, to a device, or to another name. CPlacement
 * maps each entry to a path under the base folder, optionally inside a folder named after the
 * FormLib and by the layout mode, and keeps a case-folded set of paths already used in the run so
 * that a clash gets a numbered name. RunExtraction brackets the loop with progress Begin and End;
 * for each entry it places it, makes its folders, shows progress, checks for a stop, creates the
 * file, has the FormLib write it and reports. The CPlacement lives for one run, so clashes are
 * detected only within that run.
 */
#include "Extract.h"

#include <string.h>

#include <vector>

#include "PathTools.h"
#include "Settings.h"
#include "Text.h"
#include "platform/File.h"

namespace {

// Only bytes of a are raised to upper case, so b must already be upper-case ASCII.
bool SameLetters(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Windows opens a device, not a file, for these names, whatever the extension.
bool IsDeviceName(const char* element, size_t length) {
    // The stem ends at the first dot, with trailing spaces dropped: "con .txt" has the stem "con"
    // and is a device.
    size_t stem = 0;
    while (stem < length && element[stem] != '.') ++stem;
    while (stem > 0 && element[stem - 1] == ' ') --stem;
    static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : Devices) {
        if (stem == strlen(device) && SameLetters(element, device, stem)) return true;
    }
    // stem is 4 here, so element[3] lies inside the stem, as in "COM1.log" or "lpt9".
    if (stem == 4 && (SameLetters(element, "COM", 3) || SameLetters(element, "LPT", 3))) {
        return element[3] >= '0' && element[3] <= '9';
    }
    return false;
}

bool SafeElement(const char* element, size_t length) {
    // An empty element comes from a leading, doubled or trailing separator.
    if (length == 0) return false;
    char last = element[length - 1];
    if (last == '.' || last == ' ') return false;  // covers ".", ".." and ".. "
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(element[i]);
        // The colon rejects drive letters and stream names; both slashes are rejected as well,
        // since the caller splits on separators.
        if (c < 0x20 || strchr("<>:\"|?*\\/", c)) return false;
    }
    return !IsDeviceName(element, length);
}

const char* LastElement(const char* name) {
    // With no separator present, the whole name is returned.
    const char* last = name;
    for (const char* p = name; *p; ++p) {
        if (CPathTools::IsSeparator(*p)) last = p + 1;
    }
    return last;
}

// Windows compares file names without letter case: the key of a path is its text
// in one letter case with one kind of separator.
std::string FoldedPath(const std::string& path) {
    std::string folded = path;
    for (char& c : folded) {
        // Slashes become backslashes and letters fold by FoldCase, so spellings that differ only
        // in case or separator share one key.
        c = c == '/' ? '\\' : static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    }
    return folded;
}

}  // namespace

bool SafeEntryName(const char* name) {
    const char* start = name;
    // Each element is checked, the last one included, when the terminator is reached; an empty
    // name fails because its only element is empty.
    for (const char* p = name;; ++p) {
        if (*p == '\0' || CPathTools::IsSeparator(*p)) {
            if (!SafeElement(start, static_cast<size_t>(p - start))) return false;
            if (*p == '\0') return true;
            start = p + 1;
        }
    }
}

CPlacement::CPlacement(const char* extractFolder, const char* shortName, uint8_t layoutMode)
    : Base(extractFolder),
      Inside(shortName ? std::string(shortName) + "\\" : std::string()),
      LayoutMode(layoutMode) {
    // Paths are joined by concatenation; a folder set without its backslash gets one.
    if (!Base.empty() && !CPathTools::IsSeparator(Base.back())) Base += '\\';
}

bool CPlacement::Taken(const std::string& full) const {
    return Used.count(FoldedPath(full)) != 0;
}

Placement CPlacement::Place(const FileEntry& entry, char* relative, char* full, bool* renamed) {
    *renamed = false;
    if (!SafeEntryName(entry.Name)) return Placement::BadName;
    std::string inside = Inside;
    if (LayoutMode == LayoutByFormats) {
        // By-format layout keeps only the last name element inside a folder named after the
        // extension; the extension is checked as an element because it becomes a folder name.
        const char* folder = entry.Extension[0] ? entry.Extension : NoExtensionFolder;
        if (!SafeElement(folder, strlen(folder))) return Placement::BadName;
        inside += std::string(folder) + "\\" + LastElement(entry.Name);
    } else {
        inside += entry.Name;
    }
    std::string path = Base + inside;
    // PathSize counts the terminator, hence >=.
    if (path.size() >= PathSize) return Placement::TooLong;
    if (Taken(path)) {
        // "name.ext" becomes "name (2).ext", "name (3).ext", ... in the same folder.
        size_t nameStart = path.size() - strlen(LastElement(path.c_str()));
        char stem[PathSize], extension[PathSize];
        CPathTools::SplitExtension(path.c_str() + nameStart, stem, sizeof stem, extension,
                                   sizeof extension);
        std::string dotted = extension[0] ? std::string(".") + extension : std::string();
        std::string folder = path.substr(0, nameStart);
        for (uint32_t n = 2;; ++n) {
            std::string candidate = folder + stem + " (" + std::to_string(n) + ")" + dotted;
            if (candidate.size() >= PathSize) return Placement::TooLong;
            if (!Taken(candidate)) {
                path = candidate;
                break;
            }
        }
        *renamed = true;
    }
    // The final path, renamed or not, is recorded so that later entries avoid it.
    Used.insert(FoldedPath(path));
    CopyText(full, PathSize, path.c_str());
    // relative is the path without the Base prefix, which the folder-making step below relies on.
    CopyText(relative, PathSize, path.c_str() + Base.size());
    return Placement::Ok;
}

namespace {

void ReportSkipped(CReporter& reporter, Placement placement, const FileEntry& entry) {
    char text[400];
    FormatText(text, sizeof text,
               placement == Placement::TooLong ? "Слишком длинный путь, файл пропущен: %s"
                                               : "Недопустимое имя, файл пропущен: %s",
               entry.Name);
    reporter.Report(text);
}

}  // namespace

bool RunExtraction(const ExtractRequest& request, CExtractProgress& progress, CReporter& reporter,
                   ExtractOutcome* outcome) {
    ExtractOutcome local;
    // A local outcome stands in when the caller passes null, so the loop always writes through
    // out.
    ExtractOutcome& out = outcome ? *outcome : local;
    out = ExtractOutcome();
    const FormOps& ops = *request.Ops;
    FormInfo info = {};
    ops.GetInfo(&info);
    ops.SetBufferSize(request.BufferSize);
    const char* shortName = info.ShortName ? info.ShortName : "";
    // FormLibFolder false passes a null short name, which omits the per-FormLib folder.
    CPlacement placement(request.ExtractFolder, request.FormLibFolder ? shortName : nullptr,
                         request.LayoutMode);
    progress.Begin();
    char text[800];
    // Entries of one folder usually follow each other: their folders are made once.
    std::string madeFolder;
    for (uint32_t i = 0; i < request.Total; ++i) {
        const FileEntry& entry = request.Entries[request.Order ? request.Order[i] : i];
        char relative[PathSize], full[PathSize];
        bool renamed = false;
        Placement placed = placement.Place(entry, relative, full, &renamed);
        if (placed == Placement::Ok) {
            // CreatePath runs only when the folder differs from the last one made; a folder whose
            // entries are not consecutive is created again when it comes back.
            std::string folder(relative, static_cast<size_t>(LastElement(relative) - relative));
            if (folder != madeFolder) {
                CPathTools::CreatePath(placement.Folder(), relative);
                madeFolder = folder;
            }
        }
        // Unplaceable entries show their raw name; i is zero-based.
        progress.Show(placed == Placement::Ok ? full : entry.Name, i, request.Total);
        // Examined before this entry's message is handled: a stop takes effect one
        // entry late.
        if (progress.StopRequested()) {
            out.Stopped = true;
            break;
        }
        progress.Pump();
        // A skipped entry is counted and reported, and the run goes on.
        if (placed != Placement::Ok) {
            ReportSkipped(reporter, placed, entry);
            ++out.Skipped;
            continue;
        }
        platform::FileHandle file = platform::CreateForWrite(full);
        // Failing to create a file ends the run even when KeepGoing is set.
        if (file == platform::NoFile) {
            FormatText(text, sizeof text, "Невозможно создать файл: %s", full);
            reporter.Report(text);
            out.Failed = true;
            break;
        }
        bool written = ops.ExtractEntry(&entry, static_cast<HANDLE>(file), nullptr);
        // The handle is closed before the result is checked, so RemoveFile below can delete the
        // partial file.
        platform::CloseFile(file);
        if (!written) {
            const char* message = ops.GetMessageText();
            out.Failed = true;
            if (!request.KeepGoing) {
                reporter.Report(message ? message : "");
                break;
            }
            FormatText(text, sizeof text, "%s: %s", entry.Name, message ? message : "");
            reporter.Report(text);
            platform::RemoveFile(full);
            ++out.FailedCount;
            continue;
        }
        ++out.Extracted;
        // A renamed entry is counted and reported only once it has been written.
        if (renamed) {
            ++out.Renamed;
            FormatText(text, sizeof text, "Файл %s сохранён под именем %s", entry.Name, full);
            reporter.Report(text);
        }
    }
    progress.End();
    // The return value is the same either way; ReportTotals only decides whether the counts are
    // reported.
    if (!request.ReportTotals) return !out.Failed && out.Skipped == 0;
    if (out.Skipped) {
        FormatText(text, sizeof text, "Пропущено файлов: %u.", out.Skipped);
        reporter.Report(text);
    }
    FormatText(text, sizeof text, "Извлечено : %d", static_cast<int>(out.Extracted));
    reporter.Report(text);
    return !out.Failed && out.Skipped == 0;
}
