// The Homeworld FormLib through its exports: header, descrambled names, dropped
// empty entries, stored and LZSS-compressed extraction.
#include "HomeworldWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_BIG_Homeworld";

// Every test writes into this one scratch folder and reuses file names across cases, so each case
// closes the archive before the next write.
Scratch scratch("homeworld");

// Text with repeats near and blocks: matches of every length, overlapping runs, and
// sources in the previous 4096-byte block.
std::vector<uint8_t> Mixed(size_t size) {
    // The tests on i mix letter runs of 20 to 59 bytes, 30-byte copies from 4000 to 4089 bytes
    // back, six noise bytes and words; the first test that matches wins.
    std::vector<uint8_t> data;
    std::vector<uint8_t> noise = Pattern(size, 3);
    const char* words[] = {"ship ", "mothership ", "resource ", "collector ", "ion cannon "};
    for (size_t i = 0; data.size() < size; ++i) {
        if (i % 7 == 3) {
            data.insert(data.end(), 20 + i % 40, static_cast<uint8_t>('a' + i % 26));
        } else if (i % 11 == 5 && data.size() > 4200) {
            size_t from = data.size() - 4000 - i % 90;
            for (size_t k = 0; k < 30; ++k) data.push_back(data[from + k]);
        } else if (i % 5 == 1) {
            data.insert(data.end(), noise.begin() + i % 1000, noise.begin() + i % 1000 + 6);
        } else {
            const char* w = words[i % 5];
            while (*w) data.push_back(static_cast<uint8_t>(*w++));
        }
    }
    // The last piece may overshoot, so the result is trimmed to exactly size bytes.
    data.resize(size);
    return data;
}

}  // namespace

