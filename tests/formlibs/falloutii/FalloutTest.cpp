// The Fallout II FormLib through its exports: trailer and tree checks, the listing
// without empty entries, stored extraction and zlib streams inflated.
#include <stdio.h>

#include "FalloutWriter.h"
#include "formlibs/frame/Bytes.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_DAT_FalloutII";

Scratch scratch("falloutii");

// Text with near and far repeats, longer than the 32 KiB window.
std::vector<uint8_t> Compressible() {
    // The result is six rounds of the 15000-byte block followed by 30 lines of 29 bytes, so 6 ×
    // 15870 = 95220 bytes in all.
    std::vector<uint8_t> data;
    std::vector<uint8_t> block = Pattern(15000, 4);
    for (int i = 0; i < 6; ++i) {
        data.insert(data.end(), block.begin(), block.end());
        for (int k = 0; k < 30; ++k) {
            std::string line = "{" + std::to_string(100 + k) + "}{}{War never changes.}\r\n";
            data.insert(data.end(), line.begin(), line.end());
        }
    }
    return data;
}

// The items mix both separators, and item 2 is flagged compressed with Unpacked 90 while holding
// 40 non-zlib bytes. Item 3 has a dot in a folder name and no extension. The data lies at offsets
// 0, 300, 314 and 354.
std::vector<FalloutItem> SampleItems() {
    std::vector<FalloutItem> items(4);
    items[0] = {"art\\critters\\hapowra.frm", Pattern(300, 1), 0, -1};
    items[1] = {"text/english/game/misc.msg", Bytes("{100}{}{Hello}"), 0, -1};
    items[2] = {"sound\\sfx\\boom.acm", Pattern(40, 2), 1, 90};
    items[3] = {"maps/a.b/readme", Bytes("r"), 0, -1};
    return items;
}

// Where record i of a written archive starts: its name length field.
size_t RecordAt(const std::vector<uint8_t>& bytes, uint32_t index) {
    // The last 8 bytes hold the tree size Z and the file size.
    size_t f = bytes.size();
    // The tree starts at F - 8 - Z, and the + 4 steps over its entry count. For SampleItems the
    // tree starts at 355, so record 0 is at 359.
    size_t p = f - 8 - Le32(&bytes[f - 8]) + 4;
    // Each record is the 4-byte name length, the name, then 13 bytes: the type, the unpacked size,
    // the stored size and the offset.
    for (uint32_t i = 0; i < index; ++i) p += 4 + Le32(&bytes[p]) + 13;
    return p;
}

}  // namespace

static void CheckBrokenStreams(const std::vector<uint8_t>& text);

TEST(InfoAndAbout) {
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    CHECK_EQ(dat.Info.Version, 1u);
    CHECK_EQ(dat.Info.HasHeader, 1);
    CHECK_EQ(dat.Info.GameCount, 1u);
    CHECK_TEXT(dat.Info.ShortName, "DAT FalloutII");
    CHECK_TEXT(dat.Info.Filter, "DAT Archive(.dat)+*.dat+");
    CHECK_TEXT(dat.Info.Games, "Fallout II");
    CHECK_TEXT(dat.Ops.GetAboutText(),
               "Извлекаются и несжатые, и сжатые (zlib) файлы.\r\n"
               "Автор: команда Tezarium.");
}

