// The open archive: reading through a FormLib's table, extensions, selection, search.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/core/Archive.h"
#include "tests/support/Check.h"

namespace {

// A FormLib table in the test program: ReadHeader announces HeaderCount,
// ReadDirectory fills the first DirectoryCount of Directory.
struct FakeDirectory {
    bool HeaderOk = true;
    // What ReadHeader announces; Reset can make it differ from DirectoryCount to model a FormLib
    // whose two answers disagree.
    uint32_t HeaderCount = 0;
    bool DirectoryOk = true;
    uint32_t DirectoryCount = 0;
    // Set by ReadDirectory so tests can tell whether the host called it at all.
    bool DirectoryCalled = false;
    std::vector<FileEntry> Directory;
} Fake;

// The callbacks take no context argument, so they read the shared Fake; on failure the count is
// zeroed as well.
bool TEZ_STDCALL ReadHeader(uint32_t* count) {
    *count = Fake.HeaderOk ? Fake.HeaderCount : 0;
    return Fake.HeaderOk;
}
// Copies no more than the host's *count and no more than DirectoryCount entries, then reports
// DirectoryCount, which may be below or above what the host asked for.
bool TEZ_STDCALL ReadDirectory(uint32_t* count, FileEntry* entries) {
    Fake.DirectoryCalled = true;
    if (!Fake.DirectoryOk) return false;
    for (uint32_t i = 0; i < Fake.DirectoryCount && i < *count; ++i) entries[i] = Fake.Directory[i];
    *count = Fake.DirectoryCount;
    return true;
}
const char* TEZ_STDCALL Message() {
    return "Сообщение плагина.";
}

FormOps Ops() {
    FormOps ops = {};
    ops.ReadHeader = ReadHeader;
    ops.ReadDirectory = ReadDirectory;
    ops.GetMessageText = Message;
    return ops;
}

// The entry is zeroed first, so the bytes after each copied string are terminators.
FileEntry Entry(const char* name, const char* extension) {
    FileEntry entry = {};
    strcpy(entry.Name, name);
    strcpy(entry.Extension, extension);
    return entry;
}

struct Messages : CReporter {
    std::vector<std::string> Lines;
    void Report(const char* text) override { Lines.push_back(text); }
};

// Each test starts from a fresh FakeDirectory, clearing flags a previous test left; DirectoryCount
// follows the list while HeaderCount is set apart.
void Reset(uint32_t headerCount, std::vector<FileEntry> directory) {
    Fake = FakeDirectory();
    Fake.HeaderCount = headerCount;
    Fake.DirectoryCount = static_cast<uint32_t>(directory.size());
    Fake.Directory = directory;
}

// Copies the extensions in the list's own order, so whole vectors can be compared.
std::vector<std::string> Formats(const CExtensionList& list) {
    std::vector<std::string> formats;
    for (uint32_t i = 0; i < list.Count(); ++i) formats.push_back(list.At(i));
    return formats;
}

}  // namespace

TEST(ArchiveReadsDirectoryAndExtensions) {
    Reset(4, {Entry("a.TXT", "TXT"), Entry("b.txt", "txt"), Entry("noext", ""),
              Entry("c.txt", "txt")});
    COpenArchive archive(2);
    Messages messages;
    REQUIRE(archive.Read(Ops(), messages));
    CHECK(messages.Lines.empty());
    CHECK_EQ(archive.EntryCount, 4u);
    CHECK_TEXT(archive.Entries[2].Name, "noext");
    // Extensions keep their case, so TXT and txt both count, while the second txt and the empty
    // extension of noext add nothing.
    CHECK(Formats(archive.Formats) == (std::vector<std::string>{"TXT", "txt"}));
    // The index is the one given to the constructor.
    CHECK_EQ(archive.FormLibIndex, 2);
}

TEST(ArchiveWithNoEntries) {
    Reset(0, {});
    COpenArchive archive(0);
    Messages messages;
    CHECK(archive.Read(Ops(), messages));
    CHECK_EQ(archive.EntryCount, 0u);
    CHECK_EQ(archive.Formats.Count(), 0u);
    // With no entries, index 0 is out of range and cannot be selected.
    CHECK(!archive.Selection.Select(0));
}

// The list, counters and selection take the count ReadDirectory leaves behind.
TEST(ArchiveCountLoweredByDirectory) {
    // The host asks for 5, the directory fills 2 and reports 2, and every count follows the lower
    // answer.
    Reset(5, {Entry("a.x", "x"), Entry("b.y", "y")});
    COpenArchive archive(0);
    Messages messages;
    REQUIRE(archive.Read(Ops(), messages));
    CHECK_EQ(archive.EntryCount, 2u);
    CHECK_EQ(archive.Formats.Count(), 2u);
    CHECK(archive.Selection.Select(1));
    CHECK(!archive.Selection.Select(2));
    // A FormLib that raises the count cannot make the host read past its array.
    Reset(1, {Entry("a.x", "x"), Entry("b.y", "y"), Entry("c.z", "z")});
    COpenArchive raised(0);
    REQUIRE(raised.Read(Ops(), messages));
    CHECK_EQ(raised.EntryCount, 1u);
}

