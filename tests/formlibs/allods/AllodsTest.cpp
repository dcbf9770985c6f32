// The Allods I, II FormLib through its exports: the header, a table of 32-byte
// records of which only the file records are listed, stored extraction.
#include <stdio.h>

#include "AllodsWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

// This is the name each FormLibSession is given to load this FormLib.
const char* const Plugin = "TEZF_RES_AllodsI,II";

Scratch scratch("allods");

// Every fixture is written under the one name fixture.res, and callers hand the returned path to
// the archive calls.
std::string WriteArchive(const std::vector<uint8_t>& bytes) {
    return scratch.Write("fixture.res", bytes);
}

}  // namespace

TEST(InfoAndAbout) {
    FormLibSession res(Plugin);
    REQUIRE(res.Ready);
    CHECK_EQ(res.Info.Version, 1u);
    CHECK_EQ(res.Info.HasHeader, 1);
    CHECK_EQ(res.Info.GameCount, 2u);
    CHECK_TEXT(res.Info.ShortName, "RES AllodsI, II");
    CHECK_TEXT(res.Info.Filter, "RES Pack(.res)+*.res+");
    CHECK_TEXT(res.Info.Games, "Allods I");
    // The game names are packed one after another, each ending in a NUL, so the second starts one
    // byte past the first's length.
    CHECK_TEXT(res.Info.Games + strlen("Allods I") + 1, "Allods II");
    CHECK_TEXT(res.Ops.GetAboutText(), "Автор: команда Tezarium.");
}

TEST(OutOfOrderCalls) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    lib.CheckOutOfOrderWithoutArchive();
}

TEST(HeaderFailuresCloseTheArchive) {
    // One 3-byte item gives 24 header bytes, 3 data bytes and a 32-byte record at 27, so 59 bytes
    // in all. A table offset of 59 leaves no room for that record.
    ResArchive good = WriteRes({{"a.txt", Bytes("abc")}});
    uint32_t size = static_cast<uint32_t>(good.Bytes.size());
    // 23 bytes is one short of the 24-byte header.
    std::vector<uint8_t> short23(good.Bytes.begin(), good.Bytes.begin() + 23);
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"23 bytes", short23, HeaderReadFailed},
        {"wrong magic", Patched(good.Bytes, 0, 0x31415927), BadHeader},
        {"table at the end of the file", Patched(good.Bytes, 16, size), BadFile},
        {"table beyond the file", Patched(good.Bytes, 16, 0x80000000u), BadFile},
    };
    FormLibSession res(Plugin);
    REQUIRE(res.Ready);
    for (const Case& c : cases) {
        printf("    case: %s\n", c.What);
        res.CheckHeaderFails(WriteArchive(c.Bytes), c.Message);
        // CloseArchiveFile returns false here because the failed header already closed the
        // archive.
        CHECK(!res.Ops.CloseArchiveFile());
    }
}

