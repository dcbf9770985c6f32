// The Giants FormLib through its exports: header and directory checks, the listing
// without empty entries, stored entries and the LZSS decoder.
#include <string.h>

#include "GzpWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_GZP_Giants";

Scratch scratch("giants");

// The plug-in, with 64 guard bytes after each memory block that must stay as they were.
struct Gzp : FormLibSession {
    Gzp() : FormLibSession(Plugin) { Guard = 64; }

    // Both modes deliver expected; the file mode in one write.
    void CheckDelivers(const FileEntry& entry, const std::vector<uint8_t>& expected) {
        std::vector<uint32_t> chunks = CheckExtracts(entry, expected);
        if (entry.Compressed && !expected.empty()) {
            CHECK_EQ(chunks, std::vector<uint32_t>{static_cast<uint32_t>(expected.size())});
        }
    }

    // Nothing is written in either mode. The memory buffer is at most 1 MiB, so a
    // declared size of gigabytes is never allocated here; the plug-in must not write.
    void CheckRefusesUnwritten(const FileEntry& entry, const char* message) {
        size_t size = entry.UnpackedSize < (1u << 20) ? entry.UnpackedSize : (1u << 20);
        std::vector<uint8_t> data(size + Guard, 0xEE);
        CHECK(!Ops.ExtractEntry(&entry, nullptr, data.data()));
        CHECK_TEXT(Ops.GetMessageText(), message);
        CHECK(data == std::vector<uint8_t>(size + Guard, 0xEE));
        bool ok = true;
        CHECK(ToChunks(entry, &data, &ok).empty());
        CHECK(!ok);
        CHECK_TEXT(Ops.GetMessageText(), message);
    }
};

std::vector<uint8_t> Text(size_t size) {
    const char* words[] = {"kabuto ", "meccaryn ", "sea reaper ", "smartie ", "island ",
                           "the ",    "of ",       "and ",        "\r\n"};
    std::vector<uint8_t> text;
    std::vector<uint8_t> picks = Pattern(size, 5);
    for (size_t i = 0; text.size() < size; ++i) {
        const char* word = words[picks[i % size] % 9];
        text.insert(text.end(), word, word + strlen(word));
    }
    text.resize(size);
    return text;
}

std::vector<uint8_t> Stream(std::initializer_list<uint8_t> bytes) {
    return bytes;
}

}  // namespace

TEST(InfoAndAbout) {
    Gzp gzp;
    REQUIRE(gzp.Ready);
    CHECK_EQ(gzp.Info.Version, 1u);
    CHECK_EQ(gzp.Info.HasHeader, 1);
    CHECK_EQ(gzp.Info.GameCount, 1u);
    CHECK_TEXT(gzp.Info.ShortName, "GZP Giants");
    CHECK_TEXT(gzp.Info.Filter, "GZP Archive(.gzp)+*.gzp+");
    CHECK_TEXT(gzp.Info.Games, "Giants: Citizen Kabuto");
    CHECK_TEXT(gzp.Ops.GetAboutText(), "Автор: команда Tezarium.");
}