// Names and extensions that fill their fields are ended inside them.
TEST(ArchiveUnterminatedNamesAreEnded) {
    FileEntry full;
    // Every byte, each field's last one included, is 'N'; a length of 259 means the host writes
    // the terminator into that final byte.
    memset(&full, 'N', sizeof full);
    Reset(1, {full});
    COpenArchive archive(0);
    Messages messages;
    REQUIRE(archive.Read(Ops(), messages));
    CHECK_EQ(strlen(archive.Entries[0].Name), 259u);
    CHECK_EQ(strlen(archive.Entries[0].Extension), 259u);
}

TEST(ArchiveFailuresAreReported) {
    Reset(1, {Entry("a", "")});
    // A failed header must stop before ReadDirectory, and the report is the FormLib's own message.
    Fake.HeaderOk = false;
    COpenArchive header(0);
    Messages messages;
    CHECK(!header.Read(Ops(), messages));
    CHECK(messages.Lines == std::vector<std::string>{"Сообщение плагина."});
    CHECK(!Fake.DirectoryCalled);

    Reset(1, {Entry("a", "")});
    Fake.DirectoryOk = false;
    COpenArchive directory(0);
    messages.Lines.clear();
    CHECK(!directory.Read(Ops(), messages));
    CHECK(messages.Lines == std::vector<std::string>{"Сообщение плагина."});
}

// Counts whose arrays cannot exist are refused before ReadDirectory is called.
TEST(ArchiveImpossibleCountsAreRefused) {
    // At 544 bytes per entry, 7895161 is the smallest count whose array passes 32 bits: 7895161 x
    // 544 = 4294967584, while 7895160 x 544 = 4294967040 still fits. The report must contain the
    // count in decimal.
    std::vector<uint32_t> counts = {0xFFFFFFFFu, 0x10000000u, 7895161u};
#if UINTPTR_MAX == 0xFFFFFFFFu
    // 7,000,000 x 544 bytes fits in 32 bits but not in a 32-bit process.
    counts.push_back(7000000u);
#endif
    for (uint32_t count : counts) {
        Reset(count, {});
        COpenArchive archive(0);
        Messages messages;
        CHECK(!archive.Read(Ops(), messages));
        CHECK(!Fake.DirectoryCalled);
        CHECK_EQ(messages.Lines.size(), 1u);
        CHECK(!messages.Lines.empty() &&
              messages.Lines[0].find(std::to_string(count)) != std::string::npos);
    }
}

TEST(ExtensionListKeepsFirstAppearance) {
    std::vector<FileEntry> entries = {Entry("1", "wav"), Entry("2", "bmp"), Entry("3", "WAV"),
                                      Entry("4", "wav"), Entry("5", ""),    Entry("6", "bmp"),
                                      Entry("7", "Bmp")};
    CExtensionList list;
    list.Build(entries.data(), static_cast<uint32_t>(entries.size()));
    // First appearance sets the order and case is kept, so WAV and Bmp are new, while the repeated
    // wav and bmp and the empty extension are dropped.
    CHECK(Formats(list) == (std::vector<std::string>{"wav", "bmp", "WAV", "Bmp"}));
    // A build with count 0 replaces the earlier list with an empty one.
    list.Build(entries.data(), 0);
    CHECK_EQ(list.Count(), 0u);
}

// Selection order on select and deselect, and the "Перейти" cursor.
TEST(SelectionKeepsSelectionOrder) {
    CSelection selection;
    REQUIRE(selection.Reset(12));
    CHECK(selection.Select(5));
    CHECK(selection.Select(2));
    CHECK(selection.Select(9));
    CHECK(!selection.Select(2));  // a repeated notification changes nothing
    CHECK(selection.Ordered() == (std::vector<uint32_t>{5, 2, 9}));
    CHECK_EQ(selection.Count(), 3u);
    CHECK(selection.Deselect(2));
    CHECK(!selection.Deselect(2));
    CHECK(selection.Ordered() == (std::vector<uint32_t>{5, 9}));
    // A selection made again joins at the end: {5, 9} becomes {5, 9, 2}, then {9, 2} once 5 is
    // deselected.
    CHECK(selection.Select(2));
    CHECK(selection.Deselect(5));
    CHECK(selection.Ordered() == (std::vector<uint32_t>{9, 2}));
    CHECK(selection.Deselect(2));
    CHECK(selection.Select(0));
    CHECK(selection.Ordered() == (std::vector<uint32_t>{9, 0}));
    // After Reset(12) the valid indexes are 0 to 11.
    CHECK(!selection.Select(12));

    selection.SelectAll();
    // SelectAll keeps the existing order {9, 0} and appends the rest in ascending index order.
    std::vector<uint32_t> all = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
    CHECK(selection.Ordered() == all);
    selection.Clear();
    CHECK_EQ(selection.Count(), 0u);
    CHECK(selection.Ordered().empty());
    CHECK(!selection.Contains(9));
    CHECK(selection.Select(3));
    CHECK(selection.Ordered() == (std::vector<uint32_t>{3}));
}

