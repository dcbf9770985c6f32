// The Cossacks FormLib through its exports: the whole contract, the frame and the format.
#include <stdio.h>

#include "GscWriter.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/LockProbeClient.h"
#include "tests/support/TestFiles.h"

namespace {

// The plug-in's name, which PluginPath turns into a library file in every test.
const char* const Plugin = "TEZF_GSC_Cossacks";

// Each archive a test builds is written into this scratch folder and opened from there.
Scratch scratch("gsc");

std::vector<uint8_t> Three(uint8_t a, uint8_t b, uint8_t c) {
    return {a, b, c};
}

// Five items covering forward and back slashes, a dot inside a folder name, an empty entry, a
// 64-byte path with no NUL (60 x plus .dat), and a name that starts with a dot. Only the second
// item is scrambled.
std::vector<GscItem> SampleItems() {
    return {
        {"sound/boom.wav", Bytes("boom"), false},
        {"data\\units\\peasant.bmp", Pattern(10, 1), true},
        {"maps/a.b/readme", {}, false},
        {std::string(60, 'x') + ".dat", Bytes("long"), false},
        {".cfg", Bytes("c"), false},
    };
}

}  // namespace

TEST(ExportsResolveAndReportVersionOne) {
    FormLibClient lib;
    REQUIRE(lib.Load(PluginPath(Plugin)));
    CHECK_EQ(lib.GetVersion(), 1u);
    // Asked twice to show that the answer does not change between calls.
    CHECK_EQ(lib.GetVersion(), 1u);
}

TEST(FreshObjectRefusesOutOfOrderCalls) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    // Before any call the message is the bare word, without the exclamation mark that a failed
    // close reports in later tests.
    CHECK_TEXT(lib.Ops.GetMessageText(), "Ошибка");
    std::string path = scratch.Write("order.gsc", WriteGsc(SampleItems()));

    // GetInfo has not been called yet, so the open is refused with the out-of-order message.
    CHECK(!lib.Ops.OpenArchiveFile(path.c_str()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    uint32_t count = 7;
    FileEntry entry = {};
    // The buffer size is set between the refusals, and ReadHeader below is refused all the same.
    lib.Ops.SetBufferSize(16384);
    CHECK(!lib.Ops.ReadHeader(&count));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    std::vector<uint8_t> memory(16);
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);

    // Opened but not read: the directory and extraction are still out of order.
    FormInfo info;
    // GetInfo returns the pointer it is given. After it the open succeeds, yet ReadDirectory
    // before ReadHeader is still refused.
    CHECK(lib.Ops.GetInfo(&info) == &info);
    REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(InfoOptionsBufferSizeAndAbout) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    CHECK_EQ(gsc.Info.Version, 1u);
    CHECK_EQ(gsc.Info.HasHeader, 1);
    CHECK_EQ(gsc.Info.GameCount, 1u);
    CHECK_TEXT(gsc.Info.ShortName, "GSC Cossacks");
    CHECK_TEXT(gsc.Info.Filter, "GSC Pack(.gsc)+*.gsc+");
    CHECK_TEXT(gsc.Info.Games, "Cossacks");
    CHECK(gsc.Ops.GetAboutText() && gsc.Ops.GetAboutText()[0] != '\0');

    // The plug-in has no options dialog, so ShowOptions returns false and the message says so.
    CHECK(!gsc.Ops.ShowOptions(0, 0));
    CHECK_TEXT(gsc.Ops.GetMessageText(), "Нет опций.");
    // SetBufferSize echoes the size it is given.
    CHECK_EQ(gsc.Ops.SetBufferSize(4096), 4096u);
}

TEST(DeleteAllTwice) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    // The first DeleteAll succeeds, and a second one on the same object returns false.
    CHECK(lib.DeleteAll());
    CHECK(!lib.DeleteAll());
}