TEST(ReaderOperationsKeepTheCallOrder) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    uint32_t count = 3;
    FileEntry entry = {};
    entry.Compressed = 1;
    entry.StoredSize = entry.UnpackedSize = 1;
    uint8_t memory[1];
    CHECK(!lib.Ops.ReadHeader(&count));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);

    FormInfo info;
    lib.Ops.GetInfo(&info);
    std::string path = scratch.Write("order.gzp", WriteGzp({GzpStored("a.txt", Bytes("a"))}));
    REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(DirectoryFieldsFromRecords) {
    std::vector<GzpItem> items = {
        GzpStored("data/sound/boom.wav", Pattern(100, 1)),
        {"text\\levels.txt", 0, Pattern(30, 2), 70},
        {"maps/a.b/readme", 1, Pattern(5, 3), 9},
        {"x.bin", 3, Pattern(5, 4), 9},
        {"cut-name.dat", 255, Pattern(5, 5), 9},
    };
    std::vector<uint8_t> bytes = WriteGzp(items);
    bytes[GzpRecordAt(bytes, 4) + 17] = 8;  // n = 8: the name ends after "cut-name"
    Gzp gzp;
    REQUIRE(gzp.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(gzp.Open(scratch.Write("fields.gzp", bytes), &entries));
    REQUIRE(entries.size() == 5);
    struct Expected {
        const char* Name;
        const char* Extension;
        uint32_t Block, Stored, Unpacked, Compressed;
    } expected[] = {
        {"data\\sound\\boom.wav", "wav", 8, 100, 100, 0},
        {"text\\levels.txt", "txt", 124, 30, 70, 1},
        {"maps\\a.b\\readme", "", 170, 5, 9, 1},
        {"x.bin", "bin", 191, 5, 9, 1},
        {"cut-name", "", 212, 5, 9, 1},
    };
    for (uint32_t i = 0; i < 5; ++i) {
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, expected[i].Block + 16);
        CHECK_EQ(entries[i].StoredSize, expected[i].Stored);
        CHECK_EQ(entries[i].UnpackedSize, expected[i].Unpacked);
        CHECK_EQ(entries[i].Compressed, expected[i].Compressed);
        CHECK_EQ(entries[i].Extra, 0u);
    }
    // Stored size field 116: 100 bytes delivered unchanged, in chunks of the buffer size.
    gzp.CheckDelivers(entries[0], items[0].Stored);
    gzp.Ops.SetBufferSize(64);
    std::vector<uint8_t> data;
    bool ok = false;
    CHECK_EQ(gzp.ToChunks(entries[0], &data, &ok), (std::vector<uint32_t>{64, 36}));
    CHECK(gzp.Ops.CloseArchiveFile());
}

TEST(EntriesOfSizeZeroAreLeftOut) {
    std::vector<GzpItem> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(GzpPacked("f" + std::to_string(i) + ".txt", Text(50 + i)));
    }
    items[0].UnpackedSize = 0;
    items[3].UnpackedSize = 0;
    Gzp gzp;
    REQUIRE(gzp.Ready);
    std::string path = scratch.Write("zeros.gzp", WriteGzp(items));
    REQUIRE(gzp.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    REQUIRE(gzp.Ops.ReadHeader(&count));
    CHECK_EQ(count, 5u);
    std::vector<FileEntry> entries(5);
    entries[3].Index = entries[4].Index = 0xABCD;
    REQUIRE(gzp.Ops.ReadDirectory(&count, entries.data()));
    CHECK_EQ(count, 3u);
    const char* names[] = {"f1.txt", "f2.txt", "f4.txt"};
    for (uint32_t k = 0; k < 3; ++k) {
        CHECK_EQ(entries[k].Index, k);
        CHECK_TEXT(entries[k].Name, names[k]);
    }
    CHECK_EQ(entries[3].Index, 0xABCDu);
    CHECK_EQ(entries[4].Index, 0xABCDu);
    gzp.CheckDelivers(entries[2], Text(54));
    CHECK(gzp.Ops.CloseArchiveFile());
}

// ReadHeader closes the archive on each of its failures.
TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> good = WriteGzp({GzpStored("a.txt", Bytes("abc"))});
    const uint32_t f = static_cast<uint32_t>(good.size());
    std::vector<uint8_t> badSignature = good;
    badSignature[3] = 0x67;
    std::vector<uint8_t> dPast = good;
    Put32(&dPast, 4, f - 7);
    std::vector<uint8_t> dWraps = good;
    Put32(&dWraps, 4, 0xFFFFFFFC);
    std::vector<uint8_t> tooMany = good;
    Put32(&tooMany, GzpDirectoryOffset(good) + 4, 2);  // one record's bytes hold one
    std::vector<uint8_t> huge = good;
    Put32(&huge, GzpDirectoryOffset(good) + 4, 0xFFFFFFFF);
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"seven.gzp", Stream({1, 0xF1, 8, 0x66, 0, 0, 0}), HeaderReadFailed},
        {"badsig.gzp", badSignature, BadHeader},
        {"dpast.gzp", dPast, BadFile},
        {"dwraps.gzp", dWraps, BadFile},
        {"toomany.gzp", tooMany, BadFile},
        {"huge.gzp", huge, BadFile},
    };
    Gzp gzp;
    REQUIRE(gzp.Ready);
    for (const Case& c : cases) {
        gzp.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
    }
    // D + 8 = F: an empty directory.
    ByteWriter empty;
    empty.U32(0x6608F101).U32(8).U32(0).U32(0);
    std::vector<FileEntry> entries;
    REQUIRE(gzp.Open(scratch.Write("empty.gzp", empty.Bytes), &entries));
    CHECK(entries.empty());
    CHECK(gzp.Ops.CloseArchiveFile());
}

