// The Zanzarah FormLib through its exports: a count taken on trust, a chain of
// variable records, names cut of their leading dots and backslashes.
#include "ZanzarahWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_PAK_Zanzarah";

Scratch scratch("zanzarah");

// Every fixture is written as "fixture.pak" in the scratch folder, and its path is returned for
// opening.
std::string WriteArchive(const std::vector<uint8_t>& bytes) {
    return scratch.Write("fixture.pak", bytes);
}

}  // namespace

// The about text warns that this pack has no header or ID that could be checked in advance.
TEST(InfoAndAbout) {
    FormLibSession pak(Plugin);
    REQUIRE(pak.Ready);
    CHECK_EQ(pak.Info.Version, 1u);
    CHECK_EQ(pak.Info.HasHeader, 0);
    CHECK_EQ(pak.Info.GameCount, 1u);
    CHECK_TEXT(pak.Info.ShortName, "PAK Zanzarah");
    CHECK_TEXT(pak.Info.Filter, "PAK Pack(.pak)+*.pak+");
    CHECK_TEXT(pak.Info.Games, "Zanzarah");
    CHECK_TEXT(pak.Ops.GetAboutText(),
               "Этот пак не имеет заголовков или ID, и потому невозможно предварительно проверить "
               "корректность такого пака( или очень трудно, или лень 8-)   ).\nЗнайте что "
               "открываете, в Zanzarah это DATA_0.PAK.\nАвтор: команда Tezarium.");
}

TEST(OutOfOrderCalls) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    lib.CheckOutOfOrderWithoutArchive();
}

TEST(AnyFileOfEightBytesHasAHeader) {
    FormLibSession pak(Plugin);
    REQUIRE(pak.Ready);
    // Seven bytes cannot hold the four leading bytes and the count.
    REQUIRE(pak.Ops.OpenArchiveFile(WriteArchive(Bytes("1234567")).c_str()));
    uint32_t count = 5;
    // The count, preset to 5, must come back as 0.
    CHECK(!pak.Ops.ReadHeader(&count));
    CHECK_EQ(count, 0u);
    CHECK_TEXT(pak.Ops.GetMessageText(), HeaderReadFailed);
    CHECK(!pak.Ops.CloseArchiveFile());  // closed by the header's failure

    // Eight bytes with a count of 0: an empty list, no record read.
    std::vector<FileEntry> entries;
    ByteWriter eight;
    eight.Raw("ZANZ", 4).U32(0);
    REQUIRE(pak.Open(WriteArchive(eight.Bytes), &entries));
    CHECK(entries.empty());
    CHECK(pak.Ops.CloseArchiveFile());

    // Anything else is taken on trust until a record cannot be read.
    ByteWriter text;
    // Thirty bytes of plain text pass the header read, since its first eight bytes are accepted as
    // they are.
    text.Raw("This is not an archive at all.", 30);
    REQUIRE(pak.Ops.OpenArchiveFile(WriteArchive(text.Bytes).c_str()));
    REQUIRE(pak.Ops.ReadHeader(&count));
    // The count is bytes 4 to 7, read little-endian.
    CHECK_EQ(count, 0x20736920u);  // " is " of the text
    // The header read left the archive open, so closing succeeds.
    CHECK(pak.Ops.CloseArchiveFile());
}