TEST(DirectoryFieldsFromRecords) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::vector<GscItem> items = SampleItems();
    std::vector<FileEntry> entries;
    REQUIRE(gsc.Open(scratch.Write("sample.gsc", WriteGsc(items)), &entries));
    REQUIRE(entries.size() == 5);

    struct Expected {
        const char* Name;
        const char* Extension;
        uint32_t Position;
    };
    // The data starts after the 14-byte header and five 81-byte records: 14 + 405 = 419.
    const uint32_t d = GscHeaderSize + 5 * GscRecordSize;
    const std::string longName = std::string(60, 'x') + ".dat";
    // Positions run through the data sizes 4, 10, 0, 4 and 1, so the empty readme and the long
    // name both sit at 14. Slashes become backslashes. The extension is what follows the last dot
    // of the final part, so a dot in a folder name, or a leading dot, gives no extension.
    const Expected expected[] = {
        {"sound\\boom.wav", "wav", 0},
        {"data\\units\\peasant.bmp", "bmp", 4},
        {"maps\\a.b\\readme", "", 14},
        {longName.c_str(), "dat", 14},
        {".cfg", "", 18},
    };
    for (uint32_t i = 0; i < 5; ++i) {
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, d + expected[i].Position);
        CHECK_EQ(entries[i].StoredSize, static_cast<uint32_t>(items[i].Data.size()));
        CHECK_EQ(entries[i].UnpackedSize, entries[i].StoredSize);
        CHECK_EQ(entries[i].Compressed, 0u);
        // Extra carries the record's scramble flag.
        CHECK_EQ(entries[i].Extra, items[i].Scrambled ? 1u : 0u);
    }
    CHECK(gsc.Ops.CloseArchiveFile());
}

TEST(StoredPositionIsAComplementRelativeToDataStart) {
    struct Case {
        uint32_t Stored;
        uint32_t Offset;  // relative to the data start D
    } cases[] = {{0xFFFFFFFF, 0}, {0xFFFFFFF5, 10}, {0x00000000, 0xFFFFFFFF}};
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    // There is one record, so the data starts at 14 + 81 = 95.
    const uint32_t d = GscHeaderSize + GscRecordSize;
    // The listed offset is D plus the complement of the stored value, in 32-bit arithmetic. For
    // example, 0xFFFFFFF5 gives 95 + 10 = 105, and 0 gives 95 + 0xFFFFFFFF, which wraps to 94; the
    // listing accepts all three.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = WriteGsc({{"a.bin", Bytes("abc"), false}});
        Put32(&bytes, GscRecordField(0, 68), c.Stored);
        std::vector<FileEntry> entries;
        REQUIRE(gsc.Open(scratch.Write("position.gsc", bytes), &entries));
        CHECK_EQ(entries[0].Offset, d + c.Offset);
        CHECK(gsc.Ops.CloseArchiveFile());
    }
}

TEST(EmptyDirectoryAndFullWidthPath) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::vector<FileEntry> entries;
    // An archive with no items is just the 14-byte header and lists nothing.
    REQUIRE(gsc.Open(scratch.Write("empty.gsc", WriteGsc({})), &entries));
    CHECK(entries.empty());
    CHECK(gsc.Ops.CloseArchiveFile());

    // 64 path bytes without a NUL are taken whole.
    std::string path64 = "folder/" + std::string(53, 'n') + ".txt";
    // 7 + 53 + 4 = 64 bytes, the full width of the path field.
    REQUIRE(path64.size() == 64);
    REQUIRE(
        gsc.Open(scratch.Write("path64.gsc", WriteGsc({{path64, Bytes("t"), false}})), &entries));
    std::string name64 = "folder\\" + std::string(53, 'n') + ".txt";
    CHECK_TEXT(entries[0].Name, name64.c_str());
    CHECK_TEXT(entries[0].Extension, "txt");
    CHECK(gsc.Ops.CloseArchiveFile());
}

TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> badSignature = WriteGsc({});
    // Byte 5 is the last letter of the six-byte signature.
    badSignature[5] = 'X';
    // Zero bytes and three bytes both fail the header read. Twelve bytes carry a good signature
    // but stop short of the 14-byte header, and they report the data read failure instead.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"zero.gsc", {}, HeaderReadFailed},
        {"short.gsc", Bytes("GSC"), HeaderReadFailed},
        {"badsig.gsc", badSignature, "Неверный заголовок."},
        {"twelve.gsc", Bytes("GSCfmt\1\2\3\4\5\6"), DataReadFailed},
    };
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    for (const Case& c : cases) {
        gsc.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
        CHECK_TEXT(gsc.Ops.GetMessageText(), "Ошибка!");  // the close found nothing
    }
}

