// The archive currently open: its directory as the FormLib delivered it, the
// distinct extensions and the user's selection.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "Selection.h"
#include "contracts/FormLib.h"

// Where the host's messages go (the History list).
class CReporter {
public:
    virtual ~CReporter() = default;
    virtual void Report(const char* text) = 0;
};

// The distinct non-empty extensions in the order of their first appearance;
// extensions that differ only in letter case are distinct.
class CExtensionList {
public:
    void Build(const FileEntry* entries, uint32_t count);
    uint32_t Count() const { return static_cast<uint32_t>(Formats.size()); }
    const char* At(uint32_t i) const { return Formats[i].c_str(); }

private:
    std::vector<std::string> Formats;
};

struct FreeMemory {
    void operator()(void* block) const;
};

class COpenArchive {
public:
    explicit COpenArchive(int32_t formLibIndex) : FormLibIndex(formLibIndex) {}

    // Header, directory and extension list through the FormLib's operations. An
    // entry count whose arrays do not fit in 32 bits or in memory is refused before
    // ReadDirectory, and so is one above maxCount. Failures are reported; the caller
    // then closes the archive.
    bool Read(const FormOps& ops, CReporter& reporter, uint64_t maxCount = UINT32_MAX);

    const int32_t FormLibIndex;
    std::unique_ptr<FileEntry[], FreeMemory> Entries;
    uint32_t EntryCount = 0;
    CExtensionList Formats;
    CSelection Selection;
};

// Opens path in the FormLib and reads its directory. On a failure the FormLib's
// message (or the host's) is reported and the FormLib holds no archive.
std::unique_ptr<COpenArchive> OpenArchive(const FormOps& ops, int32_t formLibIndex,
                                          const char* path, CReporter& reporter,
                                          uint64_t maxCount = UINT32_MAX);

// Search: a case-sensitive match of text anywhere in the name (an empty text
// matches every name), or the exact extension.
bool NameContains(const char* name, const char* text);
bool SameExtension(const char* extension, const char* wanted);
// The first entry from start on (then from 0 when wrap) whose name begins with
// prefix, letter case ignored, or the one named exactly so when whole; -1 for none.
// The entry list's type-ahead search.
int32_t FindByName(const FileEntry* entries, uint32_t count, const char* prefix, uint32_t start,
                   bool wrap, bool whole);
// Entry indices, ascending, that the search selects.
std::vector<uint32_t> FindEntries(const FileEntry* entries, uint32_t count, const char* text,
                                  bool byExtension);
