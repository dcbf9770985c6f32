// The Allods III FormLib through its exports.
#include "AllodsWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

// This is the name each session or client is given to load this FormLib.
const char* const Plugin = "TEZF_RES_AllodsIII";

Scratch scratch("allods3");

}  // namespace

TEST(InfoAndAbout) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    CHECK_EQ(lib.Info.Version, 1u);
    CHECK_EQ(lib.Info.HasHeader, 1);
    CHECK_EQ(lib.Info.GameCount, 1u);
    CHECK_TEXT(lib.Info.ShortName, "RES AllodsIII");
    CHECK_TEXT(lib.Info.Filter, "RES Pack(.res)+*.res+");
    CHECK_TEXT(lib.Info.Games, "Allods III");
    CHECK_TEXT(lib.Ops.GetAboutText(), "Автор: команда Tezarium.");
    // This FormLib has no options: ShowOptions fails and leaves a message saying so.
    CHECK(!lib.Ops.ShowOptions(0, 0));
    CHECK_TEXT(lib.Ops.GetMessageText(), "Нет опций.");
}

TEST(FreshObjectRefusesOutOfOrderCalls) {
    // A bare client bound to the library, with no session set-up, is the fresh object whose
    // out-of-order calls are checked.
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    CheckFreshObjectRefuses(lib, scratch.Write("order.res", WriteAllods({})));
}