TEST(SelectionGotoCursor) {
    CSelection selection;
    REQUIRE(selection.Reset(10));
    uint32_t shown = 99;
    // With nothing selected there is nothing to show.
    CHECK(!selection.NextToShow(&shown));
    selection.Select(7);
    selection.Select(1);
    selection.Select(4);
    std::vector<uint32_t> order;
    for (int i = 0; i < 4 && selection.NextToShow(&shown); ++i) order.push_back(shown);
    // The cursor walks the selection order and wraps, so the fourth call returns 7 again.
    CHECK(order == (std::vector<uint32_t>{7, 1, 4, 7}));
    // Any change starts over at the first selected entry.
    selection.Deselect(7);
    CHECK(selection.NextToShow(&shown));
    CHECK_EQ(shown, 1u);
    CHECK(selection.NextToShow(&shown));
    CHECK_EQ(shown, 4u);
    selection.ResetCursor();
    CHECK(selection.NextToShow(&shown));
    CHECK_EQ(shown, 1u);
}

TEST(SearchByTextAndExtension) {
    std::vector<FileEntry> entries = {Entry("gfx\\a.bmp", "bmp"),
                                      Entry("bmp\\readme.txt", "txt"),
                                      Entry("A.BMP", "BMP"),
                                      Entry("x.TXT", "TXT"),
                                      Entry("bm", ""),
                                      Entry("", "")};
    uint32_t n = static_cast<uint32_t>(entries.size());
    // Text search is a case-sensitive substring of the name: bmp finds the folder part of entry 1
    // but not A.BMP, and bm is only part of bmp.
    CHECK(FindEntries(entries.data(), n, "bmp", false) == (std::vector<uint32_t>{0, 1}));
    // An empty text matches every entry, the empty name included.
    CHECK(FindEntries(entries.data(), n, "", false) == (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // Extension search needs the whole extension with its case, so tx matches nothing.
    CHECK(FindEntries(entries.data(), n, "txt", true) == (std::vector<uint32_t>{1}));
    CHECK(FindEntries(entries.data(), n, "TXT", true) == (std::vector<uint32_t>{3}));
    CHECK(FindEntries(entries.data(), n, "tx", true).empty());
    CHECK(FindEntries(entries.data(), n, "Ящик", false).empty());
    CHECK(NameContains("data\\Ящик.txt", "Ящик"));
    // Letter case counts for Cyrillic text too.
    CHECK(!NameContains("data\\ящик.txt", "Ящик"));
}

// The entry list's type-ahead: names by their beginning, letter case ignored.
TEST(FindByNameIgnoresCase) {
    std::vector<FileEntry> entries = {Entry("Alpha.txt", "txt"), Entry("beta\\x.bmp", "bmp"),
                                      Entry("Ящик.dat", "dat"), Entry("ящик2.dat", "dat"),
                                      Entry("alpha2", "")};
    const FileEntry* e = entries.data();
    uint32_t n = static_cast<uint32_t>(entries.size());
    // Judging by these cases, the fifth argument lets the search wrap past the end back to index
    // 0, and the sixth asks for the whole name instead of its beginning.
    CHECK_EQ(FindByName(e, n, "al", 0, true, false), 0);
    // Starting at 1 skips Alpha.txt, so AL finds alpha2 at 4.
    CHECK_EQ(FindByName(e, n, "AL", 1, true, false), 4);
    CHECK_EQ(FindByName(e, n, "alpha.", 1, false, false), -1);
    CHECK_EQ(FindByName(e, n, "alpha.", 1, true, false), 0);
    // Case is ignored for Cyrillic here, unlike NameContains: ЯЩИК finds Ящик.dat at 2, and from 3
    // ящик finds ящик2.dat.
    CHECK_EQ(FindByName(e, n, "ЯЩИК", 0, false, false), 2);
    CHECK_EQ(FindByName(e, n, "ящик", 3, false, false), 3);
    // ALPHA2 equals alpha2 with case ignored, while alp is only a beginning and fails in
    // whole-name mode.
    CHECK_EQ(FindByName(e, n, "ALPHA2", 0, false, true), 4);
    CHECK_EQ(FindByName(e, n, "alp", 0, false, true), -1);
    CHECK_EQ(FindByName(e, n, "zz", 0, true, false), -1);
    // A start past the end, with wrapping, still searches from the top and finds beta at 1.
    CHECK_EQ(FindByName(e, n, "beta", 99, true, false), 1);
}