// Before GetInfo every reader export fails with OutOfOrder and leaves count untouched.
TEST(ReaderOperationsKeepTheCallOrder) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    uint32_t count = 3;
    FileEntry entry = {};
    entry.StoredSize = entry.UnpackedSize = 1;
    uint8_t memory[1];
    CHECK(!lib.Ops.ReadHeader(&count));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK_EQ(count, 3u);
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);

    // Even after GetInfo and opening, ReadDirectory before ReadHeader is still out of order.
    FormInfo info;
    lib.Ops.GetInfo(&info);
    std::string path = scratch.Write("order.dat", WriteFallout(SampleItems()));
    REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(DirectoryFieldsFromRecords) {
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    std::vector<FalloutItem> items = SampleItems();
    std::vector<FileEntry> entries;
    // The entries keep record order, use backslashes in place of forward slashes, and take their
    // extensions only from the last path part.
    REQUIRE(dat.Open(scratch.Write("sample.dat", WriteFallout(items)), &entries));
    REQUIRE(entries.size() == 4);
    struct Expected {
        const char* Name;
        const char* Extension;
        uint32_t Offset, Stored, Unpacked, Compressed;
    } expected[] = {
        {"art\\critters\\hapowra.frm", "frm", 0, 300, 300, 0},
        {"text\\english\\game\\misc.msg", "msg", 300, 14, 14, 0},
        {"sound\\sfx\\boom.acm", "acm", 314, 40, 90, 1},
        {"maps\\a.b\\readme", "", 354, 1, 1, 0},
    };
    for (uint32_t i = 0; i < 4; ++i) {
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, expected[i].Offset);
        CHECK_EQ(entries[i].StoredSize, expected[i].Stored);
        CHECK_EQ(entries[i].UnpackedSize, expected[i].Unpacked);
        CHECK_EQ(entries[i].Compressed, expected[i].Compressed);
        CHECK_EQ(entries[i].Extra, 0u);
    }
    // Reading the directory again gives the same entries.
    uint32_t count = 4;
    std::vector<FileEntry> again(4);
    CHECK(dat.Ops.ReadDirectory(&count, again.data()));
    CHECK_EQ(count, 4u);
    CHECK_TEXT(again[3].Name, "maps\\a.b\\readme");
    CHECK_EQ(again[3].Offset, 354u);
    CHECK(dat.Ops.CloseArchiveFile());
}