TEST(DirectoryFieldsFromRecords) {
    // The names mix '/' and '\\' separators and include a dot inside a folder part.
    std::vector<AllodsItem> items = {
        {"Textures/Units/orc.bmp", Pattern(300, 1)},
        {"empty.txt", {}},
        {"Sounds\\a.b\\hit", Bytes("hit")},
        {"z.wav", Bytes("zz")},
    };
    std::vector<uint8_t> bytes = WriteAllods(items);
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("sample.res", bytes), &entries));
    REQUIRE(entries.size() == 4);
    struct Expected {
        const char* Name;
        const char* Extension;
    } expected[] = {
        {"Textures\\Units\\orc.bmp", "bmp"},
        {"empty.txt", "txt"},
        {"Sounds\\a.b\\hit", ""},
        {"z.wav", "wav"},
    };
    // Data starts after the 16-byte header, so the offsets are 16, 316, 316 and 319, and empty.txt
    // adds nothing.
    uint32_t offset = AllodsHeaderSize;
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t size = static_cast<uint32_t>(items[i].Data.size());
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, offset);
        CHECK_EQ(entries[i].StoredSize, size);
        CHECK_EQ(entries[i].UnpackedSize, size);
        CHECK_EQ(entries[i].Compressed, 0u);
        CHECK_EQ(entries[i].Extra, 0u);
        offset += size;
    }
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < 4; ++i) {
        CHECK(lib.ToMemory(entries[i], &data));
        CHECK(data == items[i].Data);
    }
    // With a 256-byte buffer, the 300-byte file arrives as 256 and then 44.
    lib.Ops.SetBufferSize(256);
    bool ok = false;
    CHECK_EQ(lib.ToChunks(entries[0], &data, &ok), (std::vector<uint32_t>{256, 44}));
    CHECK(ok);
    CHECK(data == items[0].Data);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(EmptyArchiveAndLongName) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("empty.res", WriteAllods({})), &entries));
    CHECK(entries.empty());
    CHECK(lib.Ops.CloseArchiveFile());

    // A 300-byte name keeps its first 259 bytes; the record after it reads right.
    std::string longName = std::string(290, 'n') + ".dat";
    REQUIRE(lib.Open(
        scratch.Write("long.res", WriteAllods({{longName, Bytes("one")}, {"b.bin", Bytes("two")}})),
        &entries));
    REQUIRE(entries.size() == 2);
    // The name is 294 bytes, and cutting it to 259 drops ".dat", so its extension is empty.
    std::string kept(259, 'n');
    CHECK_TEXT(entries[0].Name, kept.c_str());
    CHECK_TEXT(entries[0].Extension, "");
    CHECK_TEXT(entries[1].Name, "b.bin");
    std::vector<uint8_t> data;
    CHECK(lib.ToMemory(entries[1], &data));
    CHECK(data == Bytes("two"));
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> good = WriteAllods({{"a.txt", Bytes("abc")}});
    uint32_t size = static_cast<uint32_t>(good.size());
    std::vector<uint8_t> badMagic = good;
    badMagic[3] = 0x02;
    // Good is a 16-byte header, "abc", one 22-byte record at 19 and a 5-byte names block, 46 bytes
    // in all. The header fields are the magic at 0, the count at 4, the table offset at 8 and the
    // names length at 12. A names length of 0xFFFFFFF0 after a table ending at 41 wraps to 25.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"short.res", std::vector<uint8_t>(good.begin(), good.begin() + 15), HeaderReadFailed},
        {"magic.res", badMagic, BadHeader},
        // One byte more names than the file holds.
        {"names.res", Patched(good, 12, size - 16 - 22 + 1), BadFile},
        // Sums that wrap in 32 bits: 195225787 x 22 = 2^32 + 18, and an offset
        // near 4 GiB plus a small names block.
        {"count.res", Patched(good, 4, 195225787), BadFile},
        {"offset.res", Patched(good, 8, 0xFFFFFFF0), BadFile},
        {"sizes.res", Patched(good, 12, 0xFFFFFFF0), BadFile},
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    for (const Case& c : cases) {
        lib.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
    }

    // Table and names ending exactly at the end of the file are accepted.
    std::vector<FileEntry> entries;
    // Here the names block spans 41..46, ending exactly at the 46-byte end of the file.
    REQUIRE(lib.Open(scratch.Write("exact.res", good), &entries));
    CHECK_EQ(entries.size(), 1u);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(NameOutsideTheNamesBlockFailsTheDirectory) {
    // Names go in reverse, so "bb.txt" sits at position 0 and "a.txt" at 6 in an 11-byte block.
    std::vector<uint8_t> good = WriteAllods({{"a.txt", Bytes("a")}, {"bb.txt", Bytes("b")}});
    // The names block is "bb.txta.txt": "a.txt" stands at its end, so one byte more
    // runs past it.
    std::vector<uint8_t> pastEnd = good;
    // This sets record 0's name length from 5 to 6, so at position 6 the name reaches byte 12 of
    // 11.
    pastEnd[AllodsRecord(good, 0) + 16] = 6;
    // Record 1 holds "bb.txt" with length 6. Its name position field is at +18, so 12 puts the
    // name wholly past the block.
    size_t second = AllodsRecord(good, 1);
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"pastend.res", pastEnd},
        {"position.res", Patched(good, second + 18, 12)},
        {"wrap.res", Patched(good, second + 18, 0xFFFFFFD4)},  // 44 + this wraps to 0
    };
    for (const Case& c : cases) {
        // Fresh, so DirectoryRead is not left over from another archive.
        FormLibSession lib(Plugin);
        REQUIRE(lib.Ready);
        std::string path = scratch.Write(c.File, c.Bytes);
        uint32_t count = 0;
        REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
        REQUIRE(lib.Ops.ReadHeader(&count));
        std::vector<FileEntry> entries(count);
        CHECK(!lib.Ops.ReadDirectory(&count, entries.data()));
        CHECK_TEXT(lib.Ops.GetMessageText(), MemoryError);
        // The count stays at the header's 2 even though the directory failed.
        CHECK_EQ(count, 2u);
        std::vector<uint8_t> memory(1);
        // No directory was read, so extraction is refused as out of order.
        CHECK(!lib.Ops.ExtractEntry(&entries[0], nullptr, memory.data()));
        CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
        CHECK(lib.Ops.CloseArchiveFile());  // the archive stays open
    }
}

TEST(EntryBeyondTheFileFails) {
    std::vector<uint8_t> good = WriteAllods({{"a.txt", Bytes("abc")}});
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(
        lib.Open(scratch.Write("beyond.res", Patched(good, AllodsRecord(good, 0) + 8, 0xFFFFFFFE)),
                 &entries));
    std::vector<uint8_t> data;
    CHECK(!lib.ToMemory(entries[0], &data));
    CHECK_TEXT(lib.Ops.GetMessageText(), DataReadFailed);
    CHECK(lib.Ops.CloseArchiveFile());
}
