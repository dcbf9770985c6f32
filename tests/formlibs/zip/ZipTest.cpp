// The ZIP FormLib through its exports: end record, central directory, stored and
// deflated extraction, and archives made by Python's zipfile and the zip tool.
#include <stdio.h>
#include <stdlib.h>

#include "ZipWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_ZIP_Archive";
// Compared exactly with GetMessageText, so these must match the plug-in's texts byte for byte.
const char* const CrcMismatch = "Контрольная сумма не совпадает.";
const char* const Encrypted = "Зашифрованные файлы не поддерживаются.";

// OpenBytes always writes fixture.zip here, replacing what the previous call wrote.
Scratch scratch("zip");

// A session of the ZIP plug-in that can also open an archive built in memory.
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

// Text with near and far repeats, longer than the 32 KiB window.
std::vector<uint8_t> Compressible() {
    // Six rounds of 12000 pattern bytes and 2592 line bytes make 87552 bytes; each round repeats
    // 14592 bytes after the last.
    std::vector<uint8_t> data;
    std::vector<uint8_t> block = Pattern(12000, 4);
    for (int i = 0; i < 6; ++i) {
        data.insert(data.end(), block.begin(), block.end());
        std::vector<uint8_t> lines = Lines();
        data.insert(data.end(), lines.begin(), lines.end());
    }
    return data;
}

// Where unzip put the file of an entry below folder (the platform layer turns the
// Windows-1251 name into the disk's UTF-8).
std::string ReferencePath(const std::string& folder, const char* name) {
    // Entry names use backslashes; they become the platform separator to find unzip's file.
    std::string path = name;
    for (char& c : path) {
        if (c == '\\') c = Separator;
    }
    return folder + Separator + path;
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
    // Games holds the names one after another, each ended by a NUL, so each step skips a string
    // and its terminator.
    const char* game = zip.Info.Games;
    for (const char* expected : games) {
        CHECK_TEXT(game, expected);
        game += strlen(game) + 1;
    }
    CHECK_TEXT(zip.Ops.GetAboutText(),
               "Извлекаются несжатые файлы и файлы, сжатые методом Deflate; их контрольная сумма "
               "проверяется.\nЗашифрованные файлы и другие методы сжатия не поддерживаются.\n"
               "Автор: команда Tezarium.");
    // There are no options: the call returns false and leaves a message.
    CHECK(!zip.Ops.ShowOptions(0, 0));
    CHECK_TEXT(zip.Ops.GetMessageText(), "Нет опций.");
}

// With no archive opened, every call must fail with OutOfOrder and leave its outputs alone.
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
    // count keeps its 3: a refused ReadHeader writes nothing.
    CHECK_EQ(count, 3u);
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
}

