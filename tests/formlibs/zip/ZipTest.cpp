// The ZIP FormLib through its exports: end record, central directory, stored
// extraction, and archives made by Python's zipfile and the zip tool.
#include <stdio.h>

#include "ZipWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_ZIP_Archive";

Scratch scratch("zip");

struct Zip : FormLibSession {
    Zip() : FormLibSession(Plugin) {}

    bool OpenBytes(const std::vector<uint8_t>& bytes, std::vector<FileEntry>* entries) {
        return Open(scratch.Write("fixture.zip", bytes), entries);
    }
};

std::vector<uint8_t> Lines() {
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Level1() {
    std::vector<uint8_t> bytes(2048);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

}  // namespace

TEST(InfoAboutAndOptions) {
    Zip zip;
    REQUIRE(zip.Ready);
    CHECK_EQ(zip.Info.Version, 1u);
    CHECK_EQ(zip.Info.HasHeader, 1);
    CHECK_EQ(zip.Info.GameCount, 6u);
    CHECK_TEXT(zip.Info.ShortName, "ZIP Archive");
    CHECK_TEXT(zip.Info.Filter,
               "ZIP Archive(.dat; .bos; .pk3; .neb; .rvi; .rvr)+*.dat;*.bos;*.pk3;*.neb;*.rv?+");
    const char* games[] = {"Zax",          "Fallout I", "Medal of Honor",
                           "Resurrection", "Revenant",  "Ret. to Castle Wolf"};
    const char* game = zip.Info.Games;
    for (const char* expected : games) {
        CHECK_TEXT(game, expected);
        game += strlen(game) + 1;
    }
    CHECK_TEXT(zip.Ops.GetAboutText(),
               "ЗаZIPованные файлы не извлекаются!!! Можно просмотреть только их содержимое, без "
               "извлечения.\nНезаархивированы только файлы из игр:\n-\tZax\n-\tFallout I\n-\t"
               "Revenant\nи может какие-нибудь ещё.\nАвтор: команда Tezarium.");
    CHECK(!zip.Ops.ShowOptions(0, 0));
    CHECK_TEXT(zip.Ops.GetMessageText(), "Нет опций.");
}

TEST(OutOfOrderCalls) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    FormInfo info;
    lib.Ops.GetInfo(&info);
    uint32_t count = 3;
    FileEntry entry = {};
    entry.Compressed = 1;  // the order check comes before the refusal
    std::vector<uint8_t> memory(4);
    CHECK(!lib.Ops.ReadHeader(&count));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK_EQ(count, 3u);
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
}

TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> twentyOne = Bytes("PK");
    twentyOne.resize(21, 0);
    std::vector<uint8_t> noEnd = Bytes("PK\3\4");
    noEnd.resize(200, 'x');
    ZipArchive reCounts = WriteZip({StoredItem("a.txt", Bytes("a"))});
    reCounts.Bytes[reCounts.EndRecord] = 'R';
    reCounts.Bytes[reCounts.EndRecord + 1] = 'E';
    reCounts.Bytes[reCounts.EndRecord + 10] = 2;  // total 2, this disk 1
    // A comment that its end record does not account for, ending without PK.
    ZipArchive badLength = WriteZip({StoredItem("a.txt", Bytes("a"))}, "tail");
    badLength.Bytes[badLength.EndRecord + 20] = 3;
    // A ZIP64 locator that points at no ZIP64 end record.
    ZipArchive badZip64 = WriteZip({StoredItem("a.txt", Bytes("a"))}, "", true);
    badZip64.Bytes[badZip64.EndRecord - 20 + 8] = 1;

    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"one byte", Bytes("P"), HeaderReadFailed},
        {"not PK", Bytes("MZ and a program that is long enough"), BadHeader},
        {"21 bytes", twentyOne, HeaderReadFailed},
        {"no end record", noEnd, BadFile},
        {"RE with unequal counts", reCounts.Bytes, BadFile},
        {"comment length wrong", badLength.Bytes, BadFile},
        {"ZIP64 locator astray", badZip64.Bytes, BadFile},
    };
    Zip zip;
    REQUIRE(zip.Ready);
    for (const Case& c : cases) {
        printf("    case: %s\n", c.What);
        zip.CheckHeaderFails(scratch.Write("header.zip", c.Bytes), c.Message);
        CHECK(!zip.Ops.CloseArchiveFile());
    }
}