TEST(RecordsGiveNamesOffsetsAndSizes) {
    std::vector<ZanzarahItem> items = {
        {"..\\Data\\Models\\tree.msh", Pattern(100, 1)},
        {"Sounds/boom.wav", Pattern(33, 2)},
        {".\\..\\.\\", Bytes("dots")},  // nothing but dots and backslashes
        {"maps/a.b/readme", Bytes("readme")},
    };
    FormLibSession pak(Plugin);
    REQUIRE(pak.Ready);
    std::vector<FileEntry> entries;
    // Open lists all four records, since none of them is empty.
    REQUIRE(pak.Open(WriteArchive(WriteZanzarah(items)), &entries));
    REQUIRE(entries.size() == 4);
    // Leading dots and backslashes go, forward slashes become backslashes, and a dot inside a
    // folder gives no extension; the positions are running sums of the sizes 100, 33 and 4.
    struct Expected {
        const char* Name;
        const char* Extension;
        uint32_t Position;  // in the data area
    } expected[] = {
        {"Data\\Models\\tree.msh", "msh", 0},
        {"Sounds\\boom.wav", "wav", 100},
        {"", "", 133},
        {"maps\\a.b\\readme", "", 137},
    };
    // Positions in the records count from the data area, so each listed offset is that start plus
    // the position.
    uint32_t dataStart = ZanzarahDataStart(items);
    for (uint32_t i = 0; i < 4; ++i) {
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, dataStart + expected[i].Position);
        CHECK_EQ(entries[i].StoredSize, static_cast<uint32_t>(items[i].Data.size()));
        CHECK_EQ(entries[i].UnpackedSize, entries[i].StoredSize);
        CHECK_EQ(entries[i].Compressed, 0u);
        CHECK_EQ(entries[i].Extra, 0u);
        pak.CheckExtracts(entries[i], items[i].Data);
    }
    CHECK(pak.Ops.CloseArchiveFile());

    // Names of 10 and 12 bytes: the data area starts at 8 + 22 + 24 + 4 = 58.
    std::vector<ZanzarahItem> two = {{"0123456789", Bytes("first")}, {"abcdefghijkl", Bytes("x")}};
    REQUIRE(pak.Open(WriteArchive(WriteZanzarah(two)), &entries));
    CHECK_EQ(entries[0].Offset, 58u);
    pak.CheckExtracts(entries[0], Bytes("first"));
    CHECK(pak.Ops.CloseArchiveFile());
}

TEST(EmptyRecordsAreNotListed) {
    std::vector<ZanzarahItem> items = {
        {"first.txt", {}},       {"a.txt", Bytes("aa")}, {"middle.txt", {}},
        {"b.txt", Bytes("bbb")}, {"last.txt", {}},
    };
    FormLibSession pak(Plugin);
    REQUIRE(pak.Ready);
    // The header count includes the three empty records that ReadDirectory then skips.
    REQUIRE(pak.Ops.OpenArchiveFile(WriteArchive(WriteZanzarah(items)).c_str()));
    uint32_t count = 0;
    REQUIRE(pak.Ops.ReadHeader(&count));
    CHECK_EQ(count, 5u);
    // The buffer is sized by the header count, the most entries that can be listed.
    std::vector<FileEntry> entries(count);
    REQUIRE(pak.Ops.ReadDirectory(&count, entries.data()));
    // ReadDirectory lowers count to the two entries it listed, and their indices run 0 and 1 with
    // no gaps.
    REQUIRE(count == 2);
    CHECK_EQ(entries[0].Index, 0u);
    CHECK_TEXT(entries[0].Name, "a.txt");
    pak.CheckExtracts(entries[0], Bytes("aa"));
    CHECK_EQ(entries[1].Index, 1u);
    CHECK_TEXT(entries[1].Name, "b.txt");
    pak.CheckExtracts(entries[1], Bytes("bbb"));
    CHECK(pak.Ops.CloseArchiveFile());
}

TEST(LongNameKeepsItsFirstBytesAndTheWalkGoesOn) {
    // 3 + 297 + 4 = 304 bytes; only the first 259 survive, so ".msh" is lost.
    std::string longName = "..\\" + std::string(297, 'n') + ".msh";
    std::vector<ZanzarahItem> items = {{longName, Bytes("long")}, {"next.txt", Bytes("next")}};
    FormLibSession pak(Plugin);
    REQUIRE(pak.Ready);
    std::vector<FileEntry> entries;
    // The second record is still found, so the walk steps over all 304 name bytes.
    REQUIRE(pak.Open(WriteArchive(WriteZanzarah(items)), &entries));
    REQUIRE(entries.size() == 2);
    // 259 bytes are kept; the leading "..\" then goes.
    const std::string kept(256, 'n');
    CHECK_TEXT(entries[0].Name, kept.c_str());
    pak.CheckExtracts(entries[0], Bytes("long"));
    CHECK_TEXT(entries[1].Name, "next.txt");
    pak.CheckExtracts(entries[1], Bytes("next"));
    CHECK(pak.Ops.CloseArchiveFile());
}