TEST(EntriesOfSizeZeroAreLeftOut) {
    std::vector<FalloutItem> items(5);
    for (int i = 0; i < 5; ++i) {
        items[i].Path = "f" + std::to_string(i) + ".txt";
        items[i].Data = Pattern(10 + i, i);
    }
    // Items 0 and 2 get an unpacked size of 0 and must vanish from the listing.
    items[0].Unpacked = 0;
    items[2].Unpacked = 0;
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    std::string path = scratch.Write("zeros.dat", WriteFallout(items));
    REQUIRE(dat.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    REQUIRE(dat.Ops.ReadHeader(&count));
    CHECK_EQ(count, 5u);
    std::vector<FileEntry> entries(5);
    // Slots 3 and 4 get a sentinel, so a write past the three kept entries would show.
    entries[3].Index = entries[4].Index = 0xABCD;
    REQUIRE(dat.Ops.ReadDirectory(&count, entries.data()));
    // The header counts all 5 records, while the directory returns only the 3 kept ones, with
    // Index renumbered from 0.
    CHECK_EQ(count, 3u);
    const char* names[] = {"f1.txt", "f3.txt", "f4.txt"};
    for (uint32_t k = 0; k < 3; ++k) {
        CHECK_EQ(entries[k].Index, k);
        CHECK_TEXT(entries[k].Name, names[k]);
    }
    // Nothing is written past the entries kept.
    CHECK_EQ(entries[3].Index, 0xABCDu);
    CHECK_EQ(entries[4].Index, 0xABCDu);
    std::vector<uint8_t> data;
    // entries[2] is f4.txt, the 14 bytes of Pattern(14, 4).
    CHECK(dat.ToMemory(entries[2], &data));
    CHECK(data == Pattern(14, 4));
    CHECK(dat.Ops.CloseArchiveFile());

    // One record, and that of size 0: nothing is listed.
    REQUIRE(dat.Open(scratch.Write("none.dat", WriteFallout({{"gone.txt", Bytes("x"), 0, 0}})),
                     &entries));
    CHECK(entries.empty());
    CHECK(dat.Ops.CloseArchiveFile());
}

// ReadHeader leaves the archive open on each of its failures.
TEST(HeaderFailures) {
    std::vector<uint8_t> good = WriteFallout(SampleItems());
    const uint32_t f = static_cast<uint32_t>(good.size());
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> bytes = good;
    // The file size field is one less than the real size.
    Put32(&bytes, f - 4, f - 1);
    cases.push_back({"sizeminus1.dat", bytes, BadFile});
    bytes = good;
    Put32(&bytes, f - 8, f - 8);  // Z + 8 = F
    cases.push_back({"treetoobig.dat", bytes, BadFile});
    bytes = good;
    // 0xFFFFFFFA + 8 is 0x100000002, which wraps to 2 in 32 bits; the reader must not take it as a
    // small tree.
    Put32(&bytes, f - 8, 0xFFFFFFFA);  // Z + 8 wraps to 2
    cases.push_back({"treewraps.dat", bytes, BadFile});
    bytes = good;
    Put32(&bytes, f - 8, 3);  // no room for the entry count
    cases.push_back({"treetiny.dat", bytes, BadFile});
    // A tree of the count alone holds no record.
    ByteWriter oneRecord;
    // The file is 13 bytes: one pad byte, count 1, Z = 4 and F = 13. The tree starts at 13 - 8 - 4
    // = 1 and ends right after the count.
    oneRecord.U8(0).U32(1).U32(4).U32(13);
    cases.push_back({"countnofit.dat", oneRecord.Bytes, BadFile});
    ByteWriter hugeCount;
    // 100 + 4 + 60 + 4 + 4 = 172 bytes, with the tree at 172 - 8 - 64 = 100. Its 60 bytes after
    // the count cannot hold 0xFFFFFFFF records of at least 17 bytes each.
    hugeCount.Zeros(100).U32(0xFFFFFFFF).Zeros(60).U32(64).U32(172);
    cases.push_back({"hugecount.dat", hugeCount.Bytes, BadFile});
    // Files shorter than the 8-byte trailer fail as a read, not as a bad file, and that includes
    // the empty file.
    cases.push_back({"three.dat", {3, 0, 0}, DataReadFailed});
    cases.push_back({"four.dat", {4, 0, 0, 0}, DataReadFailed});
    cases.push_back({"zero.dat", {}, DataReadFailed});

    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    for (const Case& c : cases) {
        std::string path = scratch.Write(c.File, c.Bytes);
        dat.CheckHeaderFails(path, c.Message);
        CHECK(dat.Ops.CloseArchiveFile());
    }
}

TEST(RecordsOutsideTheTreeOrWithLongNames) {
    std::vector<FalloutItem> items = SampleItems();
    items[1].Path = std::string(259, 'p');
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    std::vector<FileEntry> entries;
    // A 259-character name is taken whole.
    REQUIRE(dat.Open(scratch.Write("long259.dat", WriteFallout(items)), &entries));
    CHECK_EQ(std::string(entries[1].Name), std::string(259, 'p'));
    CHECK(dat.Ops.CloseArchiveFile());

    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases;
    items[1].Path = std::string(260, 'p');
    // One more character, 260, fails the directory with MemoryError.
    cases.push_back({"long260.dat", WriteFallout(items)});
    items[1].Path = "short";
    // The count of 5 overrides the header while only four records are written, so the fifth would
    // be read past the tree.
    cases.push_back({"onemore.dat", WriteFallout(items, 5)});
    std::vector<uint8_t> bytes = WriteFallout(items);
    Put32(&bytes, RecordAt(bytes, 3), 250);  // the last name runs past the tree
    cases.push_back({"namepast.dat", bytes});
    for (const Case& c : cases) {
        dat.CheckDirectoryFails(scratch.Write(c.File, c.Bytes), MemoryError);
        CHECK(dat.Ops.CloseArchiveFile());
    }
}

TEST(StoredEntriesAreExtractedInChunks) {
    std::vector<uint8_t> big = Pattern(10000, 7);
    std::vector<FalloutItem> items = SampleItems();
    items.push_back({"data/big.bin", big, 0, -1});
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(dat.Open(scratch.Write("chunks.dat", WriteFallout(items)), &entries));
    std::vector<uint8_t> data;
    // Extraction works with the default buffer, before any SetBufferSize.
    CHECK(dat.ToMemory(entries[4], &data));
    CHECK(data == big);
    dat.Ops.SetBufferSize(4096);
    bool ok = false;
    // 10000 bytes in 4096-byte buffers give 4096, 4096 and 10000 - 8192 = 1808.
    CHECK_EQ(dat.ToChunks(entries[4], &data, &ok), (std::vector<uint32_t>{4096, 4096, 1808}));
    CHECK(ok);
    CHECK(data == big);
    // After the chunked read, another entry still extracts whole.
    CHECK(dat.ToMemory(entries[1], &data));
    CHECK(data == Bytes("{100}{}{Hello}"));
    CHECK(dat.Ops.CloseArchiveFile());
}

TEST(ZlibStreamsAreInflatedInBothModes) {
    std::vector<uint8_t> text = Compressible();
    std::vector<FalloutItem> items = {
        FalloutCompressed("text\\level1.msg", text, 1),
        FalloutCompressed("text\\level9.msg", text, 9),
        FalloutCompressed("text\\stored.msg", text, 0),  // stored blocks inside the stream
        FalloutCompressed("tiny.txt", Bytes("x"), 9),
        {"plain.txt", Bytes("plain"), 0, -1},
    };
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    dat.Guard = 32;
    std::vector<FileEntry> entries;
    REQUIRE(dat.Open(scratch.Write("zlib.dat", WriteFallout(items)), &entries));
    REQUIRE(entries.size() == items.size());
    // The level-1 stream is under a quarter of the 95220 bytes, and level 9 is smaller still.
    CHECK(entries[0].StoredSize < text.size() / 4);
    CHECK(entries[1].StoredSize < entries[0].StoredSize);
    // For each buffer size, every chunk handed over must fit that buffer.
    for (uint32_t buffer : {1000u, 4096u, 16384u, 1u << 20}) {
        printf("    buffer: %u\n", buffer);
        dat.Ops.SetBufferSize(buffer);
        for (size_t i = 0; i < items.size(); ++i) {
            // Compressed is 1 for any nonzero Type and 0 for type 0.
            CHECK_EQ(entries[i].Compressed, items[i].Type != 0 ? 1u : 0u);
            // Items 0 to 2 hold the long text, item 3 "x" and item 4 "plain".
            std::vector<uint8_t> expected = i < 3 ? text : i == 3 ? Bytes("x") : Bytes("plain");
            std::vector<uint32_t> chunks = dat.CheckExtracts(entries[i], expected);
            for (uint32_t chunk : chunks) CHECK(chunk <= buffer);
        }
    }
    CHECK(dat.Ops.CloseArchiveFile());
}

// Streams that fit one read of the reader and streams that do not (more than
// 32 KiB stored) take different paths through it; both fail alike.
TEST(BrokenStreamsFailOnlyTheirEntry) {
    std::vector<uint8_t> large = Pattern(120000, 3);
    // The pattern's stream exceeds 32768 bytes and the Compressible stream does not, so each of
    // the reader's two paths is exercised.
    REQUIRE(ZlibStream(large).size() > 32768);
    REQUIRE(ZlibStream(Compressible()).size() < 32768);
    for (const std::vector<uint8_t>& text : {Compressible(), large}) {
        CheckBrokenStreams(text);
    }
}

static void CheckBrokenStreams(const std::vector<uint8_t>& text) {
    std::vector<uint8_t> stream = ZlibStream(text, 9);
    int64_t size = static_cast<int64_t>(text.size());
    // Dropping the last 200 bytes cuts the deflate data as well as the Adler-32.
    std::vector<uint8_t> truncated(stream.begin(), stream.end() - 200);
    // Only the 4-byte Adler-32 trailer is removed.
    std::vector<uint8_t> noAdler(stream.begin(), stream.end() - 4);
    std::vector<uint8_t> badAdler = stream;
    // Flipping the low bit of the last Adler-32 byte breaks the checksum alone.
    badAdler.back() ^= 1;
    std::vector<uint8_t> reserved = stream;
    // Byte 2 is the first deflate byte after the 2-byte zlib header. 0x07 sets BFINAL (bit 0) and
    // BTYPE bits 1–2 to 11.
    reserved[2] = 0x07;  // a final block of the reserved type 3
    std::vector<uint8_t> small = ZlibStream(Bytes("abc"));
    std::vector<FalloutItem> items = {
        {"truncated.msg", truncated, 1, size},
        {"noadler.msg", noAdler, 1, size},
        {"badadler.msg", badAdler, 1, size},
        {"reserved.msg", reserved, 1, size},
        {"longer.msg", stream, 1, size - 1},   // the stream holds one byte more
        {"shorter.msg", stream, 1, size + 1},  // and one byte less
        // More than deflate can make of the stored bytes: refused before allocating.
        {"ratio.msg", small, 1, static_cast<int64_t>(small.size()) * 1032 + 1},
        {"notzlib.msg", Pattern(40, 2), 1, 90},  // no zlib header, sizes differ
        {"good.msg", stream, 1, size},
    };
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(dat.Open(scratch.Write("broken.dat", WriteFallout(items)), &entries));
    REQUIRE(entries.size() == items.size());
    for (uint32_t buffer : {4096u, 1u << 20}) {
        dat.Ops.SetBufferSize(buffer);
        // Every item except the last, good.msg, must fail with InflateFailed in both buffer modes.
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            printf("    %s, buffer %u\n", items[i].Path.c_str(), buffer);
            dat.CheckFails(entries[i], InflateFailed);
        }
        // After all those failures the good entry still extracts whole, so a failed stream spoils
        // only its own entry.
        dat.CheckExtracts(entries.back(), text);
    }
    CHECK(dat.Ops.CloseArchiveFile());
}

