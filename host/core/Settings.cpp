/*
 * Reads, writes and defaults the 596-byte settings record at programFolder + programName + ".cfg",
 * and places the main window. Load reads the file or falls back to defaults, and always runs
 * Repair afterwards, so the texts and the buffer size are usable whichever way the record was
 * filled. An empty SettingsPath, left when the path did not fit, makes every read and write fail.
 * PlaceWindow clamps a stored size and centres it on the full screen, while FirstStartPlacement
 * picks two thirds of the work area.
 */
#include "Settings.h"

#include <string.h>

#include "Text.h"
#include "platform/File.h"

// Record() value-initialises the record to zeros before any read or default.
CSettings::CSettings(const char* programFolder, const char* programName) : Record() {
    if (!FormatText(SettingsPath, sizeof SettingsPath, "%s%s.cfg", programFolder, programName)) {
        SettingsPath[0] = '\0';
    }
}

bool CSettings::ReadFromFile() {
    if (!SettingsPath[0]) return false;
    platform::FileHandle file = platform::OpenForSharedRead(SettingsPath);
    if (file == platform::NoFile) return false;
    uint64_t size = 0;
    // A file of any other size is ignored.
    bool ok = platform::QueryFileSize(file, &size) && size == SettingsFileSize;
    // Reading into a local copy leaves Record untouched when the read fails part-way.
    SettingsRecord read;
    ok = ok && platform::ReadExactAt(file, 0, &read, sizeof read) == platform::ReadResult::Ok;
    platform::CloseFile(file);
    if (ok) Record = read;
    return ok;
}

bool CSettings::WriteToFile() const {
    if (!SettingsPath[0]) return false;
    platform::FileHandle file = platform::CreateForWrite(SettingsPath);
    if (file == platform::NoFile) return false;
    bool written = platform::WriteAll(file, &Record, sizeof Record);
    // The file is closed even after a failed write, and both steps must succeed for true.
    return platform::CloseFile(file) && written;
}

void CSettings::SetDefaults(const char* programFolder, int32_t minWidth, int32_t minHeight) {
    SettingsRecord& r = Record;
    memset(r.Signature, 0, sizeof r.Signature);
    // Seven bytes go into the zeroed eight, so the signature ends with a NUL.
    memcpy(r.Signature, "TEZConf", 7);
    r.ProgramVersion[0] = 1;
    r.ProgramVersion[1] = 0;
    r.ProgramVersion[2] = 0;
    r.ProgramVersion[3] = 0;
    r.WindowWidth = minWidth;
    r.WindowHeight = minHeight;
    r.PageMask = PageSelect | PageHistory;
    r.WindowParts = PartStatusBar | PartPanel;
    for (int32_t& width : r.ColumnWidths) width = 100;
    // A folder too long for the field is left empty rather than cut.
    if (!FormatText(r.ExtractFolder, PathSize, "%sExtract\\", programFolder)) {
        r.ExtractFolder[0] = '\0';
    }
    if (!FormatText(r.PluginFolder, PathSize, "%sPlug\\", programFolder)) {
        r.PluginFolder[0] = '\0';
    }
    r.LayoutMode = LayoutByFolders;
    r.SearchMode = SearchByText;
    r.ExtractBufferSize = MinBufferSize;
    CopyText(r.SearchText, SearchTextSize, "Что искать");
    r.AutoView = 0;
}

bool CSettings::Load(const char* programFolder, int32_t minWidth, int32_t minHeight) {
    bool read = ReadFromFile();
    if (!read) SetDefaults(programFolder, minWidth, minHeight);
    Repair();
    return read;
}

void CSettings::Repair() {
    // A file from elsewhere may hold texts without their NUL; they end at the field's edge.
    Record.ExtractFolder[PathSize - 1] = '\0';
    Record.PluginFolder[PathSize - 1] = '\0';
    Record.SearchText[SearchTextSize - 1] = '\0';
    // A chunk size of 0 would stop a FormLib's copy loop from advancing.
    Record.ExtractBufferSize = CheckedBufferSize(Record.ExtractBufferSize);
}

void CSettings::SetSearchText(const char* text) {
    size_t length = strlen(text);
    // Cut to SearchTextSize - 1 bytes so that the NUL fits.
    if (length > SearchTextSize - 1) length = SearchTextSize - 1;
    memcpy(Record.SearchText, text, length);
    Record.SearchText[length] = '\0';
}

void PlaceWindow(SettingsRecord* record, int32_t minWidth, int32_t minHeight,
                 const ScreenMetrics& screen, int32_t* x, int32_t* y) {
    // A stored width of -5 reads as 4294967291 here and is replaced by minWidth.
    uint32_t width = static_cast<uint32_t>(record->WindowWidth);
    uint32_t height = static_cast<uint32_t>(record->WindowHeight);
    if (width < static_cast<uint32_t>(minWidth) ||
        width > static_cast<uint32_t>(screen.FullScreenWidth)) {
        record->WindowWidth = minWidth;
    }
    if (height < static_cast<uint32_t>(minHeight) ||
        height > static_cast<uint32_t>(screen.FullScreenHeight)) {
        record->WindowHeight = minHeight;
    }
    // Rounded down, also when the screen is smaller than the window.
    int32_t dx = screen.FullScreenWidth - record->WindowWidth;
    int32_t dy = screen.FullScreenHeight - record->WindowHeight;
    *x = dx >= 0 ? dx / 2 : -((1 - dx) / 2);
    *y = dy >= 0 ? dy / 2 : -((1 - dy) / 2);
}

void FirstStartPlacement(SettingsRecord* record, int32_t minWidth, int32_t minHeight,
                         const ScreenMetrics& screen, const int32_t workArea[4], int32_t* x,
                         int32_t* y) {
    int32_t workWidth = workArea[2] - workArea[0];
    int32_t workHeight = workArea[3] - workArea[1];
    // A work area of 1920 by 1040 gives 1280 by 693.
    int32_t width = workWidth * 2 / 3;
    int32_t height = workHeight * 2 / 3;
    // Kept by PlaceWindow at the next start: no larger than the full screen.
    if (width > screen.FullScreenWidth) width = screen.FullScreenWidth;
    if (height > screen.FullScreenHeight) height = screen.FullScreenHeight;
    if (width < minWidth) width = minWidth;
    if (height < minHeight) height = minHeight;
    record->WindowWidth = width;
    record->WindowHeight = height;
    *x = workArea[0] + (workWidth - width) / 2;
    *y = workArea[1] + (workHeight - height) / 2;
}

uint32_t CheckedBufferSize(uint32_t size) {
    // 0 and 16777217 both become 16384, while 16777216 stays.
    return size < MinBufferSize || size > MaxBufferSize ? MinBufferSize : size;
}