TEST(RecordsPastTheDirectory) {
    std::vector<GzpItem> items = {GzpStored(std::string(100, 'a'), Bytes("a")),
                                  GzpStored("b.txt", Bytes("b"))};
    std::vector<uint8_t> oneMore = WriteGzp(items);
    Put32(&oneMore, GzpDirectoryOffset(oneMore) + 4, 3);
    std::vector<uint8_t> namePast = WriteGzp(items);
    namePast[GzpRecordAt(namePast, 1) + 17] = 7;  // "b.txt" and its NUL are 6 bytes
    Gzp gzp;
    REQUIRE(gzp.Ready);
    for (const std::vector<uint8_t>& bytes : {oneMore, namePast}) {
        gzp.CheckDirectoryFails(scratch.Write("past.gzp", bytes), MemoryError);
        CHECK(gzp.Ops.CloseArchiveFile());  // the archive stays open
    }
}

// Hand-made streams: the matches read the window where literals went, the window
// starts as spaces, bytes past the stream read as zero and output the stream does
// not reach is zero.
TEST(DecodesHandMadeStreams) {
    struct Case {
        std::vector<uint8_t> Stream;
        std::vector<uint8_t> Expected;
    } cases[] = {
        // Two literals, then P = 0xFEE of length 3 reading them back.
        {Stream({0x03, 'A', 'B', 0xEE, 0xF0}), Bytes("ABABA")},
        // P = 0, length 3, from the initial window.
        {Stream({0xFE, 0x00, 0x00, 'x'}), Bytes("   x")},
        // One flag byte of matches; their bytes lie past the stream: 24 spaces, then
        // the stream is over and 6 zero bytes follow.
        {Stream({0x00}),
         [] {
             std::vector<uint8_t> v(24, ' ');
             v.resize(30, 0);
             return v;
         }()},
        // Literals past the end of the stream are zero; so is what follows.
        {Stream({0xFF, 'a', 'b', 'c'}), Stream({'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0})},
        // An overlapping match: one literal copied on 18 times, cut at the size.
        {Stream({0x01, 'z', 0xEE, 0xFF}), std::vector<uint8_t>(12, 'z')},
        // A group goes on past the size; only the size is delivered.
        {Stream({0xFF, '1', '2', '3', '4', '5', '6', '7', '8'}), Bytes("1234")},
    };
    std::vector<GzpItem> items;
    for (const Case& c : cases) {
        items.push_back({"s" + std::to_string(items.size()) + ".bin", 1, c.Stream,
                         static_cast<uint32_t>(c.Expected.size())});
    }
    Gzp gzp;
    REQUIRE(gzp.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(gzp.Open(scratch.Write("hand.gzp", WriteGzp(items)), &entries));
    REQUIRE(entries.size() == items.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        CHECK_EQ(LzssDecodeReference(cases[i].Stream, entries[i].UnpackedSize), cases[i].Expected);
        gzp.CheckDelivers(entries[i], cases[i].Expected);
    }
    CHECK(gzp.Ops.CloseArchiveFile());
}

// Encoded data round trip: matches, overlapping runs, distant matches up to 4096 bytes
// back and the ring position wrapping many times.
TEST(EncodedEntriesRoundTrip) {
    std::vector<uint8_t> distant = Pattern(4096, 8);
    const std::vector<uint8_t> once = distant;
    distant.insert(distant.end(), once.begin(), once.end());  // again 4096 bytes later
    std::vector<uint8_t> runs(3000, 'a');
    runs.insert(runs.end(), 500, 'b');
    std::vector<uint8_t> mixed = Text(30000);
    std::vector<uint8_t> noise = Pattern(5000, 9);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const std::vector<uint8_t> head(mixed.begin(), mixed.begin() + 7000);
    mixed.insert(mixed.end(), head.begin(), head.end());
    std::vector<std::vector<uint8_t>> datas = {distant, runs, mixed, Text(1), Text(17), Text(145)};

    std::vector<GzpItem> items;
    for (const std::vector<uint8_t>& data : datas) {
        items.push_back(GzpPacked("e" + std::to_string(items.size()), data));
    }
    // The encoder does use 4096-byte matches: the copy of "distant" is nearly all matches.
    CHECK(items[0].Stored.size() < 4096 + 4096 / 8 + 4096 / 8);
    Gzp gzp;
    REQUIRE(gzp.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(gzp.Open(scratch.Write("roundtrip.gzp", WriteGzp(items)), &entries));
    for (size_t i = 0; i < entries.size(); ++i) gzp.CheckDelivers(entries[i], datas[i]);
    CHECK(gzp.Ops.CloseArchiveFile());
}

// Arbitrary streams decode as the format's steps do, whatever they hold: matches
// into the initial spaces, into output not yet written, past the stream's end.
TEST(ArbitraryStreamsDecodeAsTheSteps) {
    struct Case {
        uint32_t Stored, Unpacked, Seed;
    } cases[] = {{1, 8, 1},        {16, 144, 2},    {17, 150, 3},       {40, 300, 4}, {200, 100, 5},
                 {5000, 42000, 6}, {5000, 3000, 7}, {20000, 150000, 8}, {33, 423, 9}, {2, 1, 10}};
    std::vector<GzpItem> items;
    for (const Case& c : cases) {
        items.push_back({"r.bin", 1, Pattern(c.Stored, c.Seed), c.Unpacked});
    }
    Gzp gzp;
    REQUIRE(gzp.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(gzp.Open(scratch.Write("arbitrary.gzp", WriteGzp(items)), &entries));
    for (size_t i = 0; i < entries.size(); ++i) {
        gzp.CheckDelivers(entries[i], LzssDecodeReference(items[i].Stored, items[i].UnpackedSize));
    }
    CHECK(gzp.Ops.CloseArchiveFile());
}

// Sizes the file cannot back fail before anything is allocated or written.
TEST(SizesBeyondTheFileFailCleanly) {
    std::vector<GzpItem> items = {
        {"big.bin", 1, Pattern(17, 1), 17 * 144 / 17 + 145},  // more than 17 bytes can make
        {"huge.bin", 1, Pattern(5, 1), 0xFFFFFFFF},
        {"short.bin", 2, Pattern(20, 2), 50},  // stored, fewer bytes than its size
        {"long.bin", 2, Pattern(50, 3), 20},   // stored, more: the first 20 are delivered
        {"past.bin", 1, Pattern(30, 4), 40},
        {"tiny.bin", 1, Pattern(30, 5), 40},
        {"outside.bin", 2, Pattern(10, 6), 10},
        {"max.bin", 1, Pattern(17, 1), 17 * 144 / 17 + 144},
    };
    std::vector<uint8_t> bytes = WriteGzp(items);
    const uint32_t f = static_cast<uint32_t>(bytes.size());
    Put32(&bytes, GzpRecordAt(bytes, 4), 16 + f);           // stored size past the file
    Put32(&bytes, GzpRecordAt(bytes, 5), 10);               // stored size field below 16
    Put32(&bytes, GzpRecordAt(bytes, 6) + 12, 0xFFFFFFF8);  // block offset + 16 wraps
    Gzp gzp;
    REQUIRE(gzp.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(gzp.Open(scratch.Write("sizes.gzp", bytes), &entries));
    REQUIRE(entries.size() == 8);
    CHECK_EQ(entries[6].Offset, 0xFFFFFFFFu);
    for (int i : {0, 1, 2, 4, 5, 6}) gzp.CheckRefusesUnwritten(entries[i], DataReadFailed);
    gzp.CheckDelivers(entries[3],
                      std::vector<uint8_t>(items[3].Stored.begin(), items[3].Stored.begin() + 20));
    gzp.CheckDelivers(entries[7], LzssDecodeReference(items[7].Stored, 17 * 144 / 17 + 144));
    CHECK(gzp.Ops.CloseArchiveFile());
}