TEST(HeaderFailuresCloseTheArchive) {
    // Starts with PK but is one byte short of a 22-byte end record.
    std::vector<uint8_t> twentyOne = Bytes("PK");
    twentyOne.resize(21, 0);
    // Begins like a local header but has no end record anywhere.
    std::vector<uint8_t> noEnd = Bytes("PK\3\4");
    noEnd.resize(200, 'x');
    ZipArchive reCounts = WriteZip({StoredItem("a.txt", Bytes("a"))});
    reCounts.Bytes[reCounts.EndRecord] = 'R';
    reCounts.Bytes[reCounts.EndRecord + 1] = 'E';
    // Offset 10 of the end record holds the total count and offset 8 this disk's count; under RE
    // they must agree.
    reCounts.Bytes[reCounts.EndRecord + 10] = 2;  // total 2, this disk 1
    // A comment that its end record does not account for, ending without PK.
    ZipArchive badLength = WriteZip({StoredItem("a.txt", Bytes("a"))}, "tail");
    // Offset 20 is the comment length: 3 against the 4 bytes of tail.
    badLength.Bytes[badLength.EndRecord + 20] = 3;
    // A ZIP64 locator that points at no ZIP64 end record.
    ZipArchive badZip64 = WriteZip({StoredItem("a.txt", Bytes("a"))}, "", true);
    // The locator sits 20 bytes before the end record, and its ZIP64 end offset starts at byte 8
    // of it.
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
    // One session serves every case, so each failure must leave it ready for the next open.
    for (const Case& c : cases) {
        printf("    case: %s\n", c.What);
        zip.CheckHeaderFails(scratch.Write("header.zip", c.Bytes), c.Message);
        // Closing fails because the failed header read has already closed the file.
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
        // Every form must list a.txt first and extract alpha from it; only the count differs.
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
    // ReadHeader gives the directory's raw count, 7, which sizes entries; ReadDirectory then
    // lowers count to the 3 it filled.
    CHECK_EQ(count, 7u);
    std::vector<FileEntry> entries(count);
    REQUIRE(zip.Ops.ReadDirectory(&count, entries.data()));
    REQUIRE(count == 3);

    // Item indexes items; the listing renumbers its entries 0 to 2 by position.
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
        // A dot in a folder name gives no extension: maps.old\readme has none.
        CHECK_TEXT(entry.Extension, expected[i].Extension);
        CHECK_EQ(entry.StoredSize, static_cast<uint32_t>(item.Data.size()));
        // Stored entries: both sizes equal the data, Compressed and Extra are 0.
        CHECK_EQ(entry.UnpackedSize, entry.StoredSize);
        CHECK_EQ(entry.Compressed, 0u);
        CHECK_EQ(entry.Extra, 0u);
        zip.CheckExtracts(entry, item.Data);
    }
    CHECK(zip.Ops.CloseArchiveFile());
}

// An archive with no entries opens and lists nothing, yet its directory bounds are still checked.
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
        // Offsets 12 and 16 of the end record hold the directory size and offset: 10 bytes at 1000
        // lie past the file, 0xFFFFFF00 at 0 is too large.
        Put32(&archive.Bytes, archive.EndRecord + 12, sizes[i]);
        Put32(&archive.Bytes, archive.EndRecord + 16, offsets[i]);
        CHECK(!zip.OpenBytes(archive.Bytes, &entries));
        CHECK_TEXT(zip.Ops.GetMessageText(), DataReadFailed);
        CHECK(zip.Ops.CloseArchiveFile());  // a failed directory leaves the file open
    }
}

