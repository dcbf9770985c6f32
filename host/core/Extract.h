// The extraction run: writes entries of the open archive as files below the
// extraction folder through the FormLib's ExtractEntry, driven by a progress
// dialog that can stop it.
#pragma once

#include <stdint.h>

#include <string>
#include <unordered_set>

#include "Archive.h"
#include "contracts/FormLib.h"

// The progress dialog as the run sees it.
class CExtractProgress {
public:
    virtual ~CExtractProgress() = default;
    // Shows the dialog, clears the stop request and disables the main window.
    virtual void Begin() = 0;
    virtual void Show(const char* path, uint32_t number, uint32_t total) = 0;
    virtual bool StopRequested() = 0;
    // Handles at most one waiting message of the dialog, without waiting.
    virtual void Pump() = 0;
    // Enables the main window and closes the dialog.
    virtual void End() = 0;
};

enum class Placement { Ok, BadName, TooLong };

// Where the entries of one run go. Layout 1 keeps each entry's folders below the
// FormLib's folder; layout 2 puts it in a folder per extension there. A null
// shortName puts them straight into the extraction folder. A path taken
// earlier in the run (compared as Windows does, without letter case) gets a
// numbered name instead, so no entry overwrites another.
class CPlacement {
public:
    CPlacement(const char* extractFolder, const char* shortName, uint8_t layoutMode);
    // relative is the part below the extraction folder, full the whole path (260
    // bytes each). renamed tells that a number was added.
    Placement Place(const FileEntry& entry, char* relative, char* full, bool* renamed);
    const char* Folder() const { return Base.c_str(); }

private:
    bool Taken(const std::string& full) const;
    std::string Base;
    std::string Inside;
    uint8_t LayoutMode;
    std::unordered_set<std::string> Used;
};

// True when every element of an entry name can be written inside the target
// folder on Windows: no empty, "." or ".." element (nor one ending in a dot or a
// space, which Windows strips), no drive letter or other reserved character, no
// device name.
bool SafeEntryName(const char* name);

const char* const NoExtensionFolder = "Без расширения";

struct ExtractRequest {
    const FormOps* Ops;
    const FileEntry* Entries;
    const uint32_t* Order;  // entry indices in extraction order; null: directory order
    uint32_t Total;
    const char* ExtractFolder;
    uint8_t LayoutMode;
    uint32_t BufferSize;
    // False: straight into ExtractFolder, without the FormLib's folder.
    bool FormLibFolder = true;
    // True: a failed entry is reported as "name: message", its partial file removed,
    // and the run goes on.
    bool KeepGoing = false;
    // False: the caller tells the counts itself.
    bool ReportTotals = true;
};

struct ExtractOutcome {
    uint32_t Extracted = 0;
    uint32_t Skipped = 0;
    uint32_t Renamed = 0;
    uint32_t FailedCount = 0;
    bool Failed = false;
    bool Stopped = false;
};

// False when an entry failed or was skipped; a stopped run is not a failure.
bool RunExtraction(const ExtractRequest& request, CExtractProgress& progress, CReporter& reporter,
                   ExtractOutcome* outcome = nullptr);
