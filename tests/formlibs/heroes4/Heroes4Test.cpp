// The Heroes IV FormLib through its exports.
#include <zlib.h>

#include <algorithm>

#include "Heroes4Writer.h"
#include "formlibs/frame/Bytes.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

// The plug-in's name, which PluginPath turns into a library file.
const char* const Plugin = "TEZF_H4R_HeroesIV";

Scratch scratch("heroes4");

// Builds a record of the skipped kind, which the listing steps over without giving it an entry.
H4rItem Skipped(const char* name, uint32_t zeroField, const char* ignored = "") {
    H4rItem item;
    item.Name = name;
    item.Kind = H4rKind::Skipped;
    item.ZeroField = zeroField;
    item.Ignored = ignored;
    return item;
}

// Text with repeats near and far, long runs (overlapping copies) and more than
// the 32 KiB window, so back references cross the window's wrap.
std::vector<uint8_t> Compressible() {
    std::vector<uint8_t> data;
    // Each copy of this 20000-byte block starts 22120 + i bytes after the previous one (the block,
    // 1120 bytes of lines, then a run of 1000 + i bytes), so its matches reach back that far.
    std::vector<uint8_t> block = Pattern(20000, 4);
    const char* line = "The griffin tower is ready. ";
    for (int i = 0; i < 5; ++i) {
        data.insert(data.end(), block.begin(), block.end());
        for (int k = 0; k < 40; ++k) data.insert(data.end(), line, line + 28);
        // Runs of one letter, 1000 to 1004 bytes long.
        data.insert(data.end(), 1000 + i, static_cast<uint8_t>('a' + i));
    }
    return data;
}

// Extracts entry in both modes and checks the bytes; compressed entries go out in
// one write.
void CheckDelivers(FormLibSession& lib, const FileEntry& entry,
                   const std::vector<uint8_t>& expected) {
    std::vector<uint32_t> chunks = lib.CheckExtracts(entry, expected);
    if (entry.Compressed) CHECK_EQ(chunks.size(), 1u);
}

}  // namespace

TEST(InfoAndAbout) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    CHECK_EQ(lib.Info.Version, 1u);
    CHECK_EQ(lib.Info.HasHeader, 1);
    CHECK_EQ(lib.Info.GameCount, 1u);
    CHECK_TEXT(lib.Info.ShortName, "H4R HeroesIV");
    CHECK_TEXT(lib.Info.Filter, "H4R Archive(.h4r)+*.h4r+");
    CHECK_TEXT(lib.Info.Games, "Heroes of Might and Magic IV");
    // The about text joins the running zlib version with an author line.
    std::string about =
        std::string("ZLIB version: ") + zlibVersion() + "\nАвтор: команда Tezarium.";
    const char* first = lib.Ops.GetAboutText();
    CHECK_TEXT(first, about.c_str());
    CHECK(lib.Ops.GetAboutText() == first);  // formatted again into the same buffer
    CHECK(!lib.Ops.ShowOptions(0, 0));
    CHECK_TEXT(lib.Ops.GetMessageText(), "Нет опций.");
    CHECK(lib.DeleteAll());  // frees the about text too (the sanitizers would see a leak)
}

TEST(FreshObjectRefusesOutOfOrderCalls) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    uint32_t count = 0;
    FileEntry entry = {};
    std::vector<uint8_t> memory(16);
    // Without GetInfo, even a valid empty archive is refused.
    CHECK(!lib.Ops.OpenArchiveFile(scratch.Write("order.h4r", WriteH4r({}).Bytes).c_str()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ReadHeader(&count));
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    // Marked compressed so that extraction is refused on that path too, not only for stored
    // entries.
    entry.Compressed = 1;
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
}