// Archives carry the compressed flag on stored data: without a zlib header and with
// equal sizes the bytes are delivered as stored.
TEST(FlaggedStoredDataIsDeliveredAsStored) {
    std::vector<uint8_t> big = Pattern(40000, 6);
    // The picture starts with "BM", so the data begins with the signature of a bitmap and not of a
    // zlib stream.
    big[0] = 'B';
    big[1] = 'M';
    std::vector<FalloutItem> items = {
        {"art\\splash.bmp", big, 1, -1},
        {"one.txt", Bytes("1"), 3, -1},
        {"readme.txt", Bytes("not a zlib stream"), 1, -1},
    };
    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(dat.Open(scratch.Write("flagged.dat", WriteFallout(items)), &entries));
    REQUIRE(entries.size() == 3);
    for (size_t i = 0; i < items.size(); ++i) {
        // The flag reads 1 even for type 3, and each entry still yields its bytes unchanged.
        CHECK_EQ(entries[i].Compressed, 1u);
        dat.CheckExtracts(entries[i], items[i].Data);
    }
    CHECK(dat.Ops.CloseArchiveFile());
}

// The host's buffer holds UnpackedSize bytes: a stored record whose two sizes differ
// delivers exactly those, or fails when it stores fewer.
TEST(StoredSizesThatDisagreeOrLeaveTheFile) {
    std::vector<FalloutItem> items(4);
    // Item 0 stores 50 bytes but declares 20, so only the first 20 are delivered. Item 1 stores 20
    // but declares 50, so it fails.
    items[0] = {"more.bin", Pattern(50, 1), 0, 20};
    items[1] = {"less.bin", Pattern(20, 2), 0, 50};
    items[2] = {"past.bin", Pattern(10, 3), 0, -1};
    items[3] = {"ok.bin", Pattern(10, 4), 0, -1};
    std::vector<uint8_t> bytes = WriteFallout(items);
    // Record 2's offset moved to the last 5 bytes of the file: 10 bytes run past it.
    Put32(&bytes, RecordAt(bytes, 2) + 4 + 8 + 9, static_cast<uint32_t>(bytes.size() - 5));

    FormLibSession dat(Plugin);
    REQUIRE(dat.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(dat.Open(scratch.Write("sizes.dat", bytes), &entries));
    std::vector<uint8_t> data;
    std::vector<uint8_t> first20(items[0].Data.begin(), items[0].Data.begin() + 20);
    dat.CheckExtracts(entries[0], first20);
    // Entries 1 and 2 fail alike in whole and chunked mode: no chunk is delivered and ok turns
    // false.
    for (int i : {1, 2}) {
        CHECK(!dat.ToMemory(entries[i], &data));
        CHECK_TEXT(dat.Ops.GetMessageText(), DataReadFailed);
        bool ok = true;
        CHECK(dat.ToChunks(entries[i], &data, &ok).empty());
        CHECK(!ok);
    }
    // A good entry after those failures still extracts.
    CHECK(dat.ToMemory(entries[3], &data));
    CHECK(data == items[3].Data);
    CHECK(dat.Ops.CloseArchiveFile());
}
