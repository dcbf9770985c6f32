// The C&C Generals FormLib through its exports: big-endian header and records, the
// directory loaded up to the data start, and plain extraction.
#include "BigWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibChecks.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const Plugin = "TEZF_BIG_CCGenerals";

Scratch scratch("generals");

// The last path is 18 + 200 + 4 = 222 characters, long enough to reach beyond H - 22.
std::vector<BigItem> SampleItems() {
    return {
        {"data\\ini\\weapon.ini", Bytes("Weapon GattlingGun\r\nEnd\r\n")},
        {"art/textures/tank.tga", Pattern(700, 1)},
        {"maps/a.b/readme", Bytes("r")},
        {"data\\audio\\speech\\" + std::string(200, 's') + ".wav", Pattern(3, 2)},
    };
}

}  // namespace

TEST(InfoAndAbout) {
    FormLibSession big(Plugin);
    REQUIRE(big.Ready);
    CHECK_EQ(big.Info.Version, 1u);
    CHECK_EQ(big.Info.HasHeader, 1);
    CHECK_EQ(big.Info.GameCount, 1u);
    CHECK_TEXT(big.Info.ShortName, "BIG CCGenerals");
    CHECK_TEXT(big.Info.Filter, "BIG Pack(.big)+*.big+");
    CHECK_TEXT(big.Info.Games, "Command&Conquer Generals");
    CHECK_TEXT(big.Ops.GetAboutText(), "Автор: команда Tezarium.");
}

// As with every reader export, calls fail with OutOfOrder until GetInfo, and ReadDirectory fails
// before ReadHeader.
TEST(ReaderOperationsKeepTheCallOrder) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath(Plugin)));
    uint32_t count = 3;
    FileEntry entry = {};
    uint8_t memory[1];
    CHECK(!lib.Ops.ReadHeader(&count));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);

    FormInfo info;
    lib.Ops.GetInfo(&info);
    std::string path = scratch.Write("order.big", WriteBig(SampleItems()));
    REQUIRE(lib.Ops.OpenArchiveFile(path.c_str()));
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(lib.Ops.CloseArchiveFile());
}

// With and without the game's trailer after the records: the last record, whose
// path reaches into what H - 22 bytes would have left out, reads whole either way.
TEST(DirectoryFieldsFromRecords) {
    std::vector<BigItem> items = SampleItems();
    const std::string longName = "data\\audio\\speech\\" + std::string(200, 's') + ".wav";
    for (bool trailer : {true, false}) {
        std::vector<uint8_t> bytes = WriteBig(items, trailer);
        // The data starts after the 16-byte header, four records of 9 fixed bytes (offset, size,
        // NUL) and paths of 19, 21, 15 and 222 characters, so d = 329, or 337 with the trailer.
        const uint32_t d = BigHeaderSize + 4 * 9 + 19 + 21 + 15 + 222 + (trailer ? 8 : 0);
        struct Expected {
            const char* Name;
            const char* Extension;
            uint32_t Offset, Size;
        } expected[] = {
            {"data\\ini\\weapon.ini", "ini", d, 25},
            {"art\\textures\\tank.tga", "tga", d + 25, 700},
            {"maps\\a.b\\readme", "", d + 725, 1},
            {longName.c_str(), "wav", d + 726, 3},
        };
        FormLibSession big(Plugin);
        REQUIRE(big.Ready);
        std::vector<FileEntry> entries;
        REQUIRE(big.Open(scratch.Write(trailer ? "game.big" : "other.big", bytes), &entries));
        REQUIRE(entries.size() == 4);
        for (uint32_t i = 0; i < 4; ++i) {
            CHECK_EQ(entries[i].Index, i);
            CHECK_TEXT(entries[i].Name, expected[i].Name);
            CHECK_TEXT(entries[i].Extension, expected[i].Extension);
            CHECK_EQ(entries[i].Offset, expected[i].Offset);
            CHECK_EQ(entries[i].StoredSize, expected[i].Size);
            CHECK_EQ(entries[i].UnpackedSize, expected[i].Size);
            CHECK_EQ(entries[i].Compressed, 0u);
            CHECK_EQ(entries[i].Extra, 0u);
        }
        std::vector<uint8_t> data;
        // The long-named last entry extracts, so its record was read whole.
        CHECK(big.ToMemory(entries[3], &data));
        CHECK(data == items[3].Data);
        CHECK(big.Ops.CloseArchiveFile());
    }
}

