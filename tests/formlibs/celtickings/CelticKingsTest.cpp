// The Celtic Kings FormLib through its exports: HMMSYS packs with front-compressed
// names, LZSS containers unpacked into "<archive>.temp", and every failure.
#include <algorithm>

#include "CelticKingsWriter.h"
#include "platform/File.h"
#include "platform/System.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/LockProbeClient.h"
#include "tests/support/TestFiles.h"

namespace {

// This plug-in name is loaded by every session in this file.
const char* const Plugin = "TEZF_PAK_CelticKings";

// All tests share one scratch folder, and cases that reuse a file name overwrite the earlier file.
Scratch scratch("celtickings");

std::string TempOf(const std::string& path) {
    return path + ".temp";
}

// ListFolder calls this for an entry; it ignores the name and sets the bool that context points
// to.
bool Found(const char*, bool, void* context) {
    *static_cast<bool*>(context) = true;
    return false;
}

// Whether a file of the scratch folder is there, without opening it (the plug-in
// holds its temporary file against every other opener).
bool Listed(const std::string& path) {
    bool found = false;
    // The part of path after the scratch folder is used as the name to match, so path must lie
    // inside that folder.
    platform::ListFolder(scratch.Folder().c_str(), path.substr(scratch.Folder().size()).c_str(),
                         Found, &found);
    return found;
}

// a is taken by value so it can be extended and returned without touching the caller's copy.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct CelticKings : FormLibSession {
    CelticKings() : FormLibSession(Plugin) {}

    // ReadHeader fails with message; the archive is closed and no temporary
    // file is left.
    void HeaderFails(const std::string& path, const char* message, bool tempGone = true) {
        CheckHeaderFails(path, message);
        // Callers pass tempGone = false when a folder sits at the temporary path, since that
        // folder stays listed after the failure.
        if (tempGone) CHECK(!Listed(TempOf(path)));
#ifdef _WIN32
        // A probe result of 0 means the archive can be locked again, so the failed header read has
        // released it.
        CHECK_EQ(RunLockProbe("lock", path), 0);
#endif
        CHECK(Ops.CloseArchiveFile());  // nothing left to close, and still true
    }
};

// Text with words and runs that compress, and noise that does not.
std::vector<uint8_t> Mixed(size_t size, uint32_t seed) {
    // The cases below are tried in order for each i, so a run takes precedence over a back copy,
    // which takes precedence over noise.
    std::vector<uint8_t> data, noise = Pattern(size, seed);
    const char* words[] = {"druid ", "legion ", "village ", "celtic king ", "roman "};
    for (size_t i = 0; data.size() < size; ++i) {
        if (i % 6 == 2) {
            data.insert(data.end(), 10 + i % 50, static_cast<uint8_t>('A' + i % 26));
        } else if (i % 9 == 4 && data.size() > 4100) {
            // The copy source is 4090 bytes back, which is within the 4095-byte window that
            // CompressPakChunk searches. Its 25 bytes exceed the 17-byte longest match, so they
            // take two matches.
            size_t from = data.size() - 4090;
            for (size_t k = 0; k < 25; ++k) data.push_back(data[from + k]);
        } else if (i % 4 == 1) {
            data.insert(data.end(), noise.begin() + i % 700, noise.begin() + i % 700 + 5);
        } else {
            for (const char* w = words[i % 5]; *w; ++w) data.push_back(static_cast<uint8_t>(*w));
        }
    }
    // The last piece added can overshoot, so the data is cut back to exactly size.
    data.resize(size);
    return data;
}

// The paths share prefixes for front compression, and the sizes span several 32768-byte chunks
// once packed.
std::vector<PakItem> PackItems() {
    return {
        {"data/a.txt", Bytes("first text")},
        {"data/b.txt", Mixed(50000, 1)},
        {"maps/noise.bin", Pattern(40000, 2)},
        {"maps/zeros.raw", std::vector<uint8_t>(20000, 0)},
        {"readme", Bytes("hello")},
    };
}

