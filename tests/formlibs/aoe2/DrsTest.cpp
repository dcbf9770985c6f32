// The Age of Empires II FormLib through its exports: header checks, entries named by
// resource number and reversed table type, and the limits on untrusted counts.
#include "DrsWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/LockProbeClient.h"
#include "tests/support/TestFiles.h"

namespace {

// This is the name each session is given to load this FormLib.
const char* const Plugin = "TEZF_DRS_AgeOfEmpiresII";

Scratch scratch("aoe2");

// Five resources over two tables. They cover the numbers -1, 7 and the largest int, an empty
// resource, and a 40000-byte one that needs several chunks.
std::vector<DrsTable> TwoTables() {
    return {
        {"slp", {{50500, Pattern(100, 1)}, {-1, Bytes("minus")}, {7, {}}}},
        {"wav", {{15000, Pattern(40000, 2)}, {2147483647, Bytes("max")}}},
    };
}

}  // namespace

TEST(InfoAboutAndOrder) {
    FormLibSession drs(Plugin);
    REQUIRE(drs.Ready);
    CHECK_EQ(drs.GetVersion(), 1u);
    CHECK_EQ(drs.Info.Version, 1u);
    CHECK_EQ(drs.Info.HasHeader, 1);
    CHECK_EQ(drs.Info.GameCount, 1u);
    CHECK_TEXT(drs.Info.ShortName, "DRS AgeOfEmpiresII");
    CHECK_TEXT(drs.Info.Filter, "DRS Pack(.drs)+*.drs;+");
    CHECK_TEXT(drs.Info.Games, "Age of Empires II");
    CHECK_TEXT(drs.Ops.GetAboutText(), "Автор: команда Tezarium.");

    std::string path = scratch.Write("order.drs", WriteDrs(TwoTables()));
    REQUIRE(drs.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    FileEntry entry = {};
    // ReadDirectory before ReadHeader is refused as out of order.
    CHECK(!drs.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(drs.Ops.GetMessageText(), OutOfOrder);
    CHECK(drs.Ops.CloseArchiveFile());
}

TEST(EntriesOfAllTablesInOrder) {
    std::vector<DrsTable> tables = TwoTables();
    FormLibSession drs(Plugin);
    REQUIRE(drs.Ready);
    std::string path = scratch.Write("two.drs", WriteDrs(tables));
    REQUIRE(drs.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    REQUIRE(drs.Ops.ReadHeader(&count));
    CHECK_EQ(count, 5u);
    std::vector<FileEntry> entries(count);
    REQUIRE(drs.Ops.ReadDirectory(&count, entries.data()));
    CHECK_EQ(count, 5u);
    struct Expected {
        const char* Name;
        const char* Extension;
        const std::vector<uint8_t>* Data;
    } expected[] = {
        {"50500.slp", "slp", &tables[0].Resources[0].Data},
        {"-1.slp", "slp", &tables[0].Resources[1].Data},
        {"7.slp", "slp", &tables[0].Resources[2].Data},
        {"15000.wav", "wav", &tables[1].Resources[0].Data},
        {"2147483647.wav", "wav", &tables[1].Resources[1].Data},
    };
    for (uint32_t i = 0; i < 5; ++i) {
        CHECK_EQ(entries[i].Index, i);
        // Each name is the resource number in decimal plus the table's type, with tables listed in
        // order.
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].StoredSize, static_cast<uint32_t>(expected[i].Data->size()));
        CHECK_EQ(entries[i].UnpackedSize, entries[i].StoredSize);
        CHECK_EQ(entries[i].Compressed, 0u);
        CHECK_EQ(entries[i].Extra, 0u);
        std::vector<uint8_t> data(entries[i].UnpackedSize);
        // The buffer is exactly UnpackedSize bytes, and for the empty "7.slp" that is zero bytes.
        CHECK(drs.Ops.ExtractEntry(&entries[i], nullptr, data.data()));
        CHECK(data == *expected[i].Data);
    }
    std::vector<uint8_t> data;
    bool ok = false;
    // No buffer size was set here, and the 40000 bytes come in chunks of 16384, 16384 and 7232.
    CHECK_EQ(drs.ToChunks(entries[3], &data, &ok), std::vector<uint32_t>({16384, 16384, 7232}));
    CHECK(ok);
    CHECK(data == tables[1].Resources[0].Data);
    CHECK(drs.Ops.CloseArchiveFile());
}

TEST(NoTablesNoEntries) {
    FormLibSession drs(Plugin);
    REQUIRE(drs.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(drs.Open(scratch.Write("none.drs", WriteDrs({})), &entries));
    CHECK(entries.empty());
    CHECK(drs.Ops.CloseArchiveFile());
}

TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> good = WriteDrs(TwoTables());
    auto changed = [&](size_t at, uint8_t byte) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    // Overwriting bytes 44..47 with "swbg" is rejected as a bad version.
    std::vector<uint8_t> swbg = good;
    for (int i = 0; i < 4; ++i) swbg[44 + i] = static_cast<uint8_t>("swbg"[i]);
    std::vector<uint8_t> manyTables = good, wrappingTables = good, overflow = good;
    Put32(&manyTables, 56, 10000);           // 120000 bytes of tables in a 40 KB file
    Put32(&wrappingTables, 56, 0x15555556);  // x 12 wraps to 8
    // 0xFFFFFFFF + 2 resources would wrap to 1 in 32 bits.
    Put32(&overflow, DrsTableField(0, 8), 0xFFFFFFFF);
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"short.drs", std::vector<uint8_t>(good.begin(), good.begin() + 63), HeaderReadFailed},
        {"copyright.drs", changed(35, ','), BadHeader},
        {"version.drs", changed(43, '1'), "Неверное значение версии файла."},
        {"swbg.drs", swbg, "Неверное значение версии файла."},
        {"typepad.drs", changed(51, 'x'), "Неверное значение версии файла."},
        {"byte37.drs", changed(37, 1), "Неверное значение байта."},
        {"tables.drs", manyTables, DataReadFailed},
        {"wrapping.drs", wrappingTables, DataReadFailed},
        {"overflow.drs", overflow, DataReadFailed},
    };
    FormLibSession drs(Plugin);
    REQUIRE(drs.Ready);
    for (const Case& c : cases) {
        // Every case is checked on the same session, which each failure must leave closed.
        drs.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
    }
    // The last 4 bytes of the type field are not examined.
    std::vector<FileEntry> entries;
    // Changing byte 52 still opens and lists all 5 entries.
    REQUIRE(drs.Open(scratch.Write("typetail.drs", changed(52, 'x')), &entries));
    CHECK_EQ(entries.size(), 5u);
    CHECK(drs.Ops.CloseArchiveFile());
}