TEST(NumbersAreBigEndian) {
    std::vector<BigItem> items(258);
    for (uint32_t i = 0; i < 258; ++i) items[i] = {"e" + std::to_string(i), Pattern(2, i)};
    std::vector<uint8_t> bytes = WriteBig(items);
    // The count 258 is written big-endian as 00 00 01 02.
    CHECK_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
             (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x02}));
    const uint8_t offset[4] = {0x00, 0x01, 0x00, 0x00};
    const uint8_t size[4] = {0x00, 0x00, 0x01, 0x02};
    for (int k = 0; k < 4; ++k) {
        // Record 257 gets offset 0x00010000 and size 0x00000102, which must read as 65536 and 258.
        bytes[BigRecordAt(bytes, 257) + k] = offset[k];
        bytes[BigRecordAt(bytes, 257) + 4 + k] = size[k];
    }
    FormLibSession big(Plugin);
    REQUIRE(big.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(big.Open(scratch.Write("many.big", bytes), &entries));
    CHECK_EQ(entries.size(), 258u);
    CHECK_TEXT(entries[257].Name, "e257");
    CHECK_EQ(entries[257].Offset, 65536u);
    CHECK_EQ(entries[257].StoredSize, 258u);
    CHECK(big.Ops.CloseArchiveFile());
}

// ReadHeader closes the archive on each of its failures.
TEST(HeaderFailuresCloseTheArchive) {
    std::vector<uint8_t> lowerF = WriteBig(SampleItems());
    lowerF[3] = 'f';
    // A count whose 9-byte minimum records cannot fit the file.
    std::vector<uint8_t> tooMany = WriteBig(SampleItems());
    // Each record needs at least 9 bytes, so size / 9 records cannot fit behind the 16-byte
    // header.
    Put32Be(&tooMany, 8, static_cast<uint32_t>(tooMany.size()) / 9);
    std::vector<uint8_t> huge = WriteBig({});
    // 9 × 0xFFFFFFFF overflows 32 bits; the count must still be refused.
    Put32Be(&huge, 8, 0xFFFFFFFF);
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } cases[] = {
        {"three.big", Bytes("BIG"), HeaderReadFailed},
        {"lowerf.big", lowerF, BadHeader},
        {"ten.big", Bytes("BIGF\1\2\3\4\0\0"), HeaderReadFailed},
        {"toomany.big", tooMany, BadHeader},
        {"huge.big", huge, BadHeader},
    };
    FormLibSession big(Plugin);
    REQUIRE(big.Ready);
    for (const Case& c : cases) {
        big.CheckHeaderCloses(scratch.Write(c.File, c.Bytes), c.Message);
        CHECK_TEXT(big.Ops.GetMessageText(), "Ошибка!");  // the close found nothing
    }
    // The largest count that fits is accepted by the header.
    std::vector<uint8_t> most = WriteBig({});
    // 16 + 27 bytes hold exactly three minimum records of 9 bytes.
    most.resize(16 + 9 * 3);
    Put32Be(&most, 8, 3);
    REQUIRE(big.Ops.OpenArchiveFile(scratch.Write("most.big", most).c_str()));
    uint32_t count = 0;
    CHECK(big.Ops.ReadHeader(&count));
    CHECK_EQ(count, 3u);
    CHECK(big.Ops.CloseArchiveFile());
}

