// The settings record and file: defaults, which files are taken, repair, placement.
#include <string.h>

#include "host/core/Settings.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

// This is a folder separate from the path tests, shared by every settings test here.
const std::string& Folder() {
    static std::string folder = ScratchFolder("host-settings");
    return folder;
}

const int32_t MinWidth = 478, MinHeight = 360;

// The file format is the raw in-memory image of the record, so these bytes are exactly what a
// written or accepted file holds.
std::vector<uint8_t> RecordBytes(const SettingsRecord& record) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

}  // namespace

// The settings path is the folder plus the name plus ".cfg". With no file present, Load fills in
// defaults, deriving the Extract and Plug folders from the program folder it is given.
TEST(SettingsDefaultsWithoutFile) {
    CSettings settings(Folder().c_str(), "TezNone");
    CHECK_EQ(std::string(settings.SettingsPath), Folder() + "TezNone.cfg");
    settings.Load("C:\\Tez\\", MinWidth, MinHeight);
    const SettingsRecord& r = settings.Record;
    CHECK_TEXT(r.Signature, "TEZConf");
    CHECK_EQ(r.ProgramVersion[0], 1);
    CHECK_EQ(r.ProgramVersion[1], 0);
    CHECK_EQ(r.WindowWidth, MinWidth);
    CHECK_EQ(r.WindowHeight, MinHeight);
    CHECK_EQ(r.PageMask, 0x10001u);
    CHECK_EQ(r.WindowParts, 3u);
    for (int32_t width : r.ColumnWidths) CHECK_EQ(width, 100);
    CHECK_TEXT(r.ExtractFolder, "C:\\Tez\\Extract\\");
    CHECK_TEXT(r.PluginFolder, "C:\\Tez\\Plug\\");
    CHECK_EQ(r.LayoutMode, 1);
    CHECK_EQ(r.SearchMode, 1);
    CHECK_EQ(r.ExtractBufferSize, 16384u);
    CHECK_TEXT(r.SearchText, "Что искать");
    // Ten characters giving a strlen of 10 shows that the default text is stored at one byte per
    // letter.
    CHECK_EQ(strlen(r.SearchText), 10u);
    CHECK_EQ(r.AutoView, 0);

    // The written file is the 596-byte record image, and its first 8 bytes are "TEZConf" with its
    // NUL.
    REQUIRE(settings.WriteToFile());
    std::vector<uint8_t> file = ReadBytes(settings.SettingsPath);
    CHECK_EQ(file.size(), 596u);
    CHECK(file.size() > 8 && memcmp(file.data(), "TEZConf", 8) == 0);
    CHECK(file == RecordBytes(r));
}

// Only a file of exactly 596 bytes is taken; its signature is not examined.
TEST(SettingsFileSizes) {
    // The other signature shows that an accepted file is taken without its signature being
    // checked.
    SettingsRecord stored = {};
    memcpy(stored.Signature, "OTHERSIG", 8);
    stored.WindowWidth = 800;
    stored.ExtractBufferSize = 65536;
    strcpy(stored.ExtractFolder, "D:\\Out\\");
    std::vector<uint8_t> bytes = RecordBytes(stored);
    struct {
        size_t Size;
        bool Taken;
    } cases[] = {{595, false}, {596, true}, {597, false}, {0, false}};
    for (const auto& c : cases) {
        std::vector<uint8_t> file = bytes;
        // Growing the record to 597 bytes pads it with 0x5A; 595 and 0 cut it short.
        file.resize(c.Size, 0x5A);
        WriteBytes(Folder() + "TezSize.cfg", file);
        // A fresh object for each case keeps a record accepted in one case from carrying into the
        // next.
        CSettings settings(Folder().c_str(), "TezSize");
        settings.Load("C:\\Tez\\", MinWidth, MinHeight);
        CHECK_EQ(settings.ReadFromFile(), c.Taken);
        CHECK_TEXT(settings.Record.ExtractFolder, c.Taken ? "D:\\Out\\" : "C:\\Tez\\Extract\\");
        CHECK_EQ(settings.Record.ExtractBufferSize, c.Taken ? 65536u : 16384u);
        CHECK_EQ(settings.Record.WindowWidth, c.Taken ? 800 : MinWidth);
    }
}