// A container whose chunk 1 is the stream given: chunk 0 is stored and holds a
// pack whose one entry is the 32768 bytes that chunk 1 unpacks to.
std::vector<uint8_t> ContainerOfStream(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> pack = WriteHmmsys({{"chunk.bin", {}}});
    // The record's last 8 bytes are its offset and size. Setting both to 32768 makes the entry
    // start at chunk 1's output and cover all of it.
    Put32(&pack, pack.size() - 8, PakChunkSize);
    Put32(&pack, pack.size() - 4, PakChunkSize);
    // Padding chunk 0 to exactly 32768 bytes is what marks it as stored.
    pack.resize(PakChunkSize, 0);
    return WriteLzssChunks({pack, stream});
}

}  // namespace

TEST(InfoAboutAndOrder) {
    CelticKings ck;
    REQUIRE(ck.Ready);
    CHECK_EQ(ck.GetVersion(), 1u);
    CHECK_EQ(ck.Info.Version, 1u);
    CHECK_EQ(ck.Info.HasHeader, 1);
    CHECK_EQ(ck.Info.GameCount, 1u);
    CHECK_TEXT(ck.Info.ShortName, "PAK CelticKings");
    CHECK_TEXT(ck.Info.Filter, "PAK Pack(.pak)+*.pak+");
    CHECK_TEXT(ck.Info.Games, "Celtic Kings");
    CHECK_TEXT(ck.Ops.GetAboutText(),
               "Данная версия включает распаковку HMMSYSPack паки и LZSS архивы (в CelticKings "
               "это minimap.pak).\r\n\r\nАвтор: команда Tezarium.");
    CHECK(!ck.Ops.ShowOptions(0, 0));
    CHECK_TEXT(ck.Ops.GetMessageText(), "Нет опций.");

    std::string path = scratch.Write("order.pak", WriteHmmsys(PackItems()));
    REQUIRE(ck.Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 0;
    FileEntry entry = {};
    // ReadDirectory is called without ReadHeader first, so it must be refused.
    CHECK(!ck.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(ck.Ops.GetMessageText(), OutOfOrder);
    CHECK(ck.Ops.CloseArchiveFile());
    // Close never reports a failure, not even with nothing open.
    CHECK(ck.Ops.CloseArchiveFile());
    // A close with nothing open leaves the last message in place.
    CHECK_TEXT(ck.Ops.GetMessageText(), OutOfOrder);
}

TEST(PackDirectoryAndExtraction) {
    std::vector<PakItem> items = PackItems();
    std::vector<uint8_t> pack = WriteHmmsys(items);
    // data/b.txt follows data/a.txt as L = 10, K = 5 and the characters b.txt.
    std::vector<uint8_t> second = HmmsysRecord(10, 5, "b.txt", 0, 0);
    // Only the first 7 bytes (L, K and "b.txt") are compared, because the offset and size were
    // written as zeros here. The record starts after the 40-byte header and the 20-byte first
    // record.
    CHECK(std::equal(second.begin(), second.begin() + 7, pack.begin() + PakHeaderSize + 20));
    CelticKings ck;
    REQUIRE(ck.Ready);
    std::vector<FileEntry> entries;
    std::string path = scratch.Write("pack.pak", pack);
    REQUIRE(ck.Open(path, &entries));
    REQUIRE(entries.size() == items.size());
    // A plain pack is read directly, so no temporary copy is made.
    CHECK(!Listed(TempOf(path)));
    // Slashes in stored paths are reported as backslashes.
    const char* names[] = {"data\\a.txt", "data\\b.txt", "maps\\noise.bin", "maps\\zeros.raw",
                           "readme"};
    const char* extensions[] = {"txt", "txt", "bin", "raw", ""};
    for (uint32_t i = 0; i < items.size(); ++i) {
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, names[i]);
        CHECK_TEXT(entries[i].Extension, extensions[i]);
        CHECK_EQ(entries[i].StoredSize, static_cast<uint32_t>(items[i].Data.size()));
        CHECK_EQ(entries[i].UnpackedSize, entries[i].StoredSize);
        CHECK_EQ(entries[i].Compressed, 0u);
        CHECK_EQ(entries[i].Extra, 0u);
        std::vector<uint8_t> data;
        CHECK(ck.ToMemory(entries[i], &data));
        CHECK(data == items[i].Data);
    }
    std::vector<uint8_t> data;
    bool ok = false;
    // With the default buffer, reads come in 16384-byte pieces: 40000 = 16384 + 16384 + 7232.
    CHECK_EQ(ck.ToChunks(entries[2], &data, &ok), std::vector<uint32_t>({16384, 16384, 7232}));
    CHECK(ok);
    CHECK(data == items[2].Data);
    CHECK(ck.Ops.CloseArchiveFile());
}

TEST(FrontCompressionTakesTheWholeShorterPath) {
    // K = 9 after the 6-character path abc/de: all of it, then "f.x".
    std::vector<uint8_t> directory =
        Join(HmmsysRecord(6, 0, "abc/de", 100, 1), HmmsysRecord(12, 9, "f.x", 101, 2));
    // L = 5 and K = 4 take "abc/" from the stored previous path, and L - K = 1 character "y" is
    // added.
    directory = Join(directory, HmmsysRecord(5, 4, "y", 103, 3));
    CelticKings ck;
    REQUIRE(ck.Ready);
    std::vector<FileEntry> entries;
    // There is no data section, so offsets such as 100 point past the file. Only the directory is
    // read here.
    REQUIRE(ck.Open(scratch.Write("short.pak", WriteHmmsysRaw(3, directory, {})), &entries));
    REQUIRE(entries.size() == 3);
    CHECK_TEXT(entries[0].Name, "abc\\de");
    // L - K = 3 characters are added to all 6 of the previous path, which gives 9 characters even
    // though L is 12.
    CHECK_TEXT(entries[1].Name, "abc\\def.x");
    CHECK_TEXT(entries[1].Extension, "x");
    CHECK_TEXT(entries[2].Name, "abc\\y");  // "abc/" kept as stored, then changed
    // Offset and size come straight from the record as written.
    CHECK_EQ(entries[1].Offset, 101u);
    CHECK_EQ(entries[2].StoredSize, 3u);
    CHECK(ck.Ops.CloseArchiveFile());
}

TEST(DirectoryFailures) {
    std::vector<uint8_t> one = HmmsysRecord(5, 0, "a.txt", 0, 0);
    std::vector<uint8_t> tooLong = WriteHmmsysRaw(1, one, {});
    // Byte 36 is the directory size field, after the 32-byte signature and the count. It is made
    // far larger than the file.
    Put32(&tooLong, 36, 0x7FFFFFFF);
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"K above L", WriteHmmsysRaw(1, HmmsysRecord(2, 3, "", 0, 0), {}), MemoryError},
        {"second record missing", WriteHmmsysRaw(2, one, {}), MemoryError},
        {"record cut", WriteHmmsysRaw(1, std::vector<uint8_t>(one.begin(), one.end() - 1), {}),
         MemoryError},
        {"directory beyond the file", tooLong, DataReadFailed},
        {"no directory size", std::vector<uint8_t>(tooLong.begin(), tooLong.begin() + 38),
         DataReadFailed},
    };
    CelticKings ck;
    REQUIRE(ck.Ready);
    for (const Case& c : cases) {
        std::string path = scratch.Write("directory.pak", c.Bytes);
        REQUIRE(ck.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 0;
        // Every case still passes ReadHeader, including the 38-byte file whose directory size is
        // cut short, so each failure shows up in ReadDirectory.
        REQUIRE(ck.Ops.ReadHeader(&count));
        // The buffer is sized from the count that ReadHeader reports.
        std::vector<FileEntry> entries(count);
        // A successful ReadDirectory here is itself the failure, reported under the case's name.
        if (ck.Ops.ReadDirectory(&count, entries.data())) check::Fail(__FILE__, __LINE__, c.What);
        CHECK_TEXT(ck.Ops.GetMessageText(), c.Message);
#ifdef _WIN32
        // Unlike a header failure, a directory failure keeps the archive open and locked until
        // CloseArchiveFile.
        CHECK_EQ(RunLockProbe("lock", path), ERROR_LOCK_VIOLATION);  // still open
#endif
        CHECK(ck.Ops.CloseArchiveFile());
    }
}

