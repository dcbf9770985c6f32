// The host's settings: a 596-byte record kept beside the program as "<name>.cfg".
#pragma once

#include <stddef.h>
#include <stdint.h>

const size_t PathSize = 260;
const size_t SearchTextSize = 20;
const uint32_t MinBufferSize = 16384;
const uint32_t MaxBufferSize = 16777216;

const uint32_t PageSelect = 0x10000;
const uint32_t PageList = 0x20000;
const uint32_t PageHistory = 1;
const uint32_t PageExtract = 2;
const uint32_t PageView = 4;
const uint32_t PageOptions = 8;
const uint32_t PageAbout = 16;
const uint32_t TopPages = 0xFFFF0000;
const uint32_t BottomPages = 0x0000FFFF;

const uint32_t PartStatusBar = 1;
const uint32_t PartPanel = 2;

const uint8_t LayoutByFolders = 1;
const uint8_t LayoutByFormats = 2;
const uint8_t SearchByText = 1;
const uint8_t SearchByExtension = 2;

// The file is this record's memory image, little-endian, texts in Windows-1251.
struct SettingsRecord {
    char Signature[8];
    uint8_t ProgramVersion[4];
    int32_t WindowWidth;
    int32_t WindowHeight;
    uint32_t PageMask;
    uint32_t WindowParts;
    int32_t ColumnWidths[4];
    char ExtractFolder[PathSize];
    char PluginFolder[PathSize];
    uint8_t LayoutMode;
    uint8_t SearchMode;
    uint8_t Padding1[2];
    uint32_t ExtractBufferSize;
    char SearchText[SearchTextSize];
    uint8_t AutoView;
    uint8_t Padding2[3];
};

const size_t SettingsFileSize = 596;
static_assert(sizeof(SettingsRecord) == SettingsFileSize, "the settings file is 596 bytes");
static_assert(offsetof(SettingsRecord, WindowWidth) == 12, "WindowWidth");
static_assert(offsetof(SettingsRecord, PageMask) == 20, "PageMask");
static_assert(offsetof(SettingsRecord, ColumnWidths) == 28, "ColumnWidths");
static_assert(offsetof(SettingsRecord, ExtractFolder) == 44, "ExtractFolder");
static_assert(offsetof(SettingsRecord, PluginFolder) == 304, "PluginFolder");
static_assert(offsetof(SettingsRecord, LayoutMode) == 564, "LayoutMode");
static_assert(offsetof(SettingsRecord, ExtractBufferSize) == 568, "ExtractBufferSize");
static_assert(offsetof(SettingsRecord, SearchText) == 572, "SearchText");
static_assert(offsetof(SettingsRecord, AutoView) == 592, "AutoView");

// Screen figures the window placement depends on (system metrics).
struct ScreenMetrics {
    int32_t FrameWidth;
    int32_t FrameHeight;
    int32_t MenuHeight;
    int32_t CaptionHeight;
    int32_t FullScreenWidth;
    int32_t FullScreenHeight;
};

class CSettings {
public:
    CSettings(const char* programFolder, const char* programName);

    SettingsRecord Record;
    char SettingsPath[PathSize];

    // The file when it exists and has exactly 596 bytes; the record is untouched otherwise.
    bool ReadFromFile();
    bool WriteToFile() const;
    void SetDefaults(const char* programFolder, int32_t minWidth, int32_t minHeight);
    // Read or default, then make the fields safe to use: every text ends inside its
    // field and the buffer size lies in range. True when the file was read.
    bool Load(const char* programFolder, int32_t minWidth, int32_t minHeight);
    void Repair();
    // The search field's text, cut to 19 characters.
    void SetSearchText(const char* text);
};

// Keeps a stored window size inside [minimum, full screen] (unsigned, so a negative
// width counts as too large) and centres the window.
void PlaceWindow(SettingsRecord* record, int32_t minWidth, int32_t minHeight,
                 const ScreenMetrics& screen, int32_t* x, int32_t* y);
// First start, without a settings file: two thirds of the work area (left, top,
// right, bottom), never less than the minimum nor more than the full screen,
// centred in the work area.
void FirstStartPlacement(SettingsRecord* record, int32_t minWidth, int32_t minHeight,
                         const ScreenMetrics& screen, const int32_t workArea[4], int32_t* x,
                         int32_t* y);
// The buffer size rule of the Options page: anything outside the range becomes 16384.
uint32_t CheckedBufferSize(uint32_t size);
