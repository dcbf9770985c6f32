/*
 * Reads an opened archive's header and directory through a FormLib's operation table into a
 * malloc'd entry array, then derives the distinct-extension list and sizes the selection from it.
 * OpenArchive opens the file in the FormLib and then calls COpenArchive::Read; if Read fails,
 * OpenArchive closes the file again, so a failure leaves the FormLib with no archive open. The
 * remaining functions serve the entry list: a case-insensitive prefix search for type-ahead, and a
 * case-sensitive substring or exact-extension search.
 */
#include "Archive.h"

#include <stdlib.h>
#include <string.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include <string_view>
#include <unordered_set>

#include "Text.h"

// Clearing first keeps a rebuild from appending; entries with extensions "txt", "TXT", "txt" and
// "" yield "txt" and "TXT".
void CExtensionList::Build(const FileEntry* entries, uint32_t count) {
    Formats.clear();
    // Views into the directory, which outlives the build; hashing keeps a directory
    // of distinct extensions linear.
    std::unordered_set<std::string_view> seen;
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view extension(entries[i].Extension);
        // The set's insert returns false for an extension already seen, which skips repeats
        // without a second lookup.
        if (extension.empty() || !seen.insert(extension).second) continue;
        Formats.emplace_back(extension);
    }
}

// Entries comes from malloc, so its deleter must use free rather than delete[].
void FreeMemory::operator()(void* block) const {
    free(block);
}

bool COpenArchive::Read(const FormOps& ops, CReporter& reporter, uint64_t maxCount) {
    uint32_t count = 0;
    if (!ops.ReadHeader(&count)) {
        reporter.Report(ops.GetMessageText());
        return false;
    }
    char text[200];
    // The product is taken in 64 bits, so a huge count cannot wrap to a small byte size before it
    // is compared.
    if (static_cast<uint64_t>(count) * sizeof(FileEntry) > 0xFFFFFFFFu || count > maxCount) {
        FormatText(text, sizeof text, "Архив объявляет слишком много файлов: %u.", count);
        reporter.Report(text);
        return false;
    }
    // Not zeroed: ReadDirectory fills the records, and untouched pages cost nothing.
    size_t bytes = static_cast<size_t>(count ? count : 1) * sizeof(FileEntry);
    Entries.reset(static_cast<FileEntry*>(malloc(bytes)));
#ifdef __linux__
    // A directory of 100,000 entries takes 54 MB; in large pages it is filled
    // without 13,000 page faults. Only the whole pages inside the block are advised.
    if (Entries && bytes >= (4u << 20)) {
        // start rounds up and end rounds down to 2 MiB boundaries; a 5 MiB block at 0x1234000
        // gives 0x1400000 to 0x1600000, so one 2 MiB page is advised.
        uintptr_t start =
            (reinterpret_cast<uintptr_t>(Entries.get()) + 0x1FFFFF) & ~uintptr_t(0x1FFFFF);
        uintptr_t end = (reinterpret_cast<uintptr_t>(Entries.get()) + bytes) & ~uintptr_t(0x1FFFFF);
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#endif
    // A false from Selection.Reset gets the same out-of-memory message, and Entries is released so
    // no half-built archive stays behind.
    if (!Entries || !Selection.Reset(count)) {
        Entries.reset();
        FormatText(text, sizeof text, "Недостаточно памяти для списка из %u файлов.", count);
        reporter.Report(text);
        return false;
    }
    // filled goes in as the capacity and comes back as the number written; taking the smaller
    // value keeps EntryCount within the allocation.
    uint32_t filled = count;
    if (!ops.ReadDirectory(&filled, Entries.get())) {
        reporter.Report(ops.GetMessageText());
        return false;
    }
    EntryCount = filled < count ? filled : count;
    Selection.Limit(EntryCount);
    for (uint32_t i = 0; i < EntryCount; ++i) {
        // Forcing a terminator into the last byte of each fixed field keeps strstr, strcmp and
        // string_view inside the record even when the FormLib left the field unterminated.
        Entries[i].Name[sizeof Entries[i].Name - 1] = '\0';
        Entries[i].Extension[sizeof Entries[i].Extension - 1] = '\0';
    }
    Formats.Build(Entries.get(), EntryCount);
    return true;
}

std::unique_ptr<COpenArchive> OpenArchive(const FormOps& ops, int32_t formLibIndex,
                                          const char* path, CReporter& reporter,
                                          uint64_t maxCount) {
    // A null message from the FormLib is reported as empty text.
    if (!ops.OpenArchiveFile(path)) {
        const char* message = ops.GetMessageText();
        reporter.Report(message ? message : "");
        return nullptr;
    }
    std::unique_ptr<COpenArchive> archive(new COpenArchive(formLibIndex));
    if (!archive->Read(ops, reporter, maxCount)) {
        // OpenArchiveFile succeeded, so the file must be closed here; the failure itself was
        // already reported inside Read.
        ops.CloseArchiveFile();
        return nullptr;
    }
    return archive;
}

bool NameContains(const char* name, const char* text) {
    return strstr(name, text) != nullptr;
}

bool SameExtension(const char* extension, const char* wanted) {
    return strcmp(extension, wanted) == 0;
}

namespace {

// Compares one byte pair at a time, both case-folded; with whole set, the name must also end where
// the prefix ends, so "rea" finds "README.TXT" only when whole is false.
bool NameStartsWith(const char* name, const char* prefix, bool whole) {
    for (; *prefix; ++name, ++prefix) {
        if (FoldCase(static_cast<unsigned char>(*name)) !=
            FoldCase(static_cast<unsigned char>(*prefix))) {
            return false;
        }
    }
    return !whole || *name == '\0';
}

}  // namespace

int32_t FindByName(const FileEntry* entries, uint32_t count, const char* prefix, uint32_t start,
                   bool wrap, bool whole) {
    // Clamping start lets the wrap pass cover the whole list; with count 5, start 3 and wrap set,
    // the order is 3, 4, 0, 1, 2, and each entry is checked once.
    if (start > count) start = count;
    for (uint32_t i = start; i < count; ++i) {
        if (NameStartsWith(entries[i].Name, prefix, whole)) return static_cast<int32_t>(i);
    }
    for (uint32_t i = 0; wrap && i < start; ++i) {
        if (NameStartsWith(entries[i].Name, prefix, whole)) return static_cast<int32_t>(i);
    }
    return -1;
}

std::vector<uint32_t> FindEntries(const FileEntry* entries, uint32_t count, const char* text,
                                  bool byExtension) {
    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < count; ++i) {
        bool match = byExtension ? SameExtension(entries[i].Extension, text)
                                 : NameContains(entries[i].Name, text);
        if (match) found.push_back(i);
    }
    return found;
}