TEST(InfoAboutAndOrder) {
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    CHECK_EQ(hw.GetVersion(), 1u);
    CHECK_EQ(hw.Info.Version, 1u);
    CHECK_EQ(hw.Info.HasHeader, 1);
    CHECK_EQ(hw.Info.GameCount, 1u);
    CHECK_TEXT(hw.Info.ShortName, "BIG Homeworld");
    CHECK_TEXT(hw.Info.Filter, "BIG Archive(.big)+*.big;+");
    CHECK_TEXT(hw.Info.Games, "Homeworld");
    CHECK_TEXT(hw.Ops.GetAboutText(), "Автор: команда Tezarium.");

    // Reading the directory and extracting before ReadHeader both fail with the out-of-order
    // message, yet the archive can still be closed.
    std::string path = scratch.Write("order.big", WriteHomeworld({}));
    REQUIRE(hw.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    FileEntry entry = {};
    CHECK(!hw.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(hw.Ops.GetMessageText(), OutOfOrder);
    std::vector<uint8_t> memory(4);
    CHECK(!hw.Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(hw.Ops.GetMessageText(), OutOfOrder);
    CHECK(hw.Ops.CloseArchiveFile());
}

TEST(EmptyEntriesAreDroppedAndNamesDescrambled) {
    std::vector<HomeworldItem> items = {
        HomeworldPlain("Empty\\nothing.txt", {}),
        HomeworldPlain("ships/Mothership/rgb.lif", Bytes("pixels")),
        HomeworldPacked("sound\\speech.wav", Mixed(3000)),
    };
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    std::vector<uint8_t> bytes = WriteHomeworld(items);
    std::string path = scratch.Write("three.big", bytes);
    REQUIRE(hw.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    REQUIRE(hw.Ops.ReadHeader(&count));
    // The header counts all three descriptors, the empty one included.
    CHECK_EQ(count, 3u);
    FileEntry entries[3] = {};
    entries[2].Index = 0xCAFE;
    // Only two entries come back because the empty one is dropped; slot 2 keeps its sentinel
    // value.
    REQUIRE(hw.Ops.ReadDirectory(&count, entries));
    CHECK_EQ(count, 2u);
    CHECK_EQ(entries[2].Index, 0xCAFEu);  // nothing written past the count

    // Indexes number the kept entries from 0, not the descriptors.
    CHECK_EQ(entries[0].Index, 0u);
    // Forward slashes come back as backslashes.
    CHECK_TEXT(entries[0].Name, "ships\\Mothership\\rgb.lif");
    CHECK_TEXT(entries[0].Extension, "lif");
    // Bytes 20 and 21 of descriptor 1 give the low 16 bits of the name offset; the data starts one
    // byte past the end of the 24-character name.
    uint32_t nameOffset = bytes[HomeworldField(1, 20)] | (bytes[HomeworldField(1, 21)] << 8);
    CHECK_EQ(entries[0].Offset, nameOffset + 24 + 1);
    CHECK_EQ(entries[0].StoredSize, 6u);
    CHECK_EQ(entries[0].UnpackedSize, 6u);
    CHECK_EQ(entries[0].Compressed, 0u);
    CHECK_EQ(entries[0].Extra, 0u);

    CHECK_EQ(entries[1].Index, 1u);
    CHECK_TEXT(entries[1].Name, "sound\\speech.wav");
    CHECK_TEXT(entries[1].Extension, "wav");
    // The stored size is the packed length the writer produced, while the unpacked size stays
    // 3000.
    CHECK_EQ(entries[1].StoredSize, static_cast<uint32_t>(items[2].Stored.size()));
    CHECK_EQ(entries[1].UnpackedSize, 3000u);
    CHECK_EQ(entries[1].Compressed, 1u);
    CHECK(hw.Ops.CloseArchiveFile());
}

// The stored name bytes are scrambled; the reader must descramble them and turn slashes into
// backslashes while keeping dots.
TEST(NameDescrambling) {
    struct Case {
        std::vector<uint8_t> Stored;  // n bytes as stored
        const char* Name;
    } cases[] = {
        {{0x94, 0x07}, "AF"},
        // The name ends at its first zero character.
        {{0x94, 0x07, 0x46, 0x2E}, "AF"},
        {ScrambleHomeworldName("data/a.b/readme"), "data\\a.b\\readme"},
    };
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = WriteHomeworld({HomeworldPlain("xx", Bytes("d"))});
        // Replace the two-character name by the stored bytes, moving the data on.
        size_t at = HomeworldHeaderSize + HomeworldDescriptorSize;
        bytes.erase(bytes.begin() + at, bytes.begin() + at + 2);
        bytes.insert(bytes.begin() + at, c.Stored.begin(), c.Stored.end());
        Put32(&bytes, HomeworldField(0, 8), static_cast<uint32_t>(c.Stored.size()));
        std::vector<FileEntry> entries;
        REQUIRE(hw.Open(scratch.Write("name.big", bytes), &entries));
        CHECK_TEXT(entries[0].Name, c.Name);
        std::vector<uint8_t> data;
        CHECK(hw.ToMemory(entries[0], &data));
        CHECK(data == Bytes("d"));
        CHECK(hw.Ops.CloseArchiveFile());
    }
}

// Each case must fail in ReadHeader, report its message and leave the archive closed.
TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> badSignature = WriteHomeworld({});
    // Changing one byte of the signature gives a header of the right size with the wrong text.
    badSignature[6] = '4';
    // The six-byte file is shorter than the seven-byte signature; the third case has the whole
    // signature but only three of the four count bytes at offset 7.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"short.big", Bytes("RBF1.2"), HeaderReadFailed},
        {"badsig.big", badSignature, BadHeader},
        {"nocount.big", Bytes("RBF1.23\1\0\0"), "Ошибка чтения данных"},
    };
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    for (const Case& c : cases) {
        hw.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
    }
}

TEST(DirectoryFailuresKeepTheArchiveOpen) {
    std::vector<uint8_t> good = WriteHomeworld(
        {HomeworldPlain("a.txt", Bytes("abc")), HomeworldPlain("b.txt", Bytes("de"))});
    std::vector<uint8_t> tooMany = good, longName = good, nameBeyond = good, nameCut = good;
    // ReadHeader must accept this count; only the directory size check can catch it.
    Put32(&tooMany, 7, 0x08000001);  // x 32 wraps to 32 in 32 bits
    // A name length of 260 must fail while 259 in maxName succeeds, which puts the limit between
    // them.
    Put32(&longName, HomeworldField(1, 8), 260);
    // A name offset near 4 GiB must be refused rather than wrapping.
    Put32(&nameBeyond, HomeworldField(1, 20), 0xFFFFFFF0);
    nameCut.resize(nameCut.size() - 4);  // the last name runs past the end
    std::vector<uint8_t> maxName = WriteHomeworld({HomeworldPlain(std::string(259, 'n'), {1})});
    struct Case {
        std::vector<uint8_t> Bytes;
        bool Ok;
    } cases[] = {{tooMany, false},
                 {longName, false},
                 {nameBeyond, false},
                 {nameCut, false},
                 {maxName, true}};
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    for (const Case& c : cases) {
        std::string path = scratch.Write("directory.big", c.Bytes);
        REQUIRE(hw.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 0;
        REQUIRE(hw.Ops.ReadHeader(&count));
        // Two slots: a reader that trusted the wrapped size would write past them.
        std::vector<FileEntry> entries(2);
        // Each bad case reports the read failure from ReadDirectory, yet CloseArchiveFile still
        // succeeds, so the archive stayed open.
        CHECK_EQ(hw.Ops.ReadDirectory(&count, entries.data()), c.Ok);
        if (!c.Ok) CHECK_TEXT(hw.Ops.GetMessageText(), DataReadFailed);
        CHECK(hw.Ops.CloseArchiveFile());
    }
}

TEST(StoredEntriesGoOutInChunks) {
    std::vector<uint8_t> big = Pattern(40000, 5);
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(hw.Open(scratch.Write("stored.big", WriteHomeworld({HomeworldPlain("b.bin", big)})),
                    &entries));
    // With 16384-byte chunks, 40000 bytes arrive as two full chunks and then 40000 - 32768 = 7232.
    CHECK_EQ(hw.CheckExtracts(entries[0], big), std::vector<uint32_t>({16384, 16384, 7232}));
    CHECK(hw.Ops.CloseArchiveFile());
}

TEST(CompressedEntriesRoundTrip) {
    std::vector<uint8_t> zeros(9000, 0);
    std::vector<std::vector<uint8_t>> contents = {
        Mixed(100), Mixed(4096), Mixed(20000), zeros, Bytes("abababababababababababab"),
    };
    std::vector<HomeworldItem> items;
    for (size_t i = 0; i < contents.size(); ++i) {
        items.push_back(HomeworldPacked("c" + std::to_string(i) + ".bin", contents[i]));
        // Every content must really shrink when packed.
        REQUIRE(items.back().Stored.size() < contents[i].size());
    }
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(hw.Open(scratch.Write("packed.big", WriteHomeworld(items)), &entries));
    REQUIRE(entries.size() == contents.size());
    // A 1024-byte buffer is smaller than every content except the 100-byte one.
    hw.Ops.SetBufferSize(1024);
    for (size_t i = 0; i < contents.size(); ++i) {
        CHECK_EQ(entries[i].Compressed, 1u);
        // A compressed entry is written in one piece, whatever the buffer size.
        CHECK_EQ(hw.CheckExtracts(entries[i], contents[i]),
                 std::vector<uint32_t>({static_cast<uint32_t>(contents[i].size())}));
    }
    CHECK(hw.Ops.CloseArchiveFile());
}

TEST(HandMadeStreams) {
    // Here a match with length argument n copies n + 2 bytes: Match(1, 1) after A adds three more
    // A's.
    std::vector<uint8_t> cut = HomeworldStream().Literal('A').Match(1, 1).Bytes();
    cut.resize(3);  // the match's last two bits, the low bits of M, are gone
    std::vector<uint8_t> blocks = Pattern(5000, 8);
    HomeworldStream window;
    for (uint8_t byte : blocks) window.Literal(byte);
    // At q = 5000 position 5 is 4096 + 4, before q; position 1000 would be
    // 5095, after q, so it is 999 in the block before.
    window.Match(5, 2).Match(1000, 3).End();
    // Match(5, 2) adds four bytes from 4100 and Match(1000, 3) adds five from 999; the trailing
    // zero is the unpacked byte left after End.
    std::vector<uint8_t> windowExpected = blocks;
    windowExpected.insert(windowExpected.end(), blocks.begin() + 4100, blocks.begin() + 4104);
    windowExpected.insert(windowExpected.end(), blocks.begin() + 999, blocks.begin() + 1004);
    windowExpected.push_back(0);
    // Bytes the stream never produces stay zero: an End before any literal leaves all five zero,
    // and output stops at the unpacked size even inside a match.
    struct Case {
        const char* What;
        std::vector<uint8_t> Stream;
        uint32_t UnpackedSize;
        std::vector<uint8_t> Expected;
    } cases[] = {
        {"P = 0 first", HomeworldStream().End().Literal('A').Bytes(), 5, {0, 0, 0, 0, 0}},
        {"overlapping copy",
         HomeworldStream().Literal('A').Match(1, 1).End().Bytes(),
         5,
         {'A', 'A', 'A', 'A', 0}},
        {"stops at the unpacked size",
         HomeworldStream().Literal('x').Literal('y').Match(1, 15).End().Bytes(), 8,
         Bytes("xyxyxyxy")},
        // Position 2000 lies after q = 1, so in the block before the output.
        {"source before the output",
         HomeworldStream().Literal('A').Match(2000, 1).Bytes(),
         5,
         {'A', 0, 0, 0, 0}},
        // Position 2 at q = 1 is q itself: bytes not yet written, so zeros.
        {"source at the output position",
         HomeworldStream().Literal('A').Match(2, 1).Literal('B').End().Bytes(),
         6,
         {'A', 0, 0, 0, 'B', 0}},
        {"one byte of input", {0xA0}, 3, {0, 0, 0}},
        // A literal 0x41, then spare bits of the last byte: decoding stops before them.
        {"spare bits", {0xA0, 0xFF}, 3, {0x41, 0, 0}},
        {"bytes past the input read as zero", cut, 5, {'A', 'A', 'A', 0, 0}},
        {"window positions across blocks", window.Bytes(),
         static_cast<uint32_t>(windowExpected.size()), windowExpected},
    };
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    for (const Case& c : cases) {
        HomeworldItem item;
        item.Name = "hand.bin";
        item.Stored = c.Stream;
        item.UnpackedSize = c.UnpackedSize;
        REQUIRE(item.Stored.size() != item.UnpackedSize);
        std::vector<FileEntry> entries;
        // Each case rewrites hand.big and opens it afresh.
        REQUIRE(hw.Open(scratch.Write("hand.big", WriteHomeworld({item})), &entries));
        std::vector<uint8_t> data;
        CHECK(hw.ToMemory(entries[0], &data));
        // Fail names the case so a failure shows which stream went wrong.
        if (data != c.Expected) check::Fail(__FILE__, __LINE__, c.What);
        CHECK_EQ(data, c.Expected);
        bool ok = false;
        // Chunked extraction must give the same bytes as extraction to memory.
        hw.ToChunks(entries[0], &data, &ok);
        CHECK(ok);
        CHECK_EQ(data, c.Expected);
        CHECK(hw.Ops.CloseArchiveFile());
    }
}

// Each case must make both extraction paths fail with the read-failure message instead of reading
// past the file.
TEST(SizesBeyondTheFileFailCleanly) {
    struct Case {
        uint32_t Stored;
        uint32_t Unpacked;
    } cases[] = {
        {11, 100},           // stored data runs one byte past the end
        {0xFFFFFFF0u, 100},  // offset + size wraps
        {10, 0xFFFFFFF0u},   // no 10-byte stream unpacks to 4 GiB
        {10, 8 * 10 + 18},   // nor to more than 8 bytes a byte, plus one token
    };
    FormLibSession hw(Plugin);
    REQUIRE(hw.Ready);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes =
            WriteHomeworld({HomeworldPacked("p.bin", std::vector<uint8_t>(50, 'z'))});
        // The file is cut just after six name bytes and ten bytes of stream, zero-padded if
        // needed.
        bytes.resize(HomeworldHeaderSize + HomeworldDescriptorSize + 6 + 10, 0);
        // Fields 12 and 16 of the descriptor hold the stored and unpacked sizes.
        Put32(&bytes, HomeworldField(0, 12), c.Stored);
        Put32(&bytes, HomeworldField(0, 16), c.Unpacked);
        std::vector<FileEntry> entries;
        REQUIRE(hw.Open(scratch.Write("sizes.big", bytes), &entries));
        REQUIRE(entries[0].Compressed == 1);
        // 128 bytes covers the unpacked sizes of 100 and 98, so those cases fail on the size
        // checks rather than for lack of room.
        std::vector<uint8_t> memory(128);
        CHECK(!hw.Ops.ExtractEntry(&entries[0], nullptr, memory.data()));
        CHECK_TEXT(hw.Ops.GetMessageText(), DataReadFailed);
        std::vector<uint8_t> data;
        bool ok = true;
        // The chunked path must fail the same way without delivering any chunk.
        CHECK(hw.ToChunks(entries[0], &data, &ok).empty());
        CHECK(!ok);
        CHECK_TEXT(hw.Ops.GetMessageText(), DataReadFailed);
        CHECK(hw.Ops.CloseArchiveFile());
    }
}
