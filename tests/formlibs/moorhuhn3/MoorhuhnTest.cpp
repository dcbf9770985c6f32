// The Moorhuhn III FormLib through its exports.
#include "MoorhuhnWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/LockProbeClient.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_DAT_MoorhuhnIII";

Scratch scratch("moorhuhn3");

// Covers both slash kinds, an empty entry, a dot only in a folder name and a name that is only a
// dot and an extension; the last two give no extension.
std::vector<MoorhuhnItem> SampleItems() {
    return {
        {"gfx/chicken.bmp", Pattern(300, 1)},
        {"sound\\shot.wav", Bytes("bang")},
        {"empty.txt", {}},
        {"maps/a.b/readme", Bytes("r")},
        {".cfg", Bytes("c")},
    };
}

}  // namespace

TEST(InfoAndAbout) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    CHECK_EQ(lib.Info.Version, 1u);
    CHECK_EQ(lib.Info.HasHeader, 1);
    CHECK_EQ(lib.Info.GameCount, 1u);
    CHECK_TEXT(lib.Info.ShortName, "DAT MoorhuhnIII");
    CHECK_TEXT(lib.Info.Filter, "DAT Pack(.dat)+*.dat+");
    CHECK_TEXT(lib.Info.Games, "Moorhuhn III");
    CHECK_TEXT(lib.Ops.GetAboutText(), "Автор: команда Tezarium.");
    // With no options to show, ShowOptions returns false and leaves the message checked next.
    CHECK(!lib.Ops.ShowOptions(0, 0));
    CHECK_TEXT(lib.Ops.GetMessageText(), "Нет опций.");
}

TEST(FreshObjectRefusesOutOfOrderCalls) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    // An empty archive is enough for the out-of-order checks.
    CheckFreshObjectRefuses(lib, scratch.Write("order.dat", WriteMoorhuhn({})));
}

TEST(DirectoryFieldsFromRecords) {
    std::vector<MoorhuhnItem> items = SampleItems();
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("sample.dat", WriteMoorhuhn(items)), &entries));
    REQUIRE(entries.size() == items.size());
    struct Expected {
        const char* Name;
        const char* Extension;
    } expected[] = {
        {"gfx\\chicken.bmp", "bmp"},
        {"sound\\shot.wav", "wav"},
        {"empty.txt", "txt"},
        {"maps\\a.b\\readme", ""},
        {".cfg", ""},
    };
    uint32_t offset = MoorhuhnBlockSize * 7;  // header, five records, end record
    for (uint32_t i = 0; i < entries.size(); ++i) {
        uint32_t size = static_cast<uint32_t>(items[i].Data.size());
        CHECK_EQ(entries[i].Index, i);
        CHECK_TEXT(entries[i].Name, expected[i].Name);
        CHECK_TEXT(entries[i].Extension, expected[i].Extension);
        CHECK_EQ(entries[i].Offset, offset);
        CHECK_EQ(entries[i].StoredSize, size);
        CHECK_EQ(entries[i].UnpackedSize, size);
        // Records carry no compression, so both sizes equal the item's data size.
        CHECK_EQ(entries[i].Compressed, 0u);
        CHECK_EQ(entries[i].Extra, 0u);
        // Entries follow each other with no padding, so each offset is the previous one plus its
        // size.
        offset += size;
    }
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        CHECK(lib.ToMemory(entries[i], &data));
        CHECK(data == items[i].Data);
    }
    lib.Ops.SetBufferSize(128);
    bool ok = false;
    // The 300-byte first entry, read with a 128-byte buffer, arrives as two full chunks and a
    // 44-byte rest.
    CHECK_EQ(lib.ToChunks(entries[0], &data, &ok), (std::vector<uint32_t>{128, 128, 44}));
    CHECK(ok);
    CHECK(data == items[0].Data);
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(EndRecordDecidesByItsFirstFourBytes) {
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    // An empty archive still has its end record and lists nothing.
    REQUIRE(lib.Open(scratch.Write("none.dat", WriteMoorhuhn({})), &entries));
    CHECK(entries.empty());
    CHECK(lib.Ops.CloseArchiveFile());

    // A record whose name begins with four asterisks ends the directory.
    std::vector<MoorhuhnItem> items = {
        {"a.txt", Bytes("a")}, {"****.txt", Bytes("b")}, {"c.txt", Bytes("c")}};
    REQUIRE(lib.Open(scratch.Write("stars.dat", WriteMoorhuhn(items)), &entries));
    // Listing stops at the asterisk record, so c.txt after it is never reached.
    REQUIRE(entries.size() == 1);
    CHECK_TEXT(entries[0].Name, "a.txt");
    CHECK(lib.Ops.CloseArchiveFile());

    // Three asterisks are not enough.
    items[1].Name = "***.txt";
    REQUIRE(lib.Open(scratch.Write("three.dat", WriteMoorhuhn(items)), &entries));
    CHECK_EQ(entries.size(), 3u);
    CHECK_TEXT(entries[1].Name, "***.txt");
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(NameWithoutNulIsCutAtItsField) {
    // 48 name bytes without a NUL, followed by the offset: the name stops at 48 and
    // the record's numbers stay its own.
    std::string full = "folder/" + std::string(37, 'n') + ".txt";
    REQUIRE(full.size() == 48);
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(
        scratch.Write("name48.dat", WriteMoorhuhn({{full, Bytes("one")}, {"b.bin", Bytes("two")}})),
        &entries));
    REQUIRE(entries.size() == 2);
    // Forward slashes come back as backslashes even in a name that has no NUL.
    std::string cut = "folder\\" + std::string(37, 'n') + ".txt";
    CHECK_TEXT(entries[0].Name, cut.c_str());
    CHECK_TEXT(entries[0].Extension, "txt");
    // A size of 3 shows the size field after the name and the offset was read as this record's
    // own.
    CHECK_EQ(entries[0].StoredSize, 3u);
    CHECK_TEXT(entries[1].Name, "b.bin");
    std::vector<uint8_t> data;
    CHECK(lib.ToMemory(entries[1], &data));
    CHECK(data == Bytes("two"));
    CHECK(lib.Ops.CloseArchiveFile());
}

TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> good = WriteMoorhuhn({{"a.txt", Bytes("a")}, {"b.txt", Bytes("b")}});
    std::vector<uint8_t> badSignature = good;
    badSignature[8] = '_';
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 64);
    std::vector<uint8_t> signatureOnly(good.begin(), good.begin() + 9);
    // Records but no end record, ending on a record boundary or inside a record.
    std::vector<uint8_t> noEnd(good.begin(), good.begin() + 3 * 64);
    std::vector<uint8_t> partial(good.begin(), good.begin() + 3 * 64 + 30);
    // The expected messages split the failures: too few bytes for the signature, or a cut inside a
    // record, fail the read; a wrong signature, or a file that runs out on a block boundary before
    // any end record, is a bad header.
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"short.dat", Bytes("MH3 V1"), HeaderReadFailed},
        {"badsig.dat", badSignature, BadHeader},
        {"header64.dat", headerOnly, BadHeader},
        {"sig9.dat", signatureOnly, BadHeader},
        {"noend.dat", noEnd, BadHeader},
        {"partial.dat", partial, HeaderReadFailed},
    };
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    for (const Case& c : cases) {
        std::string path = scratch.Write(c.File, c.Bytes);
        lib.Ops.ShowOptions(0, 0);  // a message that must not survive the failure
        REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 99;
        CHECK(!lib.Ops.ReadHeader(&count));
        CHECK_TEXT(lib.Ops.GetMessageText(), c.Message);
        // Closing reports failure and sets its own message, because the failed header already
        // closed the file.
        CHECK(!lib.Ops.CloseArchiveFile());
        CHECK_TEXT(lib.Ops.GetMessageText(), "Ошибка!");
#ifdef _WIN32
        // On Windows the write lock probe must return 0 for the file that the failure closed.
        CHECK_EQ(RunLockProbe("write", path), 0);
#endif
    }
}

TEST(TableThatDoesNotFitTheFileIsRefused) {
    // 0x04000000 x 64 wraps to 0 in 32 bits; the check must not.
    const uint32_t counts[] = {1000, 0xFFFFFFFF, 0x04000000};
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::string path = scratch.Write("table.dat", WriteMoorhuhn({{"a.txt", Bytes("a")}}));
    // Each count replaces the header's 1 and needs more records than the one-item file holds; 1000
    // records alone need 64000 bytes.
    for (uint32_t n : counts) {
        uint32_t count = 0;
        REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
        REQUIRE(lib.Ops.ReadHeader(&count));
        CHECK_EQ(count, 1u);
        FileEntry entries[2];
        count = n;
        CHECK(!lib.Ops.ReadDirectory(&count, entries));
        CHECK_TEXT(lib.Ops.GetMessageText(), DataReadFailed);
        CHECK(lib.Ops.CloseArchiveFile());  // a failed directory leaves the file open
    }
}

TEST(EntryBeyondTheFileFails) {
    std::vector<uint8_t> bytes = WriteMoorhuhn({{"a.txt", Bytes("abc")}});
    // Record 0 starts at 64, and its size field sits at +52, after the 48-byte name and the
    // offset; a size of 4 for the 3 data bytes reaches one byte past the end of the file.
    Put32(&bytes, MoorhuhnRecord(0) + 52, 4);  // one byte past the end
    FormLibSession lib(Plugin);
    REQUIRE(lib.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(lib.Open(scratch.Write("beyond.dat", bytes), &entries));
    std::vector<uint8_t> data;
    CHECK(!lib.ToMemory(entries[0], &data));
    CHECK_TEXT(lib.Ops.GetMessageText(), DataReadFailed);
    bool ok = true;
    // Chunked extraction yields no chunks and reports the failure through ok.
    CHECK(lib.ToChunks(entries[0], &data, &ok).empty());
    CHECK(!ok);
    CHECK(lib.Ops.CloseArchiveFile());
}
