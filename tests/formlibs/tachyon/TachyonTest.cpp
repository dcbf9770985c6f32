// The Tachyon FormLib through its exports: the PFF3 header, tables of 36- and
// 32-byte records, short names, stored extraction.
#include <stdio.h>

#include "TachyonWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_PFF_Tachyon";

Scratch scratch("tachyon");

// Every fixture is written as "fixture.pff" in the scratch folder, and its path is returned for
// opening.
std::string WriteArchive(const std::vector<uint8_t>& bytes) {
    return scratch.Write("fixture.pff", bytes);
}

}  // namespace

TEST(InfoAndAbout) {
    FormLibSession pff(Plugin);
    REQUIRE(pff.Ready);
    CHECK_EQ(pff.Info.Version, 1u);
    CHECK_EQ(pff.Info.HasHeader, 1);
    CHECK_EQ(pff.Info.GameCount, 1u);
    CHECK_TEXT(pff.Info.ShortName, "PFF Tachyon");
    CHECK_TEXT(pff.Info.Filter, "PFF Pack(.pff)+*.pff+");
    CHECK_TEXT(pff.Info.Games, "Tachyon");
    CHECK_TEXT(pff.Ops.GetAboutText(), "Автор: команда Tezarium.");
}

TEST(OutOfOrderCalls) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    lib.CheckOutOfOrderWithoutArchive();
}

TEST(HeaderFailuresCloseTheArchive) {
    PffArchive good = WritePff({{"A.TXT", Bytes("abc")}});
    uint32_t size = static_cast<uint32_t>(good.Bytes.size());
    // One byte short of the 20-byte header.
    std::vector<uint8_t> nineteen(good.Bytes.begin(), good.Bytes.begin() + 19);
    // Each case is the good archive with one header word patched: the magic at 4, the header size
    // at 0, the record size at 12 or the table offset at 16.
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"19 bytes", nineteen, HeaderReadFailed},
        {"magic PFF4", Patched(good.Bytes, 4, 0x34464650), BadHeader},
        {"header size 24", Patched(good.Bytes, 0, 24), BadFile},
        {"record size 40", Patched(good.Bytes, 12, 40), BadFile},
        {"record size 0", Patched(good.Bytes, 12, 0), BadFile},
        {"table at the end of the file", Patched(good.Bytes, 16, size), BadFile},
        {"table beyond the file", Patched(good.Bytes, 16, 0xFFFFFFFF), BadFile},
    };
    FormLibSession pff(Plugin);
    REQUIRE(pff.Ready);
    // One session serves every case, so each failure must leave it able to open the next fixture.
    for (const Case& c : cases) {
        printf("    case: %s\n", c.What);
        pff.CheckHeaderFails(WriteArchive(c.Bytes), c.Message);
        // Closing fails because the failed header read has already closed the archive.
        CHECK(!pff.Ops.CloseArchiveFile());
    }
}

