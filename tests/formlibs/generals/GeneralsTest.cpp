// The C&C Generals FormLib through its exports: big-endian header and records, the
// directory loaded up to the data start, and plain extraction.
#include "BigWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ChunkPipe.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibClient.h"
#include "tests/support/LockProbeClient.h"
#include "tests/support/TestFiles.h"

namespace {

const char* const OutOfOrder = "Неочередной вызов функции!";
const char* const DataReadFailed = "Ошибка чтения данных.";
const char* const HeaderReadFailed = "Ошибка чтения заголовка.";
const char* const BadHeader = "Неверный заголовок файла.";

const std::string& Folder() {
    static std::string folder = ScratchFolder("generals");
    return folder;
}

std::string WriteArchive(const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = Folder() + name;
    WriteBytes(path, bytes);
    return path;
}

struct Big : FormLibClient {
    FormInfo Info = {};
    bool Ready = false;
    Big() {
        Ready = Bind(PluginPath("TEZF_BIG_CCGenerals"));
        if (Ready) Ops.GetInfo(&Info);
    }
    bool Open(const std::string& path, std::vector<FileEntry>* entries) {
        uint32_t count = 0;
        if (!Ops.OpenArchiveFile(path.c_str()) || !Ops.ReadHeader(&count)) return false;
        entries->assign(count, FileEntry());
        if (!Ops.ReadDirectory(&count, entries->data())) return false;
        entries->resize(count);
        return true;
    }
    bool ToMemory(const FileEntry& entry, std::vector<uint8_t>* data) {
        data->assign(entry.UnpackedSize, 0xEE);
        return Ops.ExtractEntry(&entry, nullptr, data->data());
    }
    std::vector<uint32_t> ToChunks(const FileEntry& entry, std::vector<uint8_t>* data, bool* ok) {
        ChunkPipe pipe;
        data->clear();
        *ok = pipe.Ready() && Ops.ExtractEntry(&entry, pipe.WriteEnd(), nullptr);
        return pipe.Ready() ? pipe.TakeChunks(data) : std::vector<uint32_t>();
    }
};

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
    Big big;
    REQUIRE(big.Ready);
    CHECK_EQ(big.Info.Version, 1u);
    CHECK_EQ(big.Info.HasHeader, 1);
    CHECK_EQ(big.Info.GameCount, 1u);
    CHECK_TEXT(big.Info.ShortName, "BIG CCGenerals");
    CHECK_TEXT(big.Info.Filter, "BIG Pack(.big)+*.big+");
    CHECK_TEXT(big.Info.Games, "Command&Conquer Generals");
    CHECK_TEXT(big.Ops.GetAboutText(), "Автор: команда Tezarium.");
}

TEST(ReaderOperationsKeepTheCallOrder) {
    FormLibClient lib;
    REQUIRE(lib.Bind(PluginPath("TEZF_BIG_CCGenerals")));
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
    std::string path = WriteArchive("order.big", WriteBig(SampleItems()));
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
        Big big;
        REQUIRE(big.Ready);
        std::vector<FileEntry> entries;
        REQUIRE(big.Open(WriteArchive(trailer ? "game.big" : "other.big", bytes), &entries));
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
        CHECK(big.ToMemory(entries[3], &data));
        CHECK(data == items[3].Data);
        CHECK(big.Ops.CloseArchiveFile());
    }
}