TEST(DirectoryFieldsFromRecords) {
    std::vector<uint8_t> text = Bytes("Welcome to the demo.\r\n");
    H4rItem withIgnored = H4rStored("maps.a.b.c", Bytes("map"), 2);  // method 2: stored
    withIgnored.Ignored = "ignored tail bytes";
    std::vector<H4rItem> items = {
        H4rStored("data.icons.town.bmp", Pattern(700, 1)),
        H4rCompressed("text.readme.txt", text),
        withIgnored,
        H4rStored("abc.", Bytes("d")),
        H4rStored("x", Bytes("x")),
        H4rStored(".cfg", Bytes("c")),
        H4rStored("dir/x.y", Bytes("s")),
        H4rStored("a..b", Bytes("ab")),
    };
    H4rImage image = WriteH4r(items);
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("sample.h4r", image.Bytes), &entries));
    REQUIRE(entries.size() == items.size());
    // Dots before the last one become backslashes, and the last dot parts off the extension, so
    // a..b becomes a\.b with extension b. A trailing dot, or a single dot at the start, gives no
    // extension and no folder. A slash is left as it stands.
    struct Expected {
        const char* Name;
        const char* Extension;
    } expected[] = {
        {"data\\icons\\town.bmp", "bmp"},
        {"text\\readme.txt", "txt"},
        {"maps\\a\\b.c", "c"},
        {"abc.", ""},
        {"x", ""},
        {".cfg", ""},
        {"dir/x.y", "y"},
        {"a\\.b", "b"},
    };
    for (uint32_t i = 0; i < entries.size(); ++i) {
        // Each record starts with its data offset and stored size; the unpacked size follows at
        // +8.
        const uint8_t* record = image.Bytes.data() + image.Records[i];
        uint32_t offset = Le32(record), stored = Le32(record + 4);
        bool compressed = items[i].Kind == H4rKind::Compressed;
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        // For example, a compressed record at offset 100 with 60 stored bytes lists Offset 110 and
        // StoredSize 46. Stored records list the record's own values.
        CHECK_EQ(entries[i].Offset, compressed ? offset + 10 : offset);
        CHECK_EQ(entries[i].StoredSize, compressed ? stored - 14 : stored);
        CHECK_EQ(entries[i].UnpackedSize, static_cast<uint32_t>(items[i].Data.size()));
        CHECK_EQ(entries[i].Compressed, compressed ? 1u : 0u);
        CHECK_EQ(entries[i].Extra, 0u);
        CheckDelivers(lib, entries[i], items[i].Data);
    }
    // The 700-byte stored entry at 256 bytes a chunk comes out as 256 + 256 + 188.
    lib.Ops.SetBufferSize(256);
    bool ok = false;
    std::vector<uint8_t> data;
    CHECK_EQ(lib.ToChunks(entries[0], &data, &ok), (std::vector<uint32_t>{256, 256, 188}));
    CHECK(ok);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(SkippedRecordsTakeNoSlot) {
    struct Case {
        const char* File;
        std::vector<H4rItem> Items;
        // The names of the entries that remain. Each item's data is the first letter of its name.
        std::vector<const char*> Listed;
    } cases[] = {
        {"first.h4r",
         {Skipped("s", 0, "tail"), H4rStored("a.t", Bytes("a")), H4rStored("b.t", Bytes("b"))},
         {"a.t", "b.t"}},
        {"middle.h4r",
         {H4rStored("a.t", Bytes("a")), Skipped("s", 4), Skipped("s2", 8, "xy"),
          H4rStored("b.t", Bytes("b"))},
         {"a.t", "b.t"}},
        {"last.h4r",
         {H4rStored("a.t", Bytes("a")), H4rStored("b.t", Bytes("b")), Skipped("s", 8)},
         {"a.t", "b.t"}},
        {"all.h4r", {Skipped("s", 0), Skipped("s", 4)}, {}},
        {"none.h4r", {}, {}},
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    for (const Case& c : cases) {
        std::vector<FileEntry> entries;
        REQUIRE(lib.Open(scratch.Write(c.File, WriteH4r(c.Items).Bytes), &entries));
        // Skipped records at the start, in the middle, at the end or everywhere leave no gap:
        // indexes run from 0 over the listed entries only.
        REQUIRE(entries.size() == c.Listed.size());
        for (uint32_t i = 0; i < entries.size(); ++i) {
            CHECK_EQ(entries[i].Index, i);
            CHECK_TEXT(entries[i].Name, c.Listed[i]);
            CheckDelivers(lib, entries[i], std::vector<uint8_t>(1, c.Listed[i][0]));
        }
        CHECK(lib.Ops.CloseArchiveFile());
    }
}

TEST(LongNameAndIgnoredStringAreSteppedOver) {
    // A 300-byte name keeps its first 259 bytes, a 300-byte ignored string is not
    // held; both are stepped over whole, so the next record reads right.
    std::string longName = std::string(296, 'n') + ".bmp";
    H4rItem first = H4rStored(longName.c_str(), Bytes("one"));
    first.Ignored = std::string(300, 'i');
    H4rItem skipped = Skipped("s", 0, "");
    skipped.Ignored = std::string(400, 'j');
    // The skipped record between the two has a 400-byte ignored string, which must be stepped over
    // too.
    std::vector<H4rItem> items = {first, skipped, H4rCompressed("b.txt", Bytes("two"))};
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("long.h4r", WriteH4r(items).Bytes), &entries));
    REQUIRE(entries.size() == 2);
    // The name keeps its first 259 bytes, all of them n, so the .bmp after them is lost.
    std::string kept(259, 'n');
    CHECK_TEXT(entries[0].Name, kept.c_str());
    CHECK_TEXT(entries[1].Name, "b.txt");
    CheckDelivers(lib, entries[0], Bytes("one"));
    CheckDelivers(lib, entries[1], Bytes("two"));
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> good = WriteH4r({H4rStored("a.t", Bytes("abc"))}).Bytes;
    uint32_t size = static_cast<uint32_t>(good.size());
    std::vector<uint8_t> badMagic = good;
    // The fourth byte belongs to the magic; 6 in place of 5 makes a bad header.
    badMagic[3] = 6;
    // Patched rewrites the directory offset at byte 4. Three bytes before the end leaves too
    // little room for the four-byte count, and the file size itself leaves none.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"short.h4r", Bytes("H4R\5\0\0\0"), HeaderReadFailed},
        {"magic.h4r", badMagic, BadHeader},
        {"dir3.h4r", Patched(good, 4, size - 3), BadFile},
        {"dirend.h4r", Patched(good, 4, size), BadFile},
        {"dirwrap.h4r", Patched(good, 4, 0xFFFFFFFE), BadFile},  // + 4 wraps to 2
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    for (const Case& c : cases) {
        lib.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
    }

    // The count in the last four bytes of the file is read.
    std::vector<uint8_t> empty = WriteH4r({}).Bytes;
    // The empty archive's directory offset points four bytes from the end, exactly enough room for
    // the count.
    REQUIRE(Le32(empty.data() + 4) == empty.size() - 4);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("dir4.h4r", empty), &entries));
    CHECK(entries.empty());
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(BrokenDirectoryFailsAndLeavesTheArchiveOpen) {
    H4rItem stored = H4rStored("a.t", Bytes("abc"));
    stored.Ignored = "xyz";
    // The stored record carries the ignored string xyz and the skipped one carries pq, so both
    // records have every part a cut can fall into.
    H4rImage image = WriteH4r({stored, Skipped("s", 0, "pq")});
    const std::vector<uint8_t>& good = image.Bytes;
    // Byte offsets of the two records, from which the cuts below are measured.
    size_t first = image.Records[0], second = image.Records[1];
    auto cut = [&](size_t at) { return std::vector<uint8_t>(good.begin(), good.begin() + at); };
    // count.h4r claims three records where two are written. The other cases end the file partway
    // through the first record, from its fixed 18-byte part onwards. The last case ends inside the
    // skipped record's ignored bytes.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"count.h4r", Patched(good, image.DirectoryOffset, 3)},
        {"head.h4r", cut(first + 10)},
        {"name.h4r", cut(first + 18 + 2)},
        {"ignored.h4r", cut(first + 18 + 3 + 2 + 1)},
        {"block.h4r", cut(first + 18 + 3 + 2 + 3 + 4)},
        {"skipped.h4r", cut(second + 18 + 1 + 2 + 2 + 1)},  // inside its ignored bytes
    };
    for (const Case& c : cases) {
        FormLibSession lib(Plugin);
        REQUIRE(lib.Ready);
        lib.CheckDirectoryFails(scratch.Write(c.File, c.Bytes), DataReadFailed);
        lib.CheckOpenWithoutDirectory();
    }

    // The last skipped record's final four bytes are skipped, not read.
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    // Dropping the file's last four bytes still lists the one stored entry.
    REQUIRE(lib.Open(scratch.Write("lastskip.h4r", cut(good.size() - 4)), &entries));
    CHECK_EQ(entries.size(), 1u);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(DeflateVariantsInflate) {
    std::vector<uint8_t> data = Compressible();
    // The far repeats only shrink the data when matches reach back across the window.
    struct Case {
        int Level;
        int Strategy;
        bool FarMatches;
    } cases[] = {
        {0, Z_DEFAULT_STRATEGY, false},  // stored blocks
        {1, Z_DEFAULT_STRATEGY, true},
        {9, Z_DEFAULT_STRATEGY, true},  // dynamic codes
        {9, Z_FIXED, true},             // fixed codes
        {9, Z_RLE, false},              // distance 1 only: copies that overlap their output
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    // FarMatches requires the stored size to be under a quarter of the data. RLE matches only at
    // distance 1, yet it still has to come in 5000 bytes under the size, thanks to the letter
    // runs.
    for (const Case& c : cases) {
        // The same 110610 bytes every time; only the level and the strategy differ.
        H4rItem item = H4rCompressed("big.bin", data);
        item.Level = c.Level;
        item.Strategy = c.Strategy;
        std::vector<FileEntry> entries;
        REQUIRE(lib.Open(scratch.Write("deflate.h4r", WriteH4r({item}).Bytes), &entries));
        REQUIRE(entries.size() == 1);
        CHECK_EQ(entries[0].Compressed, 1u);
        // A quarter of 110610 is 27652 bytes.
        if (c.FarMatches) CHECK(entries[0].StoredSize < data.size() / 4);
        if (c.Strategy == Z_RLE) CHECK(entries[0].StoredSize < data.size() - 5000);
        CheckDelivers(lib, entries[0], data);
        CHECK(lib.Ops.CloseArchiveFile());
    }
}

TEST(GzipHeaderFieldsAreSkipped) {
    // Single flags and combinations of them; each compressed entry must still list and deliver as
    // recorded.
    const uint8_t flags[] = {GzipExtra,
                             GzipName,
                             GzipComment,
                             GzipHeaderCrc,
                             GzipName | GzipComment,
                             GzipExtra | GzipName | GzipComment | GzipHeaderCrc};
    std::vector<uint8_t> data = Compressible();
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    for (uint8_t f : flags) {
        H4rImage image = WriteH4r({H4rCompressed("a.bin", data, f)});
        std::vector<FileEntry> entries;
        REQUIRE(lib.Open(scratch.Write("fields.h4r", image.Bytes), &entries));
        REQUIRE(entries.size() == 1);
        // The listing stays as recorded: 10 bytes in, 14 bytes less.
        const uint8_t* record = image.Bytes.data() + image.Records[0];
        CHECK_EQ(entries[0].Offset, Le32(record) + 10);
        CHECK_EQ(entries[0].StoredSize, Le32(record + 4) - 14);
        CheckDelivers(lib, entries[0], data);
        CHECK(lib.Ops.CloseArchiveFile());
    }
}

TEST(ShortDataLeavesTheRestClear) {
    // The record promises 100 bytes more than the data holds: the memory block keeps
    // what it held, the file gets zeros, never stale memory.
    std::vector<uint8_t> data = Bytes("short and sweet");
    H4rImage image = WriteH4r({H4rCompressed("a.txt", data)});
    // 15 bytes of text, while the record is patched to promise 115.
    size_t size = data.size();
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("short.h4r", Patched(image.Bytes, image.Records[0] + 8,
                                                        static_cast<uint32_t>(size + 100))),
                     &entries));
    std::vector<uint8_t> memory;
    // In memory mode the 15 bytes arrive, and the 100 bytes after them keep the block's 0xEE fill.
    CHECK(lib.ToMemory(entries[0], &memory));
    std::vector<uint8_t> expected = data;
    expected.resize(size + 100, 0xEE);
    CHECK(memory == expected);
    bool ok = false;
    // File mode makes one write of size + 100 = 115 bytes, with zeros after the data.
    CHECK_EQ(lib.ToChunks(entries[0], &memory, &ok), std::vector<uint32_t>{uint32_t(size + 100)});
    CHECK(ok);
    expected.assign(expected.size(), 0);
    std::copy(data.begin(), data.end(), expected.begin());
    CHECK(memory == expected);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(BrokenCompressedEntriesFailCleanly) {
    std::vector<uint8_t> data = Bytes("some text to pack, some text to pack");
    H4rImage image = WriteH4r({H4rCompressed("a.txt", data)});
    size_t record = image.Records[0];
    // start is the entry's data offset, read from the record. Byte 3 of the gzip header holds its
    // flags, and the deflate stream starts 10 bytes in.
    uint32_t start = Le32(image.Bytes.data() + record);
    std::vector<uint8_t> corrupt = image.Bytes;
    corrupt[start + 10] = 0x07;  // final block of the reserved type 3
    std::vector<uint8_t> badExtra = image.Bytes;
    badExtra[start + 3] = GzipExtra;  // an extra field of 0x5F00... runs past the data
    badExtra[start + 10] = 0xFF;
    badExtra[start + 11] = 0xFF;
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"corrupt.h4r", corrupt, InflateFailed},
        {"extra.h4r", badExtra, InflateFailed},
        // Stored sizes below 14 list a wrapped size and are refused.
        {"stored13.h4r", Patched(image.Bytes, record + 4, 13), DataReadFailed},
        {"stored1.h4r", Patched(image.Bytes, record + 4, 1), DataReadFailed},
        // An offset whose + 10 wraps, and one that runs past the end.
        {"offset.h4r", Patched(image.Bytes, record, 0xFFFFFFF8), DataReadFailed},
        {"beyond.h4r", Patched(image.Bytes, record, start + 100), DataReadFailed},
        // More than deflate can make of the stored bytes: refused before allocating.
        {"unpacked.h4r", Patched(image.Bytes, record + 8, 0x7FFFFFFF), InflateFailed},
    };
    // Each case gets a fresh session and still lists its one entry; only extraction fails, with
    // the message given.
    for (const Case& c : cases) {
        FormLibSession lib(Plugin);
        REQUIRE(lib.Ready);
        std::vector<FileEntry> entries;
        REQUIRE(lib.Open(scratch.Write(c.File, c.Bytes), &entries));
        REQUIRE(entries.size() == 1);
        bool ok = true;
        std::vector<uint8_t> out;
        CHECK(lib.ToChunks(entries[0], &out, &ok).empty());
        CHECK(!ok);
        CHECK_TEXT(lib.Ops.GetMessageText(), c.Message);
        // Memory mode is tried only where the host block stays small, which leaves out the
        // 0x7FFFFFFF unpacked size.
        if (entries[0].UnpackedSize < 0x10000) {
            CHECK(!lib.ToMemory(entries[0], &out));
            CHECK_TEXT(lib.Ops.GetMessageText(), c.Message);
        }
        CHECK(lib.Ops.CloseArchiveFile());
    }
}

TEST(StoredEntryLargerThanItsUnpackedSize) {
    // Memory mode would overrun the host's block of UnpackedSize bytes: refused.
    // A file takes the stored bytes as they are.
    H4rImage image = WriteH4r({H4rStored("a.bin", Bytes("0123456789"))});
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    // The record's unpacked size at +8 drops from 10 to 4.
    REQUIRE(lib.Open(scratch.Write("sizes.h4r", Patched(image.Bytes, image.Records[0] + 8, 4)),
                     &entries));
    std::vector<uint8_t> data;
    CHECK(!lib.ToMemory(entries[0], &data));
    CHECK_TEXT(lib.Ops.GetMessageText(), DataReadFailed);
    // The refused memory extraction leaves the four-byte block at its 0xEE fill.
    CHECK(data == std::vector<uint8_t>(4, 0xEE));
    bool ok = false;
    lib.ToChunks(entries[0], &data, &ok);
    CHECK(ok);
    // File mode writes all ten stored bytes.
    CHECK(data == Bytes("0123456789"));
    CHECK(lib.Ops.CloseArchiveFile());
}