TEST(HeaderFailuresCloseAndLeaveNoTempFile) {
    std::vector<uint8_t> pack = WriteHmmsys(PackItems());
    std::vector<uint8_t> badSignature = pack;
    // Byte 16 is the 0x1A after the newline in the signature.
    badSignature[16] = 0x1B;
    std::vector<uint8_t> container = WriteLzssContainer(pack);
    std::vector<uint8_t> method197 = container, lowT = container, backwards = container;
    // Byte 12 is the container's 16-bit method field, after "LZSS" and two zero words.
    method197[12] = 197;
    // The chunk offset table starts at byte 14, so a first offset of 13 points inside the
    // container header.
    Put32(&lowT, 14, 13);
    Put32(&backwards, 18, 14);  // chunk 0 would end before it starts
    std::vector<uint8_t> hugeT = container;
    Put32(&hugeT, 14, 0xFFFFFFF0u);
    // 20 bytes keep only the first entry and half of the second entry of a table with several
    // entries.
    std::vector<uint8_t> tableCut(container.begin(), container.begin() + 20);
    std::vector<uint8_t> beyond = container;
    // Chunk 1 is made to start one byte past the end of the file.
    Put32(&beyond, 18, static_cast<uint32_t>(container.size()) + 1);
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"tiny.pak", Bytes("HMM"), HeaderReadFailed},
        {"short.pak", std::vector<uint8_t>(pack.begin(), pack.begin() + 31), HeaderReadFailed},
        {"badsig.pak", badSignature, BadHeader},
        {"nocount.pak", std::vector<uint8_t>(pack.begin(), pack.begin() + 34),
         "Неверный размер считанных данных."},
        {"lzss4.pak", Bytes("LZSS"), HeaderReadFailed},
        {"method.pak", method197, "Данный код не реализован."},
        {"lowt.pak", lowT, DataReadFailed},
        {"backwards.pak", backwards, DataReadFailed},
        {"huget.pak", hugeT, DataReadFailed},
        {"tablecut.pak", tableCut, DataReadFailed},
        {"beyond.pak", beyond, DataReadFailed},
        {"nochunks.pak", Join(WriteLzssChunks({}), {14, 0, 0, 0}), HeaderReadFailed},
        {"notapack.pak", WriteLzssContainer(Pattern(1000, 1)), BadHeader},
    };
    CelticKings ck;
    REQUIRE(ck.Ready);
    for (const Case& c : cases) ck.HeaderFails(scratch.Write(c.File, c.Bytes), c.Message);
}