TEST(RecordsOfBothSizesAreListedWhole) {
    std::vector<PffItem> items = {
        {"SHIP01.TXT", Pattern(100, 1)},     {"EMPTY.DAT", {}},  // listed all the same
        {"0123456789AB.PCX", Pattern(7, 2)}, {"snd/boom.wav", Bytes("boom")},
        {"a.b\\readme", Bytes("r")},         {".cfg", Bytes("c")},
    };
    // A dot inside a folder name, as in "a.b\\readme", or only at the start, as in ".cfg", gives
    // no extension; "snd/boom.wav" keeps its slash.
    struct Expected {
        const char* Name;
        const char* Extension;
    } expected[] = {
        {"SHIP01.TXT", "TXT"},   {"EMPTY.DAT", "DAT"}, {"0123456789AB.PCX", "PCX"},
        {"snd/boom.wav", "wav"}, {"a.b\\readme", ""},  {".cfg", ""},
    };
    FormLibSession pff(Plugin);
    REQUIRE(pff.Ready);
    // The same items are written with 36-byte and 32-byte records, and both layouts must list and
    // extract alike.
    for (uint32_t recordSize : {36u, 32u}) {
        printf("    records of %u bytes\n", recordSize);
        PffArchive archive = WritePff(items, recordSize);
        std::vector<FileEntry> entries;
        REQUIRE(pff.Open(WriteArchive(archive.Bytes), &entries));
        REQUIRE(entries.size() == items.size());
        // Data follows the 20-byte header back to back in item order, so the offsets run 20, 120,
        // 120, 127, 131 and 132.
        uint32_t offset = PffHeaderSize;
        for (uint32_t i = 0; i < entries.size(); ++i) {
            CHECK_EQ(entries[i].Index, i);
            CHECK_TEXT(entries[i].Name, expected[i].Name);
            CHECK_TEXT(entries[i].Extension, expected[i].Extension);
            CHECK_EQ(entries[i].Offset, offset);
            CHECK_EQ(entries[i].StoredSize, static_cast<uint32_t>(items[i].Data.size()));
            CHECK_EQ(entries[i].UnpackedSize, entries[i].StoredSize);
            CHECK_EQ(entries[i].Compressed, 0u);
            CHECK_EQ(entries[i].Extra, 0u);
            pff.CheckExtracts(entries[i], items[i].Data);
            offset += entries[i].StoredSize;
        }
        // Closing must succeed so the second pass can open its archive in the same session.
        CHECK(pff.Ops.CloseArchiveFile());
    }
}

TEST(TableThatDoesNotFitFailsAndLeavesTheArchiveOpen) {
    PffArchive archive = WritePff({{"A.TXT", Bytes("abc")}, {"B.TXT", Bytes("de")}});
    // One record too many; and 0x71C71C72 x 36, which wraps to 8 in 32 bits.
    for (uint32_t count : {3u, 0x71C71C72u, 0xFFFFFFFFu}) {
        // A fresh session for each count, since every failure here leaves the archive open.
        FormLibSession pff(Plugin);
        REQUIRE(pff.Ready);
        REQUIRE(pff.Ops.OpenArchiveFile(WriteArchive(Patched(archive.Bytes, 8, count)).c_str()));
        uint32_t header = 0;
        REQUIRE(pff.Ops.ReadHeader(&header));
        // ReadHeader reports the patched count without checking it against the table.
        CHECK_EQ(header, count);
        std::vector<FileEntry> entries(3);
        uint32_t n = count;
        CHECK(!pff.Ops.ReadDirectory(&n, entries.data()));
        CHECK_TEXT(pff.Ops.GetMessageText(), DataReadFailed);
        // The failed directory read must leave the archive open.
        pff.CheckOpenWithoutDirectory();
    }
}

TEST(EntryBeyondTheFileFailsWithoutOutput) {
    PffArchive archive = WritePff({{"A.TXT", Bytes("abc")}});
    // The only record starts at the table offset; its third word, at +8, is the stored size.
    uint32_t record = archive.TableOffset;
    // A size of 0xFFFFFFF0 reaches far past the end of the file.
    std::vector<uint8_t> pastEnd = Patched(archive.Bytes, record + 8, 0xFFFFFFF0u);
    FormLibSession pff(Plugin);
    REQUIRE(pff.Ready);
    std::vector<FileEntry> entries;
    // Listing still succeeds; only extraction runs into the bad size.
    REQUIRE(pff.Open(WriteArchive(pastEnd), &entries));
    std::vector<uint8_t> memory(16);
    // A null file handle with a memory buffer asks for extraction to memory.
    CHECK(!pff.Ops.ExtractEntry(&entries[0], nullptr, memory.data()));
    CHECK_TEXT(pff.Ops.GetMessageText(), DataReadFailed);
    std::vector<uint8_t> data;
    bool ok = true;
    // Chunked extraction must yield no chunk and clear ok, which was set true beforehand.
    CHECK(pff.ToChunks(entries[0], &data, &ok).empty());
    CHECK(!ok);
    // The archive stays open after the failed extractions.
    CHECK(pff.Ops.CloseArchiveFile());
}