TEST(DeflatedEntriesAreInflatedAndChecked) {
    // Nine entries, seven of them broken in one way each; only entries 0 and 1 must extract.
    std::vector<uint8_t> plain = Compressible();
    ZipItem good = ZlibItem("data/good.txt", plain, 6);
    ZipItem storedBlocks = DeflatedItem("data/blocks.bin", Pattern(70000, 4));
    ZipItem badCrc = ZlibItem("data/badcrc.txt", plain, 6);
    badCrc.Crc ^= 1;
    ZipItem longer = ZlibItem("data/longer.txt", plain, 6);
    longer.UnpackedSize -= 1;  // the stream makes one byte more
    ZipItem shorter = ZlibItem("data/shorter.txt", plain, 6);
    shorter.UnpackedSize += 1;
    ZipItem truncated = ZlibItem("data/truncated.txt", plain, 6);
    truncated.Data.resize(truncated.Data.size() - 100);
    ZipItem reserved = ZlibItem("data/reserved.txt", plain, 6);
    reserved.Data[0] = 0x07;  // a final block of the reserved type 3
    // More than deflate can make of the stored bytes: refused before allocating.
    ZipItem ratio = ZlibItem("data/ratio.txt", Bytes("abc"));
    ratio.UnpackedSize = static_cast<uint32_t>(ratio.Data.size()) * 1032 + 1;
    // Method 0 whose sizes disagree would overrun the host's block.
    ZipItem storedSizes = StoredItem("data/sizes.txt", Bytes("0123456789"));
    storedSizes.Method = 0;
    // bytes and layout come from the same items; layout only supplies offsets.
    std::vector<uint8_t> bytes = WriteZip({good, storedBlocks, badCrc, longer, shorter, truncated,
                                           reserved, ratio, storedSizes})
                                     .Bytes;
    // The last central record's uncompressed size: 4 instead of 10.
    ZipArchive layout = WriteZip(
        {good, storedBlocks, badCrc, longer, shorter, truncated, reserved, ratio, storedSizes});
    // The last central record starts 46 plus its name length before the end record, having no
    // extra field or comment.
    size_t last = layout.EndRecord - (46 + storedSizes.Name.size());
    // Offset 24 of a central record is the uncompressed size; the local header keeps 10.
    Put32(&bytes, last + 24, 4);

    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(bytes, &entries));
    REQUIRE(entries.size() == 9);
    CHECK_EQ(entries[0].Compressed, 1u);
    CHECK_EQ(entries[0].StoredSize, static_cast<uint32_t>(good.Data.size()));
    CHECK(entries[0].StoredSize < plain.size() / 4);
    CHECK_EQ(entries[0].UnpackedSize, static_cast<uint32_t>(plain.size()));
    CHECK_EQ(entries[8].Compressed, 0u);
    // Each buffer size must give the same results, and no delivered chunk may exceed it.
    for (uint32_t buffer : {1000u, 4096u, 16384u, 1u << 20}) {
        printf("    buffer: %u\n", buffer);
        zip.Ops.SetBufferSize(buffer);
        zip.Guard = 32;
        for (uint32_t chunk : zip.CheckExtracts(entries[0], plain)) CHECK(chunk <= buffer);
        for (uint32_t chunk : zip.CheckExtracts(entries[1], Pattern(70000, 4))) {
            CHECK(chunk <= buffer);
        }
        zip.CheckFails(entries[2], CrcMismatch);
        // Entries 3 to 7: longer, shorter, truncated, reserved and ratio.
        for (size_t i = 3; i < 8; ++i) zip.CheckFails(entries[i], InflateFailed);
        // storedSizes: method 0 with 10 stored bytes but 4 claimed unpacked.
        zip.CheckRefuses(entries[8], BadFile);
    }
    CHECK(zip.Ops.CloseArchiveFile());
}