TEST(ContainerUnpacksIntoATempFileRemovedAtClose) {
    std::vector<PakItem> items = PackItems();
    std::vector<uint8_t> pack = WriteHmmsys(items);
    std::vector<uint8_t> container = WriteLzssContainer(pack);
    // This makes sure compression actually shrank the data, so the unpacking path is the one
    // tested.
    REQUIRE(container.size() < pack.size());
    CelticKings ck;
    REQUIRE(ck.Ready);
    std::string path = scratch.Write("container.pak", container);
    std::vector<FileEntry> entries;
    REQUIRE(ck.Open(path, &entries));
    REQUIRE(entries.size() == items.size());
    CHECK(Listed(TempOf(path)));
#ifdef _WIN32
    CHECK(RunLockProbe("lock", TempOf(path)) != 0);
#else
    // The copy holds whole chunks: the pack and zeros up to the next 32768.
    std::vector<uint8_t> temp = ReadBytes(TempOf(path));
    std::vector<uint8_t> expected = pack;
    // The pack size is rounded up to a whole number of chunks: any size from 1 to 32768 gives
    // 32768.
    expected.resize((pack.size() + PakChunkSize - 1) / PakChunkSize * PakChunkSize, 0);
    CHECK(temp == expected);
#endif
    ck.Ops.SetBufferSize(5000);
    for (size_t i = 0; i < items.size(); ++i) {
        ck.CheckExtracts(entries[i], items[i].Data);
    }
    CHECK(ck.Ops.CloseArchiveFile());
    // Closing removes the temporary copy, and a second close still returns true.
    CHECK(!Listed(TempOf(path)));
    CHECK(ck.Ops.CloseArchiveFile());

    // A plain pack opened next reads from the archive again.
    REQUIRE(ck.Open(scratch.Write("after.pak", pack), &entries));
    std::vector<uint8_t> data;
    CHECK(ck.ToMemory(entries[1], &data));
    CHECK(data == items[1].Data);
    CHECK(ck.Ops.CloseArchiveFile());
}