TEST(DirectoryFailuresKeepTheArchiveOpen) {
    std::vector<uint8_t> good = WriteDrs(TwoTables());
    std::vector<uint8_t> listBeyond = good, listWraps = good;
    // The second table's field at 4 is set 12 bytes before the file's end in one case, and to
    // 0xFFFFFFF8 in the other, where adding to it wraps.
    Put32(&listBeyond, DrsTableField(1, 4), static_cast<uint32_t>(good.size()) - 12);
    Put32(&listWraps, DrsTableField(1, 4), 0xFFFFFFF8);
    struct Case {
        std::vector<uint8_t> Bytes;
        uint32_t Given;  // the count the host passes; below 5 leaves no room
    } cases[] = {{listBeyond, 5}, {listWraps, 5}, {good, 4}, {good, 0}};
    FormLibSession drs(Plugin);
    REQUIRE(drs.Ready);
    for (const Case& c : cases) {
        // Each case rewrites directory.drs, which only happens after the previous case closed the
        // archive at the end of the loop.
        std::string path = scratch.Write("directory.drs", c.Bytes);
        REQUIRE(drs.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 0;
        REQUIRE(drs.Ops.ReadHeader(&count));
        std::vector<FileEntry> entries(c.Given + 1);
        entries[c.Given].Index = 0xCAFE;
        uint32_t given = c.Given;
        CHECK(!drs.Ops.ReadDirectory(&given, entries.data()));
        CHECK_TEXT(drs.Ops.GetMessageText(), DataReadFailed);
        CHECK_EQ(entries[c.Given].Index, 0xCAFEu);  // nothing written past the count
#ifdef _WIN32
        // On Windows the lock probe must meet ERROR_LOCK_VIOLATION, so the failed directory read
        // leaves the file held until CloseArchiveFile.
        CHECK_EQ(RunLockProbe("lock", path), ERROR_LOCK_VIOLATION);
#endif
        CHECK(drs.Ops.CloseArchiveFile());
    }
}

TEST(ResourceBeyondTheFileFails) {
    std::vector<uint8_t> bytes = WriteDrs({{"bin", {{1, Bytes("abc")}}}});
    Put32(&bytes, DrsHeaderSize + DrsTableSize + 8, 4);  // one byte past the end
    FormLibSession drs(Plugin);
    REQUIRE(drs.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(drs.Open(scratch.Write("beyond.drs", bytes), &entries));
    std::vector<uint8_t> memory(8);
    // The buffer has room for 8 bytes, yet the claimed size still fails because the data ends one
    // byte short.
    CHECK(!drs.Ops.ExtractEntry(&entries[0], nullptr, memory.data()));
    CHECK_TEXT(drs.Ops.GetMessageText(), DataReadFailed);
    CHECK(drs.Ops.CloseArchiveFile());
}