// Texts without their NUL are cut at the edge of their field; a buffer size out of
// range becomes 16384; everything else is kept as read.
TEST(SettingsRepairedAtLoad) {
    struct {
        uint32_t Stored, Used;
    } sizes[] = {{0, 16384},           {16383, 16384},    {16384, 16384},     {65536, 65536},
                 {16777216, 16777216}, {16777217, 16384}, {0xFFFFFFFF, 16384}};
    // Both ends of the range are kept: 16384 and 16777216 survive, while 16383, 16777217 and
    // larger are replaced.
    for (const auto& size : sizes) {
        SettingsRecord stored;
        // The 'A' fill leaves no NUL in any text field, so the lengths checked below come only
        // from the repair.
        memset(&stored, 'A', sizeof stored);
        stored.ExtractBufferSize = size.Stored;
        // These values differ from the defaults, and they must survive the load to show that only
        // the texts and the buffer size are touched.
        stored.LayoutMode = 2;
        stored.AutoView = 7;
        WriteBytes(Folder() + "TezRepair.cfg", RecordBytes(stored));
        CSettings settings(Folder().c_str(), "TezRepair");
        settings.Load("C:\\Tez\\", MinWidth, MinHeight);
        const SettingsRecord& r = settings.Record;
        CHECK_EQ(strlen(r.ExtractFolder), 259u);
        CHECK_EQ(strlen(r.PluginFolder), 259u);
        CHECK_EQ(strlen(r.SearchText), 19u);
        CHECK_EQ(r.ExtractBufferSize, size.Used);
        CHECK_EQ(r.LayoutMode, 2);
        CHECK_EQ(r.AutoView, 7);
    }
}

// At most 19 bytes are kept: 25 letters are cut to the first 19, while a short text and an empty
// one are stored as they are.
TEST(SettingsSearchTextCutTo19) {
    CSettings settings(Folder().c_str(), "TezSearch");
    settings.SetSearchText("abcdefghijklmnopqrstuvwxy");
    CHECK_TEXT(settings.Record.SearchText, "abcdefghijklmnopqrs");
    settings.SetSearchText("Ящик");
    CHECK_TEXT(settings.Record.SearchText, "Ящик");
    settings.SetSearchText("");
    CHECK_TEXT(settings.Record.SearchText, "");
}

// Sizes outside [minimum, full screen] fall back to the minimum, compared unsigned;
// the window is centred in the full-screen area.
TEST(SettingsWindowPlacement) {
    // The full-screen area is 1280 by 994. An 800 by 600 window is placed at (1280-800)/2 = 240
    // and (994-600)/2 = 197; the minimum size gives 401 and 317.
    ScreenMetrics screen = {4, 4, 19, 18, 1280, 994};
    struct {
        int32_t Width, Height, WantWidth, WantHeight, X, Y;
    } cases[] = {
        {0, 0, MinWidth, MinHeight, 401, 317},
        {800, 600, 800, 600, 240, 197},
        {1280, 994, 1280, 994, 0, 0},
        {1281, 995, MinWidth, MinHeight, 401, 317},
        {-800, -600, MinWidth, MinHeight, 401, 317},
        {MinWidth - 1, 500, MinWidth, 500, 401, 247},
    };
    for (const auto& c : cases) {
        SettingsRecord record = {};
        record.WindowWidth = c.Width;
        record.WindowHeight = c.Height;
        // Starting at -1 shows that the position is written in every case.
        int32_t x = -1, y = -1;
        PlaceWindow(&record, MinWidth, MinHeight, screen, &x, &y);
        CHECK_EQ(record.WindowWidth, c.WantWidth);
        CHECK_EQ(record.WindowHeight, c.WantHeight);
        CHECK_EQ(x, c.X);
        CHECK_EQ(y, c.Y);
    }
}

// Two thirds of the work area, centred in it; never below the minimum.
TEST(SettingsFirstStartPlacement) {
    // A 1280 by 1024 work area gives 1280*2/3 = 853 and 1024*2/3 = 682 after truncation, centred
    // at (1280-853)/2 = 213 and (1024-682)/2 = 171. For the third case, two thirds of 600 by 500
    // falls below 478 by 360, so the minimum is used.
    ScreenMetrics screen = {4, 4, 19, 18, 1280, 994};
    struct {
        int32_t Work[4];
        int32_t Width, Height, X, Y;
    } cases[] = {
        {{0, 0, 1280, 1024}, 853, 682, 213, 171},
        {{0, 30, 1920, 1080}, 1280, 700, 320, 205},  // the full screen caps it
        {{100, 0, 700, 500},
         MinWidth,
         MinHeight,
         100 + (600 - MinWidth) / 2,
         (500 - MinHeight) / 2},
    };
    for (const auto& c : cases) {
        SettingsRecord record = {};
        int32_t x = -1, y = -1;
        // The work area is passed as left, top, right, bottom; in the second case the top of 30 is
        // added to (1050-700)/2, giving 205.
        FirstStartPlacement(&record, MinWidth, MinHeight, screen, c.Work, &x, &y);
        CHECK_EQ(record.WindowWidth, c.Width);
        CHECK_EQ(record.WindowHeight, c.Height);
        CHECK_EQ(x, c.X);
        CHECK_EQ(y, c.Y);
    }
}

// This is the same range rule that Load applies to the stored buffer size: values from 16384 to
// 16777216 pass, and anything else becomes 16384.
TEST(SettingsBufferSizeRule) {
    CHECK_EQ(CheckedBufferSize(65536), 65536u);
    CHECK_EQ(CheckedBufferSize(0), 16384u);
    CHECK_EQ(CheckedBufferSize(1000), 16384u);
    CHECK_EQ(CheckedBufferSize(20000000), 16384u);
    CHECK_EQ(CheckedBufferSize(16777216), 16777216u);
}