TEST(MissingArchiveCannotBeLoaded) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    // A file that does not exist fails with the load message, and the close that follows finds
    // nothing open.
    CHECK(!gsc.Ops.OpenArchiveFile((scratch.Folder() + "missing.gsc").c_str()));
    CHECK_TEXT(gsc.Ops.GetMessageText(), "Невозможно загрузить файл.");
    CHECK(!gsc.Ops.CloseArchiveFile());
}

TEST(DirectoryThatDoesNotFitTheFileIsRefused) {
    // 53024288 x 81 wraps to 32 in 32 bits; the check must not.
    const uint32_t counts[] = {2, 0xFFFFFFFF, 53024288};
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    // A count of 2 asks for one more record than the file holds.
    for (uint32_t n : counts) {
        std::vector<uint8_t> bytes = WriteGsc({{"a.bin", Pattern(10, 3), false}});
        // Offset 10 is the header's 32-bit entry count, after the six-byte signature, the version
        // and the key.
        Put32(&bytes, 10, n);
        std::string path = scratch.Write("toolong.gsc", bytes);
        REQUIRE(gsc.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 0;
        // ReadHeader passes the count on unchecked; only ReadDirectory compares it with the file.
        REQUIRE(gsc.Ops.ReadHeader(&count));
        CHECK_EQ(count, n);
        FileEntry entries[2];
        uint32_t small = n;
        CHECK(!gsc.Ops.ReadDirectory(&small, entries));
        CHECK_TEXT(gsc.Ops.GetMessageText(), DataReadFailed);
        CHECK(gsc.Ops.CloseArchiveFile());  // a failed directory leaves the file open
    }
}

TEST(ExtractsWholeEntriesInChunksOfTheBufferSize) {
    std::vector<uint8_t> big = Pattern(40000, 7);
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(gsc.Open(
        scratch.Write("big.gsc", WriteGsc({{"x/big.bin", big, false}, {"x/empty.bin", {}, false}})),
        &entries));
    std::vector<uint8_t> data;
    // Memory mode comes first and delivers all 40000 bytes in one block.
    CHECK(gsc.ToMemory(entries[0], &data));
    CHECK(data == big);

    struct Case {
        uint32_t BufferSize;
        std::vector<uint32_t> Chunks;
    } cases[] = {
        {16384, {16384, 16384, 7232}},
        {0, {16384, 16384, 7232}},  // no progress otherwise: the default size is used
        {15000, {15000, 15000, 10000}},
        {65536, {40000}},
    };
    // Each chunk is the buffer size until the remainder: 40000 = 16384 + 16384 + 7232, and 15000 +
    // 15000 + 10000. A 65536-byte buffer covers the entry in one chunk.
    for (const Case& c : cases) {
        // SetBufferSize returns whatever it was given, 0 included, even when a default size is
        // used in its place.
        CHECK_EQ(gsc.Ops.SetBufferSize(c.BufferSize), c.BufferSize);
        bool ok = false;
        CHECK_EQ(gsc.ToChunks(entries[0], &data, &ok), c.Chunks);
        CHECK(ok);
        CHECK(data == big);
    }
    bool ok = false;
    // An empty entry delivers no chunk yet still reports success.
    CHECK(gsc.ToChunks(entries[1], &data, &ok).empty());
    CHECK(ok);

    // A real output file receives the same bytes.
    std::string out = scratch.Folder() + "big.out";
    platform::FileHandle file = platform::CreateForWrite(out.c_str());
    REQUIRE(file != platform::NoFile);
    // A real file handle together with a null block selects file mode.
    CHECK(gsc.Ops.ExtractEntry(&entries[0], file, nullptr));
    platform::CloseFile(file);
    CHECK(ReadBytes(out) == big);
    CHECK(gsc.Ops.CloseArchiveFile());
}

TEST(ScrambledEntriesAreDescrambled) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::vector<FileEntry> entries;
    // Stored as 78 79 00, delivered as 00 01 78.
    std::vector<uint8_t> bytes =
        WriteGsc({{"s.bin", Three(0, 1, 0x78), true}, {"p.bin", Three(0, 1, 0x78), false}});
    // The default key 0x7800 is stored little-endian at offset 8, so its high byte 0x78 is byte 9.
    REQUIRE(bytes[9] == 0x78);
    // The scrambled item's bytes sit just before the plain item's last three: 00, 01 and 78, each
    // XORed with 0x78.
    REQUIRE(std::vector<uint8_t>(bytes.end() - 6, bytes.end() - 3) == Three(0x78, 0x79, 0));
    REQUIRE(gsc.Open(scratch.Write("xor.gsc", bytes), &entries));
    std::vector<uint8_t> data;
    CHECK(gsc.ToMemory(entries[0], &data));
    CHECK_EQ(data, Three(0, 1, 0x78));
    CHECK(gsc.ToMemory(entries[1], &data));
    CHECK_EQ(data, Three(0, 1, 0x78));
    // Buffer sizes of one and two bytes split the entry at every boundary, so descrambling has to
    // work on any chunk split.
    for (uint32_t size : {1u, 2u, 16384u}) {
        gsc.Ops.SetBufferSize(size);
        bool ok = false;
        gsc.ToChunks(entries[0], &data, &ok);
        CHECK(ok);
        CHECK_EQ(data, Three(0, 1, 0x78));
    }
    CHECK(gsc.Ops.CloseArchiveFile());
}