// Only kind 0 is listed. Duplicate names both appear, and a name with slashes is kept as written.
// Its dot lies in a folder part, so it has no extension.
TEST(OnlyFileRecordsAreListed) {
    std::vector<ResItem> items = {
        {"graphics", {}, 1},
        {"unit01.bmp", Pattern(100, 1), 0},
        {"units", {}, 0xFFFFFFFF},
        {"0123456789AB.wav", Pattern(7, 2), 0},
        {"empty.txt", {}, 0},  // a file of no bytes is still a file
        {"unit01.bmp", Bytes("again"), 0},
        {"snd/a.b\\readme", Bytes("r"), 0},
        {"sounds", {}, 2},
    };
    struct Expected {
        const char* Name;
        const char* Extension;
        // This is the index into items of the record behind the listed entry. Listed Index values
        // run 0..4 regardless of it.
        uint32_t Item;
    } expected[] = {
        {"unit01.bmp", "bmp", 1}, {"0123456789AB.wav", "wav", 3}, {"empty.txt", "txt", 4},
        {"unit01.bmp", "bmp", 5}, {"snd/a.b\\readme", "", 6},
    };
    FormLibSession res(Plugin);
    REQUIRE(res.Ready);
    ResArchive archive = WriteRes(items);
    REQUIRE(res.Ops.OpenArchiveFile(WriteArchive(archive.Bytes).c_str()));
    uint32_t count = 0;
    REQUIRE(res.Ops.ReadHeader(&count));
    // ReadHeader counts all 8 records, and ReadDirectory then lowers the count to the 5 files.
    CHECK_EQ(count, 8u);
    std::vector<FileEntry> entries(count);
    REQUIRE(res.Ops.ReadDirectory(&count, entries.data()));
    REQUIRE(count == 5);
    uint32_t offsets[8];
    // Data starts right after the header, in item order, and folders add no bytes. For example,
    // unit01.bmp sits at 24, 0123456789AB.wav at 124 and empty.txt at 131.
    uint32_t offset = ResHeaderSize;
    for (size_t i = 0; i < items.size(); ++i) {
        offsets[i] = offset;
        offset += static_cast<uint32_t>(items[i].Data.size());
    }
    for (uint32_t i = 0; i < count; ++i) {
        const ResItem& item = items[expected[i].Item];
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, offsets[expected[i].Item]);
        CHECK_EQ(entries[i].StoredSize, static_cast<uint32_t>(item.Data.size()));
        CHECK_EQ(entries[i].UnpackedSize, entries[i].StoredSize);
        CHECK_EQ(entries[i].Compressed, 0u);
        CHECK_EQ(entries[i].Extra, 0u);
        res.CheckExtracts(entries[i], item.Data);
    }
    CHECK(res.Ops.CloseArchiveFile());
}

TEST(TableThatDoesNotFitFailsAndLeavesTheArchiveOpen) {
    ResArchive archive = WriteRes({{"a.txt", Bytes("abc")}, {"b.txt", Bytes("de")}});
    // One record too many; and 0x08000001 x 32, which wraps to 32 in 32 bits.
    for (uint32_t count : {3u, 0x08000001u, 0xFFFFFFFFu}) {
        FormLibSession res(Plugin);
        REQUIRE(res.Ready);
        REQUIRE(res.Ops.OpenArchiveFile(WriteArchive(Patched(archive.Bytes, 20, count)).c_str()));
        uint32_t header = 0;
        REQUIRE(res.Ops.ReadHeader(&header));
        CHECK_EQ(header, count);
        // Only three entries exist whatever count claims, so ReadDirectory has to fail on the
        // table check before filling any.
        std::vector<FileEntry> entries(3);
        uint32_t n = count;
        CHECK(!res.Ops.ReadDirectory(&n, entries.data()));
        CHECK_TEXT(res.Ops.GetMessageText(), DataReadFailed);
        res.CheckOpenWithoutDirectory();
    }
}

TEST(ExtractionInChunksAndBeyondTheFile) {
    std::vector<uint8_t> big = Pattern(40000, 7);
    ResArchive archive = WriteRes({{"big.bin", big}, {"cut.bin", Bytes("cut")}});
    // The second record's data offset points past the end of the file.
    std::vector<uint8_t> bytes = Patched(archive.Bytes, archive.TableOffset + 32 + 4, 0xFFFFFFFEu);
    FormLibSession res(Plugin);
    REQUIRE(res.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(res.Open(WriteArchive(bytes), &entries));
    // SetBufferSize returns the size it took. The 40000 bytes then come out as 15000, 15000 and
    // 10000.
    CHECK_EQ(res.Ops.SetBufferSize(15000), 15000u);
    std::vector<uint8_t> data;
    bool ok = false;
    CHECK_EQ(res.ToChunks(entries[0], &data, &ok), (std::vector<uint32_t>{15000, 15000, 10000}));
    CHECK(ok);
    CHECK(data == big);

    // The first entry still extracts, but the second fails on reading its data.
    res.CheckRefuses(entries[1], DataReadFailed);
    CHECK(res.Ops.CloseArchiveFile());
}
