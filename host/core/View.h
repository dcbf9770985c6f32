// Viewing one entry of the open archive through a ViewLib: which ViewLibs play
// it, whether it goes in memory or through a temporary file, and the calls in
// between. The window side (disabling the main window around Show, the focus
// afterwards) is behind CViewWindows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "Archive.h"
#include "LoadLibs.h"
#include "contracts/FormLib.h"
#include "contracts/ViewLib.h"

enum class ViewMode { Memory, File, Invalid };

// SourceMethod 1 memory, 2 file, 4 memory up to limit bytes and a file above.
ViewMode ChooseViewMode(int32_t method, uint32_t unpackedSize, uint32_t limit);
// A copy of extension with bit 0x20 set in every byte: Latin and Cyrillic capitals
// become small letters ("_" becomes 0x7F, so it never matches). Cut to capacity.
void LowerExtension(const char* extension, char* out, size_t capacity);
// The temporary file of a file-mode view: folder followed by the last element of
// the entry's name, or "entry" with the entry's extension when that element could
// reach outside the folder or is no valid file name. False when it does not fit.
bool TemporaryFilePath(const char* folder, const FileEntry& entry, char* out, size_t capacity);

class CViewWindows {
public:
    virtual ~CViewWindows() = default;
    // The owner of the player window.
    virtual HWND Owner() = 0;
    // Around Show: the main window disabled, then enabled with the focus on the
    // entry list after a memory-mode view and on the main window after a file one.
    virtual void BeginShow() = 0;
    virtual void EndShow(bool memoryMode) = 0;
};

struct ViewContext {
    const FormOps* Form;  // the open archive's FormLib
    const FileEntry* Entries;
    uint32_t EntryCount;
    const ViewLibRecord* ViewLibs;
    uint32_t ViewLibCount;
    const char* ProgramFolder;  // ends with a separator; "Temp" goes there
};

class CViewer {
public:
    CViewer(const ViewContext& context, CViewWindows& windows, CReporter& reporter)
        : Context(context), Windows(windows), Reporter(reporter) {}

    // A double click on entry e: the selected ViewLib (autoView off) or every
    // ViewLib that lists the entry's extension, in index order.
    bool ViewEntry(uint32_t e, bool autoView, int32_t selectedViewLib, uint32_t bufferSize);
    // One entry to one ViewLib in the mode that method and limit give.
    bool ViewWithLib(int32_t method, uint32_t limit, uint32_t e, uint32_t v, const char* extension);

private:
    bool ViewFromMemory(const FileEntry& entry, const ViewLibRecord& lib, const char* extension);
    bool ViewFromFile(const FileEntry& entry, const ViewLibRecord& lib, const char* extension);
    bool ShowSource(const ViewLibRecord& lib);
    void ReportText(const char* text);

    const ViewContext Context;
    CViewWindows& Windows;
    CReporter& Reporter;
};