// The scrambling byte is the high byte of the header's key (offset 9); the low
// byte plays no part, and archives of other builds carry other bytes.
TEST(ScramblingByteComesFromTheHeader) {
    std::vector<uint8_t> plain = Pattern(5000, 9);
    // The high bytes are 0x78, 0x5A, 0xC3, 0x00 and 0xFF. The low bytes vary to show they are
    // ignored, and 0x0000 leaves scrambled data unchanged.
    const uint16_t keys[] = {0x7800, 0x78A5, 0x5A00, 0xC378, 0x0000, 0xFF01};
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    for (uint16_t key : keys) {
        // Printed so that a failing check can be matched to its key.
        printf("    key: %04X\n", key);
        std::vector<uint8_t> bytes =
            WriteGsc({{"s.bin", plain, true}, {"p.bin", Bytes("plain"), false}}, key);
        std::vector<FileEntry> entries;
        REQUIRE(gsc.Open(scratch.Write("key.gsc", bytes), &entries));
        // Seven does not divide 5000, so the last chunk is short.
        for (uint32_t size : {7u, 16384u}) {
            gsc.Ops.SetBufferSize(size);
            gsc.CheckExtracts(entries[0], plain);
        }
        gsc.CheckExtracts(entries[1], Bytes("plain"));
        CHECK(gsc.Ops.CloseArchiveFile());
    }
}

TEST(EntryBeyondTheFileFailsWithoutOutput) {
    struct Case {
        uint32_t Stored;  // stored position
        uint32_t Size;
    } cases[] = {
        {~0u, 11},           // one byte past the end
        {~100u, 1},          // starts past the end
        {~0u, 0xFFFFFFF0u},  // offset + size wraps
    };
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    // With D = 95 and 10 data bytes: ~0u is position 0, and 11 bytes from there runs one past the
    // end. ~100u starts 90 bytes beyond the end. 0xFFFFFFF0 bytes from position 0 makes offset
    // plus size wrap.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = WriteGsc({{"a.bin", Pattern(10, 5), false}});
        Put32(&bytes, GscRecordField(0, 68), c.Stored);
        Put32(&bytes, GscRecordField(0, 72), c.Size);
        std::vector<FileEntry> entries;
        REQUIRE(gsc.Open(scratch.Write("beyond.gsc", bytes), &entries));
        std::vector<uint8_t> memory(64);
        CHECK(!gsc.Ops.ExtractEntry(&entries[0], nullptr, memory.data()));
        CHECK_TEXT(gsc.Ops.GetMessageText(), DataReadFailed);
        std::vector<uint8_t> data;
        bool ok = true;
        // File mode delivers no chunk before failing, with the same data read message as memory
        // mode.
        CHECK(gsc.ToChunks(entries[0], &data, &ok).empty());
        CHECK(!ok);
        CHECK_TEXT(gsc.Ops.GetMessageText(), DataReadFailed);
        CHECK(gsc.Ops.CloseArchiveFile());
    }
}