// Deflate with both sizes equal: inflated when that gives the CRC-32; raw data
// under the wrong method is delivered as it is when it has the CRC-32 itself.
TEST(DeflatedEntriesOfEqualSizes) {
    std::vector<uint8_t> raw = Pattern(5000, 8);
    ZipItem wrongMethod = StoredItem("raw.bin", raw);
    wrongMethod.Method = 8;
    wrongMethod.UnpackedSize = 5000;
    wrongMethod.Crc = ZipCrc32(raw.data(), raw.size());
    ZipItem neither = wrongMethod;
    neither.Name = "neither.bin";
    neither.Crc ^= 1;
    // A real stream as long as its data: a compressible head before a random tail,
    // the head's length searched until the two sizes meet.
    std::vector<uint8_t> tail = Pattern(3000, 9);
    ZipItem equal;
    std::vector<uint8_t> plain;
    // Grows the run of A until level 9 gives a stream exactly as long as its input; the REQUIRE
    // below stops the test if no head under 400 works.
    for (size_t head = 1; head < 400; ++head) {
        plain.assign(head, 'A');
        plain.insert(plain.end(), tail.begin(), tail.end());
        equal = ZlibItem("equal.bin", plain, 9);
        if (equal.Data.size() == plain.size()) break;
    }
    REQUIRE(equal.Data.size() == plain.size());
    ZipItem equalBadCrc = equal;
    equalBadCrc.Name = "equalbad.bin";
    equalBadCrc.Crc ^= 1;

    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(WriteZip({wrongMethod, neither, equal, equalBadCrc}).Bytes, &entries));
    REQUIRE(entries.size() == 4);
    for (uint32_t buffer : {1000u, 16384u}) {
        zip.Ops.SetBufferSize(buffer);
        // Compressed is 1 for a method 8 entry even when both sizes are equal.
        CHECK_EQ(entries[0].Compressed, 1u);
        zip.CheckExtracts(entries[0], raw);
        // Neither a valid stream nor raw bytes with the right CRC-32, so nothing is delivered.
        zip.CheckFails(entries[1], InflateFailed);
        CHECK_EQ(entries[2].StoredSize, entries[2].UnpackedSize);
        zip.CheckExtracts(entries[2], plain);
        zip.CheckFails(entries[3], CrcMismatch);
    }
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(EmptyStreamsAreNotListed) {
    // A stream of no bytes still has data, but its unpacked size is 0, so it is dropped like an
    // empty stored file.
    ZipItem empty = ZlibItem("empty.txt", {});
    REQUIRE(!empty.Data.empty());
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(
        zip.OpenBytes(WriteZip({empty, StoredItem("a.txt", Bytes("a")), empty}).Bytes, &entries));
    REQUIRE(entries.size() == 1);
    CHECK_TEXT(entries[0].Name, "a.txt");
    // a.txt is the second item but gets index 0.
    CHECK_EQ(entries[0].Index, 0u);
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(EncryptedEntriesAndOtherMethodsAreRefused) {
    // The adjacent literals join into one data string, "twelve bytessecret".
    ZipItem encrypted = StoredItem("secret.txt", Bytes("twelve bytes"
                                                       "secret"));
    encrypted.Flags = 1;
    ZipItem encryptedDeflate = ZlibItem("secret2.txt", Compressible());
    // Bit 0 is set together with bit 3; both encrypted entries get the same refusal.
    encryptedDeflate.Flags = 9;
    std::vector<ZipItem> items = {encrypted, encryptedDeflate};
    for (uint16_t method : {9, 12, 14, 99}) {
        ZipItem item = StoredItem("m" + std::to_string(method) + ".bin", Bytes("data"));
        item.Method = method;
        // Unpacked size 100 against 4 stored bytes; each of these lists Compressed 1.
        item.UnpackedSize = 100;
        items.push_back(item);
    }
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(zip.OpenBytes(WriteZip(items).Bytes, &entries));
    REQUIRE(entries.size() == 6);
    // The encrypted stored entry lists Compressed 0 but is still refused.
    CHECK_EQ(entries[0].Compressed, 0u);
    zip.CheckRefuses(entries[0], Encrypted);
    zip.CheckRefuses(entries[1], Encrypted);
    const char* messages[] = {
        "Метод сжатия 9 не поддерживается.", "Метод сжатия 12 не поддерживается.",
        "Метод сжатия 14 не поддерживается.", "Метод сжатия 99 не поддерживается."};
    for (size_t i = 0; i < 4; ++i) {
        CHECK_EQ(entries[2 + i].Compressed, 1u);
        // Each refusal names its method number.
        zip.CheckRefuses(entries[2 + i], messages[i]);
    }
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
    // The listing takes the central name; the longer local name only moves where the data starts.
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
    // A fresh session's buffer gives 16384-byte chunks: 16384 + 16384 + 7232 = 40000.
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
    // Bytes 28 and 29 of long.txt's local header are its extra length, set to 65535, past the
    // file's end.
    archive.Bytes[archive.LocalOffsets[2] + 28] = 0xFF;
    archive.Bytes[archive.LocalOffsets[2] + 29] = 0xFF;
    Zip zip;
    REQUIRE(zip.Ready);
    std::vector<FileEntry> entries;
    // Listing reads only the central directory, so it succeeds; only the two broken entries fail
    // to extract.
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
    // The end record counts 3 records where the directory holds 2.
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
        // Either overrun is reported as MemoryError and no directory is kept.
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
    // Cut to 259 characters, all n, so .txt is lost and the extension is empty; the next record is
    // still found after the full name.
    const std::string kept(259, 'n');
    CHECK_TEXT(entries[0].Name, kept.c_str());
    CHECK_TEXT(entries[0].Extension, "");
    zip.CheckExtracts(entries[0], Bytes("long"));
    CHECK_TEXT(entries[1].Name, "next.txt");
    zip.CheckExtracts(entries[1], Bytes("next"));
    CHECK(zip.Ops.CloseArchiveFile());
}

TEST(Utf8NamesBecomeWindows1251) {
    // With the UTF-8 flag the name becomes Windows-1251; without it the bytes stay as they are,
    // and a name with no Windows-1251 form stays UTF-8 with its extension still found.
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
    // 70000 entries, more than a 16-bit count holds, each with one byte of data, i mod 256.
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
    // The last entry shows the whole directory was walked.
    CHECK_TEXT(entries[n - 1].Name, "f\\69999.txt");
    zip.CheckExtracts(entries[n - 1], items[n - 1].Data);
    CHECK(zip.Ops.CloseArchiveFile());
}

// Archives made when the tests run by the zip tool and Python's zipfile
// (data/make-data.sh), every entry compared with what unzip extracted.
TEST(ThirdPartyArchives) {
    // Each archive comes with a .count file holding its entry count in decimal.
    const char* archives[] = {"zip-stored",      "zip-deflated",    "zip-comment", "python-stored",
                              "python-deflated", "python-streamed", "python-equal"};
    const std::string data = ProgramFolder() + "zipdata" + Separator;
    Zip zip;
    REQUIRE(zip.Ready);
    for (const char* name : archives) {
        printf("    archive: %s\n", name);
        std::vector<FileEntry> entries;
        REQUIRE(zip.Open(data + name + ".zip", &entries));
        std::vector<uint8_t> count = ReadBytes(data + name + ".count");
        CHECK_EQ(entries.size(),
                 static_cast<size_t>(atoi(std::string(count.begin(), count.end()).c_str())));
        uint32_t compressed = 0;
        for (const FileEntry& entry : entries) {
            std::vector<uint8_t> expected;
            std::string reference = ReferencePath(data + name, entry.Name);
            // A missing reference is recorded as a failure and the entry skipped, so the rest
            // still run.
            if (!ReadBytes(reference, &expected)) {
                check::Fail(__FILE__, __LINE__, "no reference " + check::Show(reference));
                continue;
            }
            compressed += entry.Compressed;
            // Three buffer sizes per entry; no chunk may exceed the size set.
            for (uint32_t buffer : {4096u, 16384u, 1u << 20}) {
                zip.Ops.SetBufferSize(buffer);
                for (uint32_t chunk : zip.CheckExtracts(entry, expected)) CHECK(chunk <= buffer);
            }
        }
        // Tools deflate what shrinks: text/words.txt at least.
        if (strstr(name, "stored")) {
            CHECK_EQ(compressed, 0u);
        } else {
            CHECK(compressed > 0);
        }
        CHECK(zip.Ops.CloseArchiveFile());
    }

    struct Refused {
        const char* Archive;
        const char* Message;
    } refused[] = {{"zip-encrypted", Encrypted},
                   {"zip-bzip2", "Метод сжатия 12 не поддерживается."}};
    for (const Refused& r : refused) {
        printf("    archive: %s\n", r.Archive);
        std::vector<FileEntry> entries;
        REQUIRE(zip.Open(data + r.Archive + ".zip", &entries));
        // Each refused archive holds two entries, both refused with the same message.
        CHECK_EQ(entries.size(), 2u);
        for (const FileEntry& entry : entries) zip.CheckRefuses(entry, r.Message);
        CHECK(zip.Ops.CloseArchiveFile());
    }
}