TEST(StoredChunkIsCopiedUnchanged) {
    std::vector<uint8_t> tail = Mixed(10000, 4);
    std::vector<uint8_t> pack = WriteHmmsys({{"big.bin", Join(Pattern(40000, 3), tail)}});
    std::vector<uint8_t> first(pack.begin(), pack.begin() + PakChunkSize);
    std::vector<uint8_t> rest(pack.begin() + PakChunkSize, pack.end());
    // The first 32768 bytes are written as they are, which marks that chunk as stored. Only the
    // rest is compressed.
    std::vector<uint8_t> container =
        WriteLzssChunks({first, CompressPakChunk(rest.data(), rest.size())});
    CelticKings ck;
    REQUIRE(ck.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(ck.Open(scratch.Write("stored.pak", container), &entries));
    std::vector<uint8_t> data;
    CHECK(ck.ToMemory(entries[0], &data));
    CHECK(data == Join(Pattern(40000, 3), tail));
    CHECK(ck.Ops.CloseArchiveFile());
}

TEST(ChunkStreams) {
    PakStream skip, before, past, long_;
    // P = 0 with m = 1 skips 3 bytes, which stay zero, giving A, 0, 0, 0, B.
    skip.Literal('A').Match(0, 1).Literal('B');
    // 96 back from q = 1 lies before the chunk: the chunk ends there.
    before.Literal('A').Match(4000, 0).Literal('C');
    std::vector<uint8_t> full = Mixed(PakChunkSize, 6), expectedPast = full;
    for (uint32_t i = 0; i < PakChunkSize - 2; ++i) past.Literal(full[i]);
    past.Match(4095, 15).Literal('Z');  // room for two of its 17 bytes
    // Position 4095 is 4096 - 4095 = 1 byte back, so both remaining bytes repeat the byte at
    // 32765. The 'Z' after it never fits.
    expectedPast[PakChunkSize - 2] = expectedPast[PakChunkSize - 1] = full[PakChunkSize - 3];
    // More tokens than the chunk holds: input past what can be used is never needed.
    for (uint32_t i = 0; i < PakChunkSize + 300; ++i) long_.Literal(full[i % PakChunkSize]);
    // The decoder always outputs a whole 32768-byte chunk, so expected bytes are padded with
    // zeros.
    auto starts = [](std::vector<uint8_t> bytes) {
        bytes.resize(PakChunkSize, 0);
        return bytes;
    };
    struct Case {
        const char* What;
        std::vector<uint8_t> Stream;
        std::vector<uint8_t> Expected;
    } cases[] = {
        {"literals", PakStream().Literal(0x41).Literal(0x42).Bytes(), starts({0x41, 0x42})},
        {"overlapping match", PakStream().Literal(0x41).Match(0xFFF, 3).Bytes(),
         starts({0x41, 0x41, 0x41, 0x41, 0x41, 0x41})},
        {"P = 0 skips", skip.Bytes(), starts({'A', 0, 0, 0, 'B'})},
        {"match before the chunk", before.Bytes(), starts({'A'})},
        {"match past the chunk", past.Bytes(), expectedPast},
        {"longer than the chunk", long_.Bytes(), full},
        {"empty chunk", {}, starts({})},
        // 1, then 0100000 and a zero bit from past the end.
        {"one byte", {0xA0}, starts({0x40})},
        // A literal 0x41, then spare bits of the last byte: decoding stops before them.
        {"spare bits", {0xA0, 0xFF}, starts({0x41})},
    };
    CelticKings ck;
    REQUIRE(ck.Ready);
    for (const Case& c : cases) {
        // A stream of exactly 32768 bytes would be taken as a stored chunk rather than decoded.
        REQUIRE(c.Stream.size() != PakChunkSize);
        std::vector<FileEntry> entries;
        REQUIRE(ck.Open(scratch.Write("stream.pak", ContainerOfStream(c.Stream)), &entries));
        std::vector<uint8_t> data;
        CHECK(ck.ToMemory(entries[0], &data));
        if (data != c.Expected) check::Fail(__FILE__, __LINE__, c.What);
        CHECK(ck.Ops.CloseArchiveFile());
    }
}

TEST(TempPathProblems) {
    std::vector<uint8_t> container = WriteLzssContainer(WriteHmmsys(PackItems()));
    CelticKings ck;
    REQUIRE(ck.Ready);

    // A file already at the temporary path is replaced, then removed.
    std::string path = scratch.Write("existing.pak", container);
    // A 100000-byte file placed at the temporary path in advance must not survive the open or the
    // close.
    WriteBytes(TempOf(path), Pattern(100000, 9));
    std::vector<FileEntry> entries;
    REQUIRE(ck.Open(path, &entries));
    CHECK_EQ(entries.size(), 5u);
    CHECK(ck.Ops.CloseArchiveFile());
    CHECK(!Listed(TempOf(path)));

    // A folder in the way: the copy can't be written.
    path = scratch.Write("folder.pak", container);
    REQUIRE(platform::CreateFolder(TempOf(path).c_str()));
    // tempGone is false because the folder itself stays at the temporary path.
    ck.HeaderFails(path, WriteFailed, false);
    CHECK(platform::RemoveFolder(TempOf(path).c_str()));  // left alone, and still empty

    // A path of 254 characters leaves just room for ".temp" and its NUL; 255 don't.
    path = scratch.Write(std::string(254 - scratch.Folder().size(), 'n'), container);
    // 254 characters + 5 for ".temp" + the NUL make 260.
    REQUIRE(path.size() == 254);
    REQUIRE(ck.Open(path, &entries));
    CHECK(Listed(TempOf(path)));
    CHECK(ck.Ops.CloseArchiveFile());
    std::string name(255 - scratch.Folder().size(), 'n');
    path = scratch.Write(name, container);
    REQUIRE(path.size() == 255 && FileExists(path));
    // The 260-character temporary path plus its NUL can't be created, so ReadHeader fails with
    // nothing left behind.
    ck.HeaderFails(path, WriteFailed);
    // A plain pack at such a path needs no copy and opens.
    path = scratch.Write(name, WriteHmmsys(PackItems()));
    REQUIRE(ck.Open(path, &entries));
    CHECK_EQ(entries.size(), 5u);
    CHECK(ck.Ops.CloseArchiveFile());
}