// The data start H bounds the directory: below 22, beyond the file or a record
// running past it fails with the read message, and the archive stays open.
TEST(DirectoryFailures) {
    std::vector<BigItem> items = SampleItems();
    std::vector<uint8_t> good = WriteBig(items, false);
    struct Case {
        const char* File;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases;
    // H values of 0, 21, one past the file size and 0xFFFFFFFF all leave the directory unreadable.
    for (uint32_t h : {0u, 21u, static_cast<uint32_t>(good.size()) + 1, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = good;
        Put32Be(&bytes, 12, h);
        cases.push_back({"h.big", bytes});
    }
    std::vector<uint8_t> cut = good;  // H one byte short: the last path loses its NUL
    Put32Be(&cut, 12, static_cast<uint32_t>(BigRecordAt(good, 4)) - 1);
    cases.push_back({"cut.big", cut});
    std::vector<uint8_t> oneMore = good;
    // A count of 5 over four records makes the fifth come from past H.
    Put32Be(&oneMore, 8, 5);
    cases.push_back({"onemore.big", oneMore});
    items[2].Path = std::string(260, 'p');
    cases.push_back({"long260.big", WriteBig(items)});
    ByteWriter noH;  // N = 0 and the file ends before H
    // This 12-byte header has a total of 0 and a count of 0. ReadHeader accepts it, and the
    // directory then fails because H is missing.
    noH.Raw("BIGF", 4).U32(0).U32Be(0);
    cases.push_back({"noh.big", noH.Bytes});

    FormLibSession big(Plugin);
    REQUIRE(big.Ready);
    for (const Case& c : cases) {
        std::string path = scratch.Write(c.File, c.Bytes);
        REQUIRE(big.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 0;
        REQUIRE(big.Ops.ReadHeader(&count));
        // One spare slot lets ReadDirectory have room even when count is 0.
        std::vector<FileEntry> entries(count + 1);
        CHECK(!big.Ops.ReadDirectory(&count, entries.data()));
        CHECK_TEXT(big.Ops.GetMessageText(), DataReadFailed);
        CHECK(big.Ops.CloseArchiveFile());
    }

    // A path of 259 characters is the longest taken; H = F with no data is fine.
    items[2].Path = std::string(255, 'p') + ".txt";
    std::vector<FileEntry> entries;
    REQUIRE(big.Open(scratch.Write("long259.big", WriteBig(items)), &entries));
    CHECK_EQ(std::string(entries[2].Name), items[2].Path);
    CHECK(big.Ops.CloseArchiveFile());
    // A single item with no data puts H at the end of the file.
    REQUIRE(big.Open(scratch.Write("nodata.big", WriteBig({{"a.txt", {}}}, true)), &entries));
    CHECK_EQ(entries.size(), 1u);
    CHECK(big.Ops.CloseArchiveFile());
}

TEST(ExtractsStoredEntries) {
    std::vector<uint8_t> large = Pattern(40000, 9);
    std::vector<BigItem> items = SampleItems();
    items.push_back({"data/large.bin", large});
    std::vector<uint8_t> bytes = WriteBig(items);
    // Record 1 moved to end 1 byte past the file.
    Put32Be(&bytes, BigRecordAt(bytes, 1), static_cast<uint32_t>(bytes.size()) - 699);
    FormLibSession big(Plugin);
    REQUIRE(big.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(big.Open(scratch.Write("extract.big", bytes), &entries));
    // 40000 bytes in the default 16384-byte chunks give 16384, 16384 and 40000 - 32768 = 7232.
    CHECK_EQ(big.CheckExtracts(entries[4], large), (std::vector<uint32_t>{16384, 16384, 7232}));
    std::vector<uint8_t> data;
    CHECK(big.ToMemory(entries[0], &data));
    CHECK(data == items[0].Data);

    // The entry that runs past the file is refused with DataReadFailed after the others extracted.
    big.CheckRefuses(entries[1], DataReadFailed);
    CHECK(big.Ops.CloseArchiveFile());
}
