// The MP3 pack FormLib through its exports.
#include <string.h>

#include "Mp3PackWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_PAK_MP3Pack";

Scratch scratch("mp3pack");

}  // namespace

TEST(InfoAndAbout) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    CHECK_EQ(lib.Info.Version, 1u);
    CHECK_EQ(lib.Info.HasHeader, 1);
    CHECK_EQ(lib.Info.GameCount, 2u);
    CHECK_TEXT(lib.Info.ShortName, "PAK MP3Pack");
    CHECK_TEXT(lib.Info.Filter, "PAK MP3Pack(.pak)+*.pak;+");
    CHECK_TEXT(lib.Info.Games, "Giants: Citizen Kabuto");
    // Games holds NUL-separated names, so the second one starts right after the first one's NUL.
    CHECK_TEXT(lib.Info.Games + strlen(lib.Info.Games) + 1, "BANG! Gunship Elite");
    CHECK_TEXT(lib.Ops.GetAboutText(),
               "Файлы в таком архиве являются MP3 файлами.\nАвтор: команда Tezarium.");
    CHECK(!lib.Ops.ShowOptions(0, 0));
    CHECK_TEXT(lib.Ops.GetMessageText(), "Нет опций.");
}

TEST(FreshObjectRefusesOutOfOrderCalls) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    // An empty pack is enough for the out-of-order checks.
    CheckFreshObjectRefuses(lib, scratch.Write("order.pak", WriteMp3Pack({})));
}

TEST(EntriesAreFoundByWalkingThePack) {
    // The first name is 9 bytes with its NUL and its data 1000 bytes: the data
    // starts at 12 + 64 + 9 = 85 and the next entry at 1085.
    std::vector<Mp3PackItem> items = {
        {"loop.mp3", Pattern(1000, 1)},
        {"music/battle.mp3", Bytes("battle")},
        {"a.b/intro", Bytes("i")},
    };
    std::vector<size_t> starts;
    std::vector<uint8_t> bytes = WriteMp3Pack(items, &starts);
    // starts gives each entry's offset in the pack, and the expected offsets below are built on
    // it.
    REQUIRE(starts[1] == 1085);
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("walk.pak", bytes), &entries));
    REQUIRE(entries.size() == 3);
    // Each data offset is the entry start plus 64 plus the name with its NUL: 17 bytes for
    // music/battle.mp3 and 10 for a.b/intro, whose dot lies only in its folder and so gives no
    // extension.
    struct Expected {
        const char* Name;
        const char* Extension;
        uint32_t Offset;
    } expected[] = {
        {"loop.mp3", "mp3", 85},
        {"music\\battle.mp3", "mp3", 1085 + 64 + 17},
        {"a.b\\intro", "", static_cast<uint32_t>(starts[2]) + 64 + 10},
    };
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t size = static_cast<uint32_t>(items[i].Data.size());
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, expected[i].Offset);
        CHECK_EQ(entries[i].StoredSize, size);
        CHECK_EQ(entries[i].UnpackedSize, size);
        CHECK_EQ(entries[i].Compressed, 0u);
        CHECK_EQ(entries[i].Extra, 0u);
    }
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < 3; ++i) {
        CHECK(lib.ToMemory(entries[i], &data));
        CHECK(data == items[i].Data);
    }
    lib.Ops.SetBufferSize(300);
    bool ok = false;
    // 1000 bytes read through a 300-byte buffer arrive as three full chunks and a 100-byte rest.
    CHECK_EQ(lib.ToChunks(entries[0], &data, &ok), (std::vector<uint32_t>{300, 300, 300, 100}));
    CHECK(ok);
    CHECK(data == items[0].Data);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(EmptyEntriesTakeNoSlot) {
    // Zero-size entries in any position drop out of the listing, the remaining indexes stay
    // consecutive, and all.pak lists nothing.
    struct Case {
        const char* File;
        std::vector<Mp3PackItem> Items;
        std::vector<const char*> Listed;
    } cases[] = {
        {"first.pak",
         {{"0.mp3", {}}, {"1.mp3", Bytes("1")}, {"2.mp3", Bytes("2")}},
         {"1.mp3", "2.mp3"}},
        {"middle.pak",
         {{"0.mp3", Bytes("0")}, {"1.mp3", {}}, {"2.mp3", Bytes("2")}},
         {"0.mp3", "2.mp3"}},
        {"last.pak",
         {{"0.mp3", Bytes("0")}, {"1.mp3", Bytes("1")}, {"2.mp3", {}}},
         {"0.mp3", "1.mp3"}},
        {"all.pak", {{"0.mp3", {}}, {"1.mp3", {}}}, {}},
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    for (const Case& c : cases) {
        std::vector<FileEntry> entries;
        REQUIRE(lib.Open(scratch.Write(c.File, WriteMp3Pack(c.Items)), &entries));
        REQUIRE(entries.size() == c.Listed.size());
        for (uint32_t i = 0; i < entries.size(); ++i) {
            CHECK_EQ(entries[i].Index, i);
            CHECK_TEXT(entries[i].Name, c.Listed[i]);
            std::vector<uint8_t> data;
            CHECK(lib.ToMemory(entries[i], &data));
            // Each listed entry holds one byte equal to its name's first character; 2.mp3, for
            // example, holds "2".
            CHECK_EQ(data, std::vector<uint8_t>(1, static_cast<uint8_t>(c.Listed[i][0])));
        }
        CHECK(lib.Ops.CloseArchiveFile());
    }

    // A count of 0 reads nothing past offset 12.
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("twelve.pak", WriteMp3Pack({})), &entries));
    CHECK(entries.empty());
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(LongOrUnterminatedNamesAreCut) {
    // 300 name bytes without a NUL keep the first 259; the walk still steps over
    // all 300, so the next entry reads right.
    std::string longName = std::string(296, 'n') + ".mp3";
    std::vector<Mp3PackItem> items = {
        {longName, Bytes("one"), false},
        {"short.mp3", Bytes("two"), false},
        {"after.mp3", Bytes("three")},
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("long.pak", WriteMp3Pack(items)), &entries));
    REQUIRE(entries.size() == 3);
    // The first 259 bytes are all n, so the cut drops the ".mp3" ending.
    std::string kept(259, 'n');
    CHECK_TEXT(entries[0].Name, kept.c_str());
    // short.mp3 is read correctly right after the 300-byte name, which shows the walk steps over
    // every name byte.
    CHECK_TEXT(entries[1].Name, "short.mp3");
    CHECK_TEXT(entries[1].Extension, "mp3");
    CHECK_TEXT(entries[2].Name, "after.mp3");
    for (uint32_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> data;
        CHECK(lib.ToMemory(entries[i], &data));
        CHECK(data == items[i].Data);
    }
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> good = WriteMp3Pack({{"a.mp3", Bytes("a")}});
    std::vector<uint8_t> noNul = good;
    // Byte 7 of the 12-byte header must be NUL, and a space there makes a bad header.
    noNul[7] = ' ';
    // 11 bytes stop inside the count at offset 8, which fails as a data read rather than a header
    // read.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"short.pak", Bytes("MP3PAC"), HeaderReadFailed},
        {"nonul.pak", noNul, BadHeader},
        {"nocount.pak", std::vector<uint8_t>(good.begin(), good.begin() + 11),
         "Ошибка чтения данных"},
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    for (const Case& c : cases) {
        lib.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
    }
}