TEST(EndRecordForms) {
    std::vector<ZipItem> items = {StoredItem("a.txt", Bytes("alpha")),
                                  StoredItem("b.txt", Bytes("beta"))};
    ZipArchive loosePk = WriteZip(items);
    loosePk.Bytes[loosePk.EndRecord + 2] = 0;  // "PK\0\0": only P and K are examined
    loosePk.Bytes[loosePk.EndRecord + 3] = 0;
    ZipArchive re = WriteZip(items);
    re.Bytes[re.EndRecord] = 'R';
    re.Bytes[re.EndRecord + 1] = 'E';
    ZipArchive thisDisk = WriteZip(items);
    thisDisk.Bytes[thisDisk.EndRecord + 8] = 1;  // 1 on this disk, 2 in total
    ZipArchive comment = WriteZip(items, "A comment of the archive.");
    // The last 22 bytes of this comment begin with PK; the real record still wins.
    ZipArchive pkComment = WriteZip(items, "PK" + std::string(20, '-'));
    ZipArchive zip64 = WriteZip(items, "and a comment", true);

    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        uint32_t Count;
    } cases[] = {
        {"PK with other bytes", loosePk.Bytes, 2},    {"RE with equal counts", re.Bytes, 2},
        {"count of this disk", thisDisk.Bytes, 1},    {"archive comment", comment.Bytes, 2},
        {"comment ending in PK", pkComment.Bytes, 2}, {"ZIP64 end record", zip64.Bytes, 2},
    };
    Zip zip;
    REQUIRE(zip.Ready);
    for (const Case& c : cases) {
        printf("    case: %s\n", c.What);
        std::vector<FileEntry> entries;
        REQUIRE(zip.OpenBytes(c.Bytes, &entries));
        REQUIRE(entries.size() == c.Count);
        CHECK_TEXT(entries[0].Name, "a.txt");
        zip.CheckExtracts(entries[0], Bytes("alpha"));
        CHECK(zip.Ops.CloseArchiveFile());
    }
}