TEST(NumbersAreBigEndian) {
    std::vector<BigItem> items(258);
    for (uint32_t i = 0; i < 258; ++i) items[i] = {"e" + std::to_string(i), Pattern(2, i)};
    std::vector<uint8_t> bytes = WriteBig(items);
    CHECK_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
             (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x02}));
    const uint8_t offset[4] = {0x00, 0x01, 0x00, 0x00};
    const uint8_t size[4] = {0x00, 0x00, 0x01, 0x02};
    for (int k = 0; k < 4; ++k) {
        bytes[BigRecordAt(bytes, 257) + k] = offset[k];
        bytes[BigRecordAt(bytes, 257) + 4 + k] = size[k];
    }
    Big big;
    REQUIRE(big.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(big.Open(WriteArchive("many.big", bytes), &entries));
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
    SetBe32(&tooMany, 8, static_cast<uint32_t>(tooMany.size()) / 9);
    std::vector<uint8_t> huge = WriteBig({});
    SetBe32(&huge, 8, 0xFFFFFFFF);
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
    Big big;
    REQUIRE(big.Ready);
    for (const Case& c : cases) {
        std::string path = WriteArchive(c.File, c.Bytes);
        REQUIRE(big.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 99;
        CHECK(!big.Ops.ReadHeader(&count));
        CHECK_EQ(count, 0u);
        CHECK_TEXT(big.Ops.GetMessageText(), c.Message);
        CHECK(!big.Ops.CloseArchiveFile());
        CHECK_TEXT(big.Ops.GetMessageText(), "Ошибка!");
#ifdef _WIN32
        CHECK_EQ(RunLockProbe("write", path), 0);
#endif
    }
    // The largest count that fits is accepted by the header.
    std::vector<uint8_t> most = WriteBig({});
    most.resize(16 + 9 * 3);
    SetBe32(&most, 8, 3);
    REQUIRE(big.Ops.OpenArchiveFile(WriteArchive("most.big", most).c_str()));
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
    for (uint32_t h : {0u, 21u, static_cast<uint32_t>(good.size()) + 1, 0xFFFFFFFFu}) {
        std::vector<uint8_t> bytes = good;
        SetBe32(&bytes, 12, h);
        cases.push_back({"h.big", bytes});
    }
    std::vector<uint8_t> cut = good;  // H one byte short: the last path loses its NUL
    SetBe32(&cut, 12, static_cast<uint32_t>(BigRecordAt(good, 4)) - 1);
    cases.push_back({"cut.big", cut});
    std::vector<uint8_t> oneMore = good;
    SetBe32(&oneMore, 8, 5);
    cases.push_back({"onemore.big", oneMore});
    items[2].Path = std::string(260, 'p');
    cases.push_back({"long260.big", WriteBig(items)});
    ByteWriter noH;  // N = 0 and the file ends before H
    noH.Raw("BIGF", 4).U32(0).U32Be(0);
    cases.push_back({"noh.big", noH.Bytes});

    Big big;
    REQUIRE(big.Ready);
    for (const Case& c : cases) {
        std::string path = WriteArchive(c.File, c.Bytes);
        REQUIRE(big.Ops.OpenArchiveFile(path.c_str()));
        uint32_t count = 0;
        REQUIRE(big.Ops.ReadHeader(&count));
        std::vector<FileEntry> entries(count + 1);
        CHECK(!big.Ops.ReadDirectory(&count, entries.data()));
        CHECK_TEXT(big.Ops.GetMessageText(), DataReadFailed);
        CHECK(big.Ops.CloseArchiveFile());
    }

    // A path of 259 characters is the longest taken; H = F with no data is fine.
    items[2].Path = std::string(255, 'p') + ".txt";
    std::vector<FileEntry> entries;
    REQUIRE(big.Open(WriteArchive("long259.big", WriteBig(items)), &entries));
    CHECK_EQ(std::string(entries[2].Name), items[2].Path);
    CHECK(big.Ops.CloseArchiveFile());
    REQUIRE(big.Open(WriteArchive("nodata.big", WriteBig({{"a.txt", {}}}, true)), &entries));
    CHECK_EQ(entries.size(), 1u);
    CHECK(big.Ops.CloseArchiveFile());
}

TEST(ExtractsStoredEntries) {
    std::vector<uint8_t> large = Pattern(40000, 9);
    std::vector<BigItem> items = SampleItems();
    items.push_back({"data/large.bin", large});
    std::vector<uint8_t> bytes = WriteBig(items);
    // Record 1 moved to end 1 byte past the file.
    SetBe32(&bytes, BigRecordAt(bytes, 1), static_cast<uint32_t>(bytes.size()) - 699);
    Big big;
    REQUIRE(big.Ready);
    std::vector<FileEntry> entries;
    REQUIRE(big.Open(WriteArchive("extract.big", bytes), &entries));
    std::vector<uint8_t> data;
    CHECK(big.ToMemory(entries[4], &data));
    CHECK(data == large);
    bool ok = false;
    CHECK_EQ(big.ToChunks(entries[4], &data, &ok), (std::vector<uint32_t>{16384, 16384, 7232}));
    CHECK(ok);
    CHECK(data == large);
    CHECK(big.ToMemory(entries[0], &data));
    CHECK(data == items[0].Data);

    CHECK(!big.ToMemory(entries[1], &data));
    CHECK_TEXT(big.Ops.GetMessageText(), DataReadFailed);
    ok = true;
    CHECK(big.ToChunks(entries[1], &data, &ok).empty());
    CHECK(!ok);
    CHECK_TEXT(big.Ops.GetMessageText(), DataReadFailed);
    CHECK(big.Ops.CloseArchiveFile());
}