TEST(BrokenWalkFailsAndLeavesTheArchiveOpen) {
    std::vector<Mp3PackItem> items = {{"a.mp3", Bytes("aaaa")}, {"b.mp3", Bytes("bb")}};
    std::vector<size_t> starts;
    std::vector<uint8_t> good = WriteMp3Pack(items, &starts);
    // The first data begins after the 64 bytes and the 6-byte "a.mp3" with its NUL, and the
    // entry's data size is the 4 bytes just before it.
    uint32_t firstData = static_cast<uint32_t>(starts[0]) + 64 + 6;
    // In these cases, offset 8 is the count and +56 within an entry is its name length; head.pak
    // cuts inside the second entry's fixed part and size.pak cuts inside its size. In wrap.pak,
    // firstData is 82, so a size of 2^32 - 70 carries 82 + size back to 12, the first entry.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"count.pak", Patched(good, 8, 3)},  // a third entry that is not there
        {"head.pak", std::vector<uint8_t>(good.begin(), good.begin() + starts[1] + 30)},
        {"name.pak", Patched(good, starts[1] + 56, 100)},
        {"size.pak", std::vector<uint8_t>(good.begin(), good.begin() + starts[1] + 64 + 3)},
        {"hugename.pak", Patched(good, starts[0] + 56, 0xFFFFFFF0)},
        // A data size that would carry a 32-bit position back to the first entry.
        {"wrap.pak", Patched(good, firstData - 4, 0u - (firstData - 12))},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh session, because a failed walk leaves the archive open.
        FormLibSession lib(Plugin);
        REQUIRE(lib.Ready);
        lib.CheckDirectoryFails(scratch.Write(c.File, c.Bytes), DataReadFailed);
        lib.CheckOpenWithoutDirectory();
    }
}

TEST(LastEntryBeyondTheFileIsListedButNotExtracted) {
    std::vector<uint8_t> bytes = WriteMp3Pack({{"a.mp3", Bytes("abc")}});
    // Dropping the last data byte leaves the walk intact, since nothing follows it, but the entry
    // now ends one byte past the file.
    bytes.pop_back();
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("cut.pak", bytes), &entries));
    REQUIRE(entries.size() == 1);
    std::vector<uint8_t> data;
    CHECK(!lib.ToMemory(entries[0], &data));
    CHECK_TEXT(lib.Ops.GetMessageText(), DataReadFailed);
    bool ok = true;
    // Chunked extraction yields no chunks and clears ok.
    CHECK(lib.ToChunks(entries[0], &data, &ok).empty());
    CHECK(!ok);
    CHECK(lib.Ops.CloseArchiveFile());
}