TEST(FoldersAndEmptyFilesAreNotListed) {
    std::vector<ZipItem> items = {
        StoredItem("first/", {}),
        StoredItem("maps/base/level1.bsp", Bytes("bsp")),
        StoredItem("maps/", {}),
        StoredItem("empty.bin", {}),
        StoredItem("maps.old/readme", Bytes("old")),
        StoredItem("sound/boom.wav", Bytes("boom!")),
        StoredItem("last/", {}),
    };
    ZipArchive archive = WriteZip(items);
    Zip zip;
    REQUIRE(zip.Ready);
    std::string path = scratch.Write("folders.zip", archive.Bytes);
    REQUIRE(zip.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    REQUIRE(zip.Ops.ReadHeader(&count));
    CHECK_EQ(count, 7u);
    std::vector<FileEntry> entries(count);
    REQUIRE(zip.Ops.ReadDirectory(&count, entries.data()));
    REQUIRE(count == 3);

    struct Expected {
        const char* Name;
        const char* Extension;
        uint32_t Item;
    } expected[] = {
        {"maps\\base\\level1.bsp", "bsp", 1},
        {"maps.old\\readme", "", 4},
        {"sound\\boom.wav", "wav", 5},
    };
    for (uint32_t i = 0; i < 3; ++i) {
        const FileEntry& entry = entries[i];
        const ZipItem& item = items[expected[i].Item];
        CHECK_EQ(entry.Index, i);
        CHECK_TEXT(entry.Name, expected[i].Name);
        CHECK_TEXT(entry.Extension, expected[i].Extension);
        CHECK_EQ(entry.StoredSize, static_cast<uint32_t>(item.Data.size()));
        CHECK_EQ(entry.UnpackedSize, entry.StoredSize);
        CHECK_EQ(entry.Compressed, 0u);
        CHECK_EQ(entry.Extra, 0u);
        zip.CheckExtracts(entry, item.Data);
    }
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(EmptyCountStillReadsTheDirectory) {
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(WriteZip({}).Bytes, &entries));
    CHECK(entries.empty());
    CHECK(zip.Ops.CloseArchiveFile());

    // A directory that lies beyond the file fails even when nothing is listed,
    // and a huge size is refused before anything is allocated.
    const uint32_t offsets[] = {1000, 0};
    const uint32_t sizes[] = {10, 0xFFFFFF00u};
    for (int i = 0; i < 2; ++i) {
        ZipArchive archive = WriteZip({});
        Put32(&archive.Bytes, archive.EndRecord + 12, sizes[i]);
        Put32(&archive.Bytes, archive.EndRecord + 16, offsets[i]);
        CHECK(!zip.OpenBytes(archive.Bytes, &entries));
        CHECK_TEXT(zip.Ops.GetMessageText(), DataReadFailed);
        CHECK(zip.Ops.CloseArchiveFile());  // a failed directory leaves the file open
    }
}

TEST(CompressedEntriesAreListedButRefused) {
    std::vector<uint8_t> plain = Pattern(3000, 4);
    ZipItem deflated = DeflatedItem("data/deflated.bin", plain);
    // Method 8 with equal sizes is taken as stored, byte for byte.
    ZipItem sameSizes = StoredItem("data/same.bin", Pattern(64, 5));
    sameSizes.Method = 8;
    sameSizes.UnpackedSize = 64;
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(WriteZip({deflated, sameSizes}).Bytes, &entries));
    REQUIRE(entries.size() == 2);
    CHECK_EQ(entries[0].StoredSize, static_cast<uint32_t>(deflated.Data.size()));
    CHECK_EQ(entries[0].UnpackedSize, 3000u);
    CHECK_EQ(entries[0].Compressed, 1u);
    zip.CheckRefuses(entries[0], NoUnpacking);
    CHECK_EQ(entries[1].Compressed, 0u);
    zip.CheckExtracts(entries[1], sameSizes.Data);
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(ExtraFieldsCommentsAndLocalNamesAreSteppedOver) {
    // What ordinary tools write: extra fields in both headers, of other lengths,
    // record comments, and a local name that differs from the central one.
    ZipItem first = StoredItem("first.txt", Bytes("first entry"));
    first.CentralExtra = Pattern(24, 1);
    first.LocalExtra = Pattern(28, 2);
    ZipItem second = StoredItem("second.txt", Bytes("second entry"));
    second.Comment = "a record comment";
    second.LocalName = "a/longer/local/name.txt";
    ZipItem third = StoredItem("third.txt", Pattern(40000, 3));
    third.CentralExtra = Pattern(9, 4);
    third.Comment = "x";
    third.LocalExtra = Pattern(5, 5);
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(WriteZip({first, second, third}).Bytes, &entries));
    REQUIRE(entries.size() == 3);
    CHECK_TEXT(entries[1].Name, "second.txt");
    CHECK_TEXT(entries[2].Name, "third.txt");
    zip.CheckExtracts(entries[0], first.Data);
    zip.CheckExtracts(entries[1], second.Data);

    // Stored data goes out in chunks of the buffer size.
    std::vector<uint8_t> data;
    bool ok = false;
    CHECK_EQ(zip.ToChunks(entries[2], &data, &ok), (std::vector<uint32_t>{16384, 16384, 7232}));
    CHECK(ok);
    CHECK(data == third.Data);
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(UnreadableLocalHeaderFailsOnlyItsEntry) {
    std::vector<ZipItem> items = {StoredItem("good.txt", Bytes("good")),
                                  StoredItem("lost.txt", Bytes("lost")),
                                  StoredItem("long.txt", Bytes("long extra"))};
    ZipArchive archive = WriteZip(items);
    // lost.txt: local header beyond the file; long.txt: local extra past the end.
    Put32(&archive.Bytes, archive.DirectoryOffset + 46 + 8 + 42, 0x7FFFFFF0u);
    archive.Bytes[archive.LocalOffsets[2] + 28] = 0xFF;
    archive.Bytes[archive.LocalOffsets[2] + 29] = 0xFF;
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(archive.Bytes, &entries));
    REQUIRE(entries.size() == 3);
    zip.CheckExtracts(entries[0], items[0].Data);
    zip.CheckRefuses(entries[1], DataReadFailed);
    zip.CheckRefuses(entries[2], DataReadFailed);
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(RecordPastTheDirectoryEnd) {
    std::vector<ZipItem> items = {StoredItem("a.txt", Bytes("a")), StoredItem("b.txt", Bytes("b"))};
    ZipArchive moreCounted = WriteZip(items);
    moreCounted.Bytes[moreCounted.EndRecord + 8] = 3;
    ZipArchive longExtra = WriteZip(items);
    // The second record's comment length runs past the directory.
    uint32_t second = longExtra.DirectoryOffset + 46 + 5;
    longExtra.Bytes[second + 32] = 200;
    for (const std::vector<uint8_t>* bytes : {&moreCounted.Bytes, &longExtra.Bytes}) {
        Zip zip;  // fresh, so DirectoryRead can be seen to stay clear
        REQUIRE(zip.Ready);
        std::vector<FileEntry> entries;
        CHECK(!zip.OpenBytes(*bytes, &entries));
        CHECK_TEXT(zip.Ops.GetMessageText(), MemoryError);
        zip.CheckOpenWithoutDirectory();
    }
}

TEST(LongNamesAreCutAndTheWalkGoesOn) {
    std::string longName = std::string(300, 'n') + ".txt";
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(
        WriteZip({StoredItem(longName, Bytes("long")), StoredItem("next.txt", Bytes("next"))})
            .Bytes,
        &entries));
    REQUIRE(entries.size() == 2);
    const std::string kept(259, 'n');
    CHECK_TEXT(entries[0].Name, kept.c_str());
    CHECK_TEXT(entries[0].Extension, "");
    zip.CheckExtracts(entries[0], Bytes("long"));
    CHECK_TEXT(entries[1].Name, "next.txt");
    zip.CheckExtracts(entries[1], Bytes("next"));
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(Utf8NamesBecomeWindows1251) {
    ZipItem flagged = StoredItem(u8"тексты/привет.txt", Bytes("1"));
    flagged.Flags = 0x0800;
    ZipItem raw = StoredItem("тексты/привет.txt", Bytes("2"));  // Windows-1251 bytes, no flag
    ZipItem foreign = StoredItem(u8"中文.txt", Bytes("3"));     // no Windows-1251 form
    foreign.Flags = 0x0800;
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(WriteZip({flagged, raw, foreign}).Bytes, &entries));
    REQUIRE(entries.size() == 3);
    CHECK_TEXT(entries[0].Name, "тексты\\привет.txt");
    CHECK_TEXT(entries[1].Name, "тексты\\привет.txt");
    CHECK_TEXT(entries[2].Name, u8"中文.txt");
    CHECK_TEXT(entries[2].Extension, "txt");
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(MoreEntriesThanSixteenBitsCount) {
    const uint32_t n = 70000;
    std::vector<ZipItem> items(n);
    for (uint32_t i = 0; i < n; ++i) {
        items[i].Name = "f/" + std::to_string(i) + ".txt";
        items[i].Data = {static_cast<uint8_t>(i)};
    }
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(WriteZip(items).Bytes, &entries));
    REQUIRE(entries.size() == n);
    CHECK_TEXT(entries[n - 1].Name, "f\\69999.txt");
    zip.CheckExtracts(entries[n - 1], items[n - 1].Data);
    CHECK(zip.Ops.CloseArchiveFile());
}