TEST(CloseTwiceAndReopenWithoutNewInfo) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::string path = scratch.Write("twice.gsc", WriteGsc(SampleItems()));
    std::vector<FileEntry> entries;
    REQUIRE(gsc.Open(path, &entries));
    CHECK(gsc.Ops.CloseArchiveFile());
    // Nothing is open any more, so the second close fails with the generic error.
    CHECK(!gsc.Ops.CloseArchiveFile());
    CHECK_TEXT(gsc.Ops.GetMessageText(), "Ошибка!");

    // The state bits stay: a second archive opens without a new GetInfo, and
    // extraction after close fails instead of touching a closed handle.
    std::vector<uint8_t> data;
    CHECK(!gsc.ToMemory(entries[0], &data));
    REQUIRE(gsc.Open(path, &entries));
    CHECK_EQ(entries.size(), 5u);
    CHECK(gsc.ToMemory(entries[0], &data));
    CHECK(data == Bytes("boom"));
    CHECK(gsc.Ops.CloseArchiveFile());
}

TEST(CyrillicArchivePath) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::vector<FileEntry> entries;
    // The archive's own file name is Cyrillic, and it is written and opened through the same path
    // string.
    REQUIRE(gsc.Open(scratch.Write("архив.gsc", WriteGsc(SampleItems())), &entries));
    CHECK_EQ(entries.size(), 5u);
    CHECK(gsc.Ops.CloseArchiveFile());
}

#ifdef _WIN32
TEST(ArchiveIsHeldWhileOpen) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::string path = scratch.Write("held.gsc", WriteGsc(SampleItems()));
    REQUIRE(gsc.Ops.OpenArchiveFile(path.c_str()));
    // While the plug-in holds the archive, another process can neither open it for writing nor
    // lock it. Both work once the archive is closed.
    CHECK_EQ(RunLockProbe("write", path), ERROR_SHARING_VIOLATION);
    CHECK_EQ(RunLockProbe("lock", path), ERROR_LOCK_VIOLATION);
    CHECK(gsc.Ops.CloseArchiveFile());
    CHECK_EQ(RunLockProbe("write", path), 0);
    CHECK_EQ(RunLockProbe("lock", path), 0);
}

TEST(ArchiveHeldByOthersCannotBeOpened) {
    FormLibSession gsc(Plugin);
    REQUIRE(gsc.Ready);
    std::string path = scratch.Write("other.gsc", WriteGsc(SampleItems()));
    std::u16string wide = platform::Utf16FromCp1251(path.c_str());
    // On Windows wchar_t is 16 bits, so the UTF-16 string is passed on as it is.
    const wchar_t* name = reinterpret_cast<const wchar_t*>(wide.c_str());

    // A handle with write access that shares both reading and writing. While it is open, the
    // plug-in's open is refused with the load message.
    HANDLE writer = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    REQUIRE(writer != INVALID_HANDLE_VALUE);
    CHECK(!gsc.Ops.OpenArchiveFile(path.c_str()));
    CHECK_TEXT(gsc.Ops.GetMessageText(), "Невозможно загрузить файл.");
    CloseHandle(writer);

    HANDLE locker =
        CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(locker != INVALID_HANDLE_VALUE);
    // A read handle locks the first byte, and this time the refusal carries the file-size message.
    REQUIRE(LockFile(locker, 0, 0, 1, 0));
    CHECK(!gsc.Ops.OpenArchiveFile(path.c_str()));
    CHECK_TEXT(gsc.Ops.GetMessageText(), "Невозможно узнать размер файла.");
    UnlockFile(locker, 0, 0, 1, 0);
    CloseHandle(locker);
    CHECK(!gsc.Ops.CloseArchiveFile());  // the refused open left nothing open
}

TEST(DeleteAllLeavesAnOpenArchiveHeld) {
    std::string path = scratch.Write("orphan.gsc", WriteGsc(SampleItems()));
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    FormInfo info;
    lib.Ops.GetInfo(&info);
    REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
    // DeleteAll succeeds with an archive still open, and the archive stays locked afterwards.
    CHECK(lib.DeleteAll());
    CHECK_EQ(RunLockProbe("lock", path), ERROR_LOCK_VIOLATION);
}
#endif