TEST(BrokenRecordsFailAndLeaveTheArchiveOpen) {
    std::vector<ZanzarahItem> items = {{"a.txt", Bytes("aa")}, {"b.txt", Bytes("bb")}};
    // Each broken copy below starts from this two-record archive.
    std::vector<uint8_t> whole = WriteZanzarah(items);
    // A third record would start in the data area.
    std::vector<uint8_t> moreCounted = Patched(whole, 4, 3);
    // The file now ends just before the zero word, so no bytes are left for a third record.
    moreCounted.resize(ZanzarahDataStart(items) - 4);
    // The first name length sits at byte 8.
    std::vector<uint8_t> hugeName = Patched(whole, 8, 0xFFFFFFF0u);  // a name longer than the file
    // Ends after 3 of the 5 bytes of "a.txt".
    std::vector<uint8_t> cutInName(whole.begin(), whole.begin() + 8 + 4 + 3);
    // Ends after the name and 6 of the 8 bytes of position and size.
    std::vector<uint8_t> cutInSizes(whole.begin(), whole.begin() + 8 + 4 + 5 + 6);

    for (const std::vector<uint8_t>* bytes : {&moreCounted, &hugeName, &cutInName, &cutInSizes}) {
        FormLibSession pak(Plugin);
        REQUIRE(pak.Ready);
        std::vector<FileEntry> entries;
        // Open fails with the data message in every case, and the archive is still open
        // afterwards.
        CHECK(!pak.Open(WriteArchive(*bytes), &entries));
        CHECK_TEXT(pak.Ops.GetMessageText(), DataReadFailed);
        pak.CheckOpenWithoutDirectory();
    }
}

TEST(ExtractionInChunksAndBeyondTheFile) {
    std::vector<uint8_t> big = Pattern(40000, 7);
    std::vector<ZanzarahItem> items = {{"big.bin", big}, {"cut.bin", Pattern(10, 8)}};
    std::vector<uint8_t> bytes = WriteZanzarah(items);
    bytes.resize(bytes.size() - 1);  // the last entry loses its last byte
    FormLibSession pak(Plugin);
    REQUIRE(pak.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(pak.Open(WriteArchive(bytes), &entries));
    std::vector<uint8_t> data;
    bool ok = false;
    // 40000 bytes come in chunks of 16384, 16384 and 40000 - 32768 = 7232.
    CHECK_EQ(pak.ToChunks(entries[0], &data, &ok), (std::vector<uint32_t>{16384, 16384, 7232}));
    CHECK(ok);
    CHECK(data == big);

    // The cut entry has one byte fewer than its size says, so its extraction is refused.
    pak.CheckRefuses(entries[1], DataReadFailed);
    CHECK(pak.Ops.CloseArchiveFile());

    // A data offset that lies past 4 GiB from the data area must not wrap round to
    // the start of the file and deliver the archive's own first bytes.
    std::vector<ZanzarahItem> one = {{"a.bin", Pattern(10, 9)}};
    std::vector<uint8_t> wrapped =
        Patched(WriteZanzarah(one), 8 + 4 + 5, 0u - ZanzarahDataStart(one));
    REQUIRE(pak.Open(WriteArchive(wrapped), &entries));
    CHECK(!pak.ToMemory(entries[0], &data));
    CHECK_TEXT(pak.Ops.GetMessageText(), DataReadFailed);
    // ok is set true first, so the check shows that ToChunks cleared it.
    ok = true;
    CHECK(pak.ToChunks(entries[0], &data, &ok).empty());
    CHECK(!ok);
    CHECK(pak.Ops.CloseArchiveFile());
}