// Archives made by Python's zipfile and the zip tool (data/make-data.sh).
TEST(ThirdPartyArchives) {
    const std::vector<uint8_t> readme = Bytes("Read me first.\r\n");
    const std::vector<uint8_t> level1 = Level1();
    const std::vector<uint8_t> lines = Lines();
    const std::vector<uint8_t> hello = Bytes(u8"Привет, мир!\n");
    const std::vector<uint8_t> none;
    struct Item {
        const char* Name;
        const std::vector<uint8_t>* Data;
        bool Compressed;
    };
    struct Case {
        const char* File;
        std::vector<Item> Items;
    } cases[] = {
        {"zip-stored.zip",
         {{"docs\\readme.txt", &readme, false},
          {"maps\\base\\level1.bsp", &level1, false},
          {"text\\lines.txt", &lines, false}}},
        {"zip-comment.zip",
         {{"docs\\readme.txt", &readme, false},
          {"maps\\base\\level1.bsp", &level1, false},
          {"text\\lines.txt", &lines, false}}},
        {"zip-deflated.zip",
         {{"docs\\readme.txt", &readme, false},  // too short to shrink: stored
          {"maps\\base\\level1.bsp", &level1, true},
          {"text\\lines.txt", &lines, true}}},
        {"python-stored.zip",
         {{"docs\\readme.txt", &readme, false},
          {"maps\\base\\level1.bsp", &level1, false},
          {"text\\lines.txt", &lines, false},
          {"texts\\привет.txt", &hello, false}}},
        {"python-deflated.zip",
         {{"docs\\readme.txt", &readme, true},
          {"maps\\base\\level1.bsp", &level1, true},
          {"text\\lines.txt", &lines, true},
          {"empty.txt", &none, true},  // an empty deflate stream still has bytes
          {"texts\\привет.txt", &hello, true}}},
    };
    Zip zip;
    REQUIRE(zip.Ready);
    for (const Case& c : cases) {
        printf("    archive: %s\n", c.File);
        std::string path = ProgramFolder() + "zipdata" + Separator + c.File;
        std::vector<FileEntry> entries;
        REQUIRE(zip.Open(path, &entries));
        REQUIRE(entries.size() == c.Items.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const Item& item = c.Items[i];
            CHECK_TEXT(entries[i].Name, item.Name);
            CHECK_EQ(entries[i].UnpackedSize, static_cast<uint32_t>(item.Data->size()));
            CHECK_EQ(entries[i].Compressed != 0, item.Compressed);
            if (item.Compressed) {
                zip.CheckRefuses(entries[i], NoUnpacking);
            } else {
                zip.CheckExtracts(entries[i], *item.Data);
            }
        }
        CHECK(zip.Ops.CloseArchiveFile());
    }
}
