/*
 * Runs the host's main window and owns everything in it: the settings, the plug-in loader, the
 * panel, the status bar and the seven pages. The constructor makes these objects. Init then
 * creates their windows, fits sizes to the font, places and shows the window, and loads FormLibs
 * and ViewLibs. An open archive lives in Open from a successful open until CloseArchive. Its
 * entries are listed by index in the virtual list, whose selection notifications keep
 * Open->Selection in step. PageMask holds a top and a bottom page bit, and each page switch or
 * report ends in Relayout placing the visible parts.
 */
#include "MainApp.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/core/Detect.h"
#include "host/core/Extract.h"
#include "host/core/Layout.h"
#include "host/core/PathTools.h"
#include "host/core/Pattern.h"
#include "host/core/Text.h"
#include "host/core/View.h"
#include "Pages.h"
#include "Window.h"
#include "res/resource.h"
#include "platform/System.h"

// Set by the constructor and reset by the destructor; while a MainApp exists, this points at it.
MainApp* App = nullptr;

namespace {

// Ties one page's bit in PageMask to its menu command and its panel button. MainCommand maps the
// command to the bit, and the Refresh methods check the menu item and press the button from it.
struct PageControl {
    uint32_t Bit;
    UINT Command;
    int Button;
};

// Kept in the same order as the pages array in RefreshTopArea, which pairs the two by index.
const PageControl TopControls[] = {
    {PageSelect, IDM_SELECTPAGE, IDC_PANEL_SELECT},
    {PageList, IDM_LISTPAGE, IDC_PANEL_LIST},
};
// Kept in the same order as the page arrays in RefreshBottomArea and Relayout, which pair them by
// index.
const PageControl BottomControls[] = {
    {PageHistory, IDM_HISTORYPAGE, IDC_PANEL_HISTORY},
    {PageExtract, IDM_EXTRACTPAGE, IDC_PANEL_EXTRACT},
    {PageView, IDM_VIEWPAGE, IDC_PANEL_VIEW},
    {PageOptions, IDM_OPTIONSPAGE, IDC_PANEL_OPTIONS},
    {PageAbout, IDM_ABOUTPAGE, IDC_PANEL_ABOUT},
};

}  // namespace

MainApp::MainApp() {
    App = this;
    // Without the program's path, every name derived from it is empty.
    if (!platform::ProgramPath(ProgramPath, sizeof ProgramPath)) ProgramPath[0] = '\0';
    CPathTools::FolderOf(ProgramPath, ProgramFolder, sizeof ProgramFolder);
    CPathTools::NameOf(ProgramPath, ProgramFileName, sizeof ProgramFileName);
    CPathTools::SplitExtension(ProgramFileName, ProgramName, sizeof ProgramName, nullptr, 0);
    Screen.FrameWidth = GetSystemMetrics(SM_CXFRAME);
    Screen.FrameHeight = GetSystemMetrics(SM_CYFRAME);
    Screen.MenuHeight = GetSystemMetrics(SM_CYMENU);
    Screen.CaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    // The minimum window starts as the frame alone, plus menu and caption in height; Init and
    // FitToFont add the content. Example: frame 4, menu 19 and caption 22 give a minimum height of
    // 49 before Init.
    MinWidth = 2 * Screen.FrameWidth;
    MinHeight = 2 * Screen.FrameHeight + Screen.MenuHeight + Screen.CaptionHeight;
    Settings.reset(new CSettings(ProgramFolder, ProgramName));
    Loader.reset(new CLoadLibs());
    Window.reset(new CMainWindow());
    Panel.reset(new CPanel(*this));
    StatusBar.reset(new CStatusBar());
    SelectPage.reset(new CSelectPage(*this));
    ListPage.reset(new CListPage(*this));
    HistoryPage.reset(new CHistoryPage(*this));
    ExtractPage.reset(new CExtractPage(*this));
    ViewPage.reset(new CViewPage(*this));
    OptionsPage.reset(new COptionsPage(*this));
    AboutPage.reset(new CAboutPage(*this));
}

MainApp::~MainApp() {
    // The archive is released first, while the plug-ins it was opened through are still loaded.
    Open.reset();
    Loader.reset();
    App = nullptr;
}

bool MainApp::Init(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                          ICC_PROGRESS_CLASS | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
    ModuleInstance = instance;
    // Room for the content in the default layout. It is added before LoadSettings, so the saved
    // size is checked against it.
    MinWidth += 470;
    MinHeight += 310;
    LoadSettings();

    char title[40];
    const uint8_t* version = Settings->Record.ProgramVersion;
    // The version bytes come from the settings record; a title longer than 40 bytes is cut.
    FormatText(title, sizeof title, "Tezarium v%d.%d", version[0], version[1]);
    Window->Create(instance, title);
    HWND main = Window->Handle();
    Prompts.reset(new CWindowPrompts(main));
    Progress.reset(new CProgressDialog(instance, main));

    // All windows are created before FitToFont, which measures the panel and the bottom pages.
    Panel->Create(instance, main, IDD_PAGEPANEL);
    StatusBar->Create(instance, main);
    SelectPage->Create(instance, main, IDD_SELECTPAGE);
    ListPage->Create(instance, main, IDD_LISTPAGE);
    HistoryPage->Create(instance, main, IDD_HISTORYPAGE);
    ExtractPage->Create(instance, main, IDD_EXTRACTPAGE);
    ViewPage->Create(instance, main, IDD_VIEWPAGE);
    OptionsPage->Create(instance, main, IDD_OPTIONSPAGE);
    AboutPage->Create(instance, main, IDD_ABOUTPAGE);
    FitToFont();
    DragAcceptFiles(main, TRUE);

    // The window is sized and placed while still hidden, without a repaint; InitialX and InitialY
    // were set by FitToFont.
    MoveWindow(main, InitialX, InitialY, Settings->Record.WindowWidth,
               Settings->Record.WindowHeight, FALSE);
    RefreshWindowParts();
    RefreshTopArea();
    RefreshBottomArea();
    ShowWindow(main, SW_SHOW);
    UpdateWindow(main);

    // Plug-ins load after the window is shown, so their reports appear in the History page and
    // their counts in the status bar.
    LoadFormLibs();
    LoadViewLibs();
    ReportMessage("Готов к работе.");
    // Init always returns true; failing to load plug-ins only leaves reports.
    return true;
}

namespace {

// The size a freshly made dialog takes: its window, or more where a control
// reaches beyond it (dialog units rounded up under a wider font).
SIZE NaturalSize(HWND dialog) {
    RECT window = {}, client = {};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    LONG right = client.right, bottom = client.bottom;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT box;
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        // Child rectangles are mapped into the dialog's client coordinates before they are
        // compared with the client size.
        right = std::max(right, box.right);
        bottom = std::max(bottom, box.bottom);
    }
    // The non-client part (window minus client) is added to the larger of the client and the
    // furthest child. Example: a window 300 wide with a 290 client and a child reaching x 320
    // gives 330.
    return SIZE{window.right - window.left + right - client.right,
                window.bottom - window.top + bottom - client.bottom};
}

}  // namespace

// The panel and the pages were made from their templates in the dialog font, so
// their first size is what their controls take in it. Where the font is wider
// than the layout's pixels allow (Wine's), the panel, the bottom band and the
// minimum window grow; elsewhere they stay as they are.
void MainApp::FitToFont() {
    const int32_t pageWidth = 360;  // the minimum window's page width beside the panel
    // The panel is never narrower than the layout's own PanelWidth.
    PanelPixels = std::max<int32_t>(PanelWidth, NaturalSize(Panel->Window()).cx);
    // Only the panel and the five bottom pages are measured; the top pages are not.
    int32_t widest = pageWidth, tallest = BottomBandHeight;
    CPage* pages[] = {HistoryPage.get(), ExtractPage.get(), ViewPage.get(), OptionsPage.get(),
                      AboutPage.get()};
    for (CPage* page : pages) {
        // A page whose dialog could not be made is skipped.
        if (!page->Window()) continue;
        SIZE size = NaturalSize(page->Window());
        widest = std::max<int32_t>(widest, size.cx);
        tallest = std::max<int32_t>(tallest, size.cy);
    }
    BandPixels = tallest;
    // Only the surplus over the layout sizes is added. Example: PanelWidth 120 with a panel
    // measured at 140, and pages at most 380 wide, add 20 + 20 = 40.
    MinWidth += (PanelPixels - PanelWidth) + (widest - pageWidth);
    MinHeight += BandPixels - BottomBandHeight;
    // On a first start the window is placed within the work area. Otherwise the saved place is
    // checked again against the larger minimum.
    if (FirstStart) {
        RECT work = {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const int32_t area[4] = {work.left, work.top, work.right, work.bottom};
        FirstStartPlacement(&Settings->Record, MinWidth, MinHeight, Screen, area, &InitialX,
                            &InitialY);
    } else {
        PlaceWindow(&Settings->Record, MinWidth, MinHeight, Screen, &InitialX, &InitialY);
    }
}

bool MainApp::LoadSettings() {
    // A settings file that cannot be loaded counts as the first start.
    FirstStart = !Settings->Load(ProgramFolder, MinWidth, MinHeight);
    WindowParts = Settings->Record.WindowParts;
    // The saved PageMask is not read: each run starts on the Select and History pages.
    PageMask = PageSelect | PageHistory;
    Screen.FullScreenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    Screen.FullScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    // The window is placed here against the minimum before FitToFont; FitToFont places it again
    // once the minimum has grown.
    PlaceWindow(&Settings->Record, MinWidth, MinHeight, Screen, &InitialX, &InitialY);
    return true;
}

bool MainApp::SaveSettings() {
    SettingsRecord& record = Settings->Record;
    RECT outer;
    // The outer window size is kept; if GetWindowRect fails, the old size stays.
    if (GetWindowRect(Window->Handle(), &outer)) {
        record.WindowWidth = outer.right - outer.left;
        record.WindowHeight = outer.bottom - outer.top;
    }
    for (int i = 0; i < 4; ++i) {
        int width = ListPage->ColumnWidth(i);
        // A width of 0 keeps the stored width.
        if (width != 0) record.ColumnWidths[i] = width;
    }
    char search[SearchTextSize];
    // The search text is read from the Extract page's edit box, not from the record.
    ExtractPage->ReadSearchText(search, sizeof search);
    Settings->SetSearchText(search);
    Settings->WriteToFile();
    return true;
}

// Plug-ins.

const FormOps& MainApp::FormLib(int32_t index) const {
    // Callers keep index within the loaded FormLibs: SelectedFormLib after a range check,
    // Open->FormLibIndex, or a loop index below FormLibCount.
    return Loader->FormLibs[static_cast<size_t>(index)].Operations;
}

// The status bar shows only the counts of bound plug-ins.
void MainApp::ShowPluginCounts() {
    char text[40];
    FormatText(text, sizeof text, "F: %d,V: %d", static_cast<int>(Loader->FormLibCount()),
               static_cast<int>(Loader->ViewLibCount()));
    SetStatusText(text);
}

bool MainApp::LoadFormLibs() {
    // Unloading first closes any open archive without asking.
    UnloadFormLibs();
    char text[100];
    if (!Loader->ScanFormLibs(Settings->Record.PluginFolder)) {
        ReportMessage("Нет загруженных библиотек форматов.");
        ShowPluginCounts();
        return false;
    }
    uint32_t count = Loader->FormLibCount();
    FormatText(text, sizeof text, "Загружено %d библиотек форматов.", static_cast<int>(count));
    ReportMessage(text);
    ShowPluginCounts();
    FormLibCount = count;
    // -1 means no FormLib is chosen, which makes Open detect the format.
    SelectedFormLib = -1;
    for (uint32_t i = 0; i < count; ++i) {
        FormInfo info = {};
        FormLib(static_cast<int32_t>(i)).GetInfo(&info);
        // Each row keeps its FormLib index as its parameter, which SelectFormLibRow searches by.
        SelectPage->AddFormLibAtTop(info.ShortName ? info.ShortName : "", static_cast<int>(i));
    }
    // Open is enabled even with no FormLib chosen, since detection can pick one.
    EnableOpen(true);
    return true;
}

bool MainApp::LoadViewLibs() {
    UnloadViewLibs();
    char text[100];
    if (!Loader->ScanViewLibs(Settings->Record.PluginFolder)) {
        ReportMessage("Нет загруженных библиотек просмотра.");
        ShowPluginCounts();
        return false;
    }
    uint32_t count = Loader->ViewLibCount();
    FormatText(text, sizeof text, "Загружено %d библиотек просмотра.", static_cast<int>(count));
    ReportMessage(text);
    ShowPluginCounts();
    ViewLibCount = count;
    SelectedViewLib = -1;
    for (uint32_t i = 0; i < count; ++i) {
        ViewInfo info = {};
        Loader->ViewLibs[i].Operations.GetInfo(&info);
        // Each row keeps its ViewLib index as its parameter.
        ViewPage->AddViewLibAtTop(info.Name ? info.Name : "", static_cast<int>(i));
    }
    return true;
}

bool MainApp::UnloadFormLibs() {
    // The archive is closed without asking, even when no FormLibs are loaded; false then means
    // there was nothing to unload.
    CloseArchive(false);
    if (FormLibCount == 0) return false;
    SelectPage->ClearFormLibs();
    FormLibCount = 0;
    SelectedFormLib = -1;
    Window->Enable(IDM_OPEN, false);
    SelectPage->EnableActions(false);
    if (Loader->FormLibCount()) Loader->FreeFormLibs();
    return true;
}

bool MainApp::UnloadViewLibs() {
    if (ViewLibCount != 0) {
        ViewPage->ClearViewLibs();
        ViewLibCount = 0;
        SelectedViewLib = -1;
        if (Loader->ViewLibCount()) Loader->FreeViewLibs();
    }
    return true;
}

void MainApp::UnloadAll() {
    // The archive is closed before the FormLibs that read it are released.
    CloseArchive(false);
    if (ViewLibCount) UnloadViewLibs();
    if (FormLibCount) UnloadFormLibs();
}

// The open archive.

bool MainApp::OpenArchiveCommand() {
    // Without a chosen FormLib the dialog offers every format and the file's
    // content decides.
    bool detect = SelectedFormLib < 0;
    // A chosen index past the loaded FormLibs ends the command without a report.
    if (Loader->FormLibCount() == 0 ||
        (!detect && static_cast<uint32_t>(SelectedFormLib) >= Loader->FormLibCount())) {
        return false;
    }
    // If the user declines to close the current archive, the command ends.
    if (!CloseArchive(true)) return false;
    OpenPath[0] = '\0';
    // In detection mode the dialog's filter lists every FormLib's patterns. Otherwise it uses the
    // chosen FormLib's filter, saved by ShowFormLibInfo.
    std::string filter = CPathTools::OpenFilter(detect ? AllPatternsFilter().c_str() : OpenFilter);
    Choice choice =
        Prompts->ChooseOpenFile(OpenPath, sizeof OpenPath, filter.data(), filter.size());
    // The chosen path must be held in Windows-1251, the host's text encoding; a path that cannot
    // be is refused.
    if (choice == Choice::NotRepresentable) {
        ReportMessage("Путь к файлу не записывается в кодировке Windows-1251.");
        return false;
    }
    if (choice != Choice::Chosen) {
        ReportMessage("Файл не выбран.");
        return false;
    }
    if (detect) return OpenDetected(OpenPath);
    const FormOps& ops = FormLib(SelectedFormLib);
    if (!ops.OpenArchiveFile(OpenPath)) {
        ReportMessage(ops.GetMessageText());
        return false;
    }
    ReportMessage(OpenPath);
    // Open keeps the FormLib index, so later reads, extraction and closing go through the same
    // FormLib.
    Open.reset(new COpenArchive(SelectedFormLib));
    if (!ReadArchive()) {
        // A failed read closes the file again through CloseArchive, without asking.
        CloseArchive(false);
        return false;
    }
    ShowArchive();
    return true;
}

bool MainApp::OpenDroppedFile(const char* path) {
    if (Loader->FormLibCount() == 0) {
        ReportMessage("Нет загруженных библиотек форматов.");
        return false;
    }
    if (!CloseArchive(true)) return false;
    // A dropped path longer than OpenPath is ignored without a report.
    if (!CopyText(OpenPath, sizeof OpenPath, path)) return false;
    return OpenDetected(OpenPath);
}

bool MainApp::OpenDetected(const char* path) {
    Detection detection;
    DetectResult result = DetectFormat(Loader->FormLibs, path, &detection);
    std::string report = DetectReport(Loader->FormLibs, path, result, detection);
    // One History row per line, the first line on top.
    std::vector<std::string> lines;
    // start may reach report.size() itself, so a report ending in a line break adds a last empty
    // line, and an empty report gives one empty line. Example: "a\nb" gives "a" and "b".
    for (size_t start = 0; start <= report.size();) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        lines.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    if (result != DetectResult::Found) {
        // History puts each new row on top, so reporting the last line first leaves the lines in
        // reading order.
        for (size_t i = lines.size(); i-- > 0;) ReportMessage(lines[i].c_str());
        return false;
    }
    ReportMessage(path);
    // On success the whole report goes in as one row, under the path.
    ReportMessage(report.c_str());
    // The archive opened during detection is taken over; its FormLibIndex names the FormLib that
    // recognised the file.
    Open = std::move(detection.Archive);
    SelectFormLibRow(Open->FormLibIndex);
    ListArchive();
    ShowArchive();
    return true;
}

// "Все архивы" with the patterns of every FormLib, then each FormLib's own entries.
std::string MainApp::AllPatternsFilter() const {
    std::string all, own;
    for (uint32_t i = 0; i < Loader->FormLibCount(); ++i) {
        FormInfo info = {};
        FormLib(static_cast<int32_t>(i)).GetInfo(&info);
        const char* filter = info.Filter ? info.Filter : "";
        for (const std::string& pattern : FilterPatterns(filter)) {
            // Each pattern is looked up between semicolons, so a pattern is not found inside a
            // longer one. Example: filters "*.pak" and "*.pak;*.dat" give "*.pak;*.dat".
            std::string listed = ";" + all + ";";
            if (listed.find(";" + pattern + ";") != std::string::npos) continue;
            if (!all.empty()) all += ';';
            all += pattern;
        }
        own += filter;
        // Each FormLib's filter is closed by '+' unless the text already ends with one; an empty
        // first filter adds nothing.
        if (!own.empty() && own.back() != '+') own += '+';
    }
    return "Все архивы+" + all + "+" + own;
}

// The Selection page shows the FormLib that was found, as if the user had chosen it.
void MainApp::SelectFormLibRow(int32_t index) {
    HWND list = GetDlgItem(SelectPage->Window(), IDC_SELECT_FORMLIBS);
    LVFINDINFOW find = {};
    find.flags = LVFI_PARAM;
    find.lParam = index;
    // Searches from the start for the row whose parameter is the FormLib index; the result is -1
    // when no row has it.
    int row = static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(&find)));
    if (row < 0) return;
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // The row is selected and focused, then scrolled into view.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void MainApp::EnableOpen(bool enable) {
    Window->Enable(IDM_OPEN, enable);
    EnableWindow(GetDlgItem(SelectPage->Window(), IDC_SELECT_OPEN), enable);
}

void MainApp::ShowArchive() {
    Window->Enable(IDM_CLOSE, true);
    // An open archive switches to the entry list and the History page.
    PageMask = PageList | PageHistory;
    RefreshTopArea();
    RefreshBottomArea();
    // The selected counter starts at 0; the search counter is left as it was.
    SetCounters(Open->EntryCount, Open->Formats.Count(), 0);
}

bool MainApp::ReadArchive() {
    if (!Open->Read(FormLib(Open->FormLibIndex), *this)) return false;
    ListArchive();
    return true;
}

void MainApp::ListArchive() {
    char text[100];
    FormatText(text, sizeof text, "Найдено файлов: %d.", static_cast<int>(Open->EntryCount));
    ReportMessage(text);
    std::vector<const char*> formats(Open->Formats.Count());
    for (uint32_t i = 0; i < Open->Formats.Count(); ++i) formats[i] = Open->Formats.At(i);
    ExtractPage->ShowExtensions(formats);
    FormatText(text, sizeof text, "Форматов: %d.", static_cast<int>(Open->Formats.Count()));
    ReportMessage(text);
    ListPage->SetEntryCount(Open->EntryCount);
}

bool MainApp::CloseArchive(bool ask) {
    if (!Open) return true;
    // Declining keeps the archive and returns false; callers that would open a new archive stop
    // there.
    if (ask && !Prompts->AskYesNo("Вы хотите закончить текущую работу?", "Сообщение")) return false;
    SetCounters(0, 0, 0);
    // The list stops asking for rows before the entries go.
    ListPage->SetEntryCount(0);
    ExtractPage->ClearExtensions();
    Window->Enable(IDM_CLOSE, false);
    // The FormLib closes its file before the entries held in Open are released.
    FormLib(Open->FormLibIndex).CloseArchiveFile();
    Open.reset();
    return true;
}

void MainApp::SetCounters(uint32_t entries, uint32_t formats, uint32_t selected) {
    ExtractPage->SetCounter(entries, 1);
    ExtractPage->SetCounter(formats, 2);
    ExtractPage->SetCounter(selected, 3);
}

void MainApp::TrackSelection(uint32_t row, bool selected) {
    if (!Open) return;
    if (selected) {
        Open->Selection.Select(row);
    } else {
        Open->Selection.Deselect(row);
    }
    // Any change restarts GoToNextSelected from the start of the selection.
    Open->Selection.ResetCursor();
    // The counter update is deferred and merged with other changes.
    ExtractPage->SetSelectedCounterLater();
}

void MainApp::TrackAllRows(bool selected) {
    if (!Open) return;
    if (selected) {
        // Selecting or clearing all rows does not reset the cursor, unlike the row-by-row changes.
        Open->Selection.SelectAll();
    } else {
        Open->Selection.Clear();
    }
    ExtractPage->SetSelectedCounterLater();
}

void MainApp::TrackRows(uint32_t first, uint32_t last, bool selected) {
    if (!Open) return;
    // The range first..last is inclusive and cut at the last entry; first > last changes nothing.
    for (uint32_t row = first; row <= last && row < Open->EntryCount; ++row) {
        if (selected) {
            Open->Selection.Select(row);
        } else {
            Open->Selection.Deselect(row);
        }
    }
    Open->Selection.ResetCursor();
    ExtractPage->SetSelectedCounterLater();
}

bool MainApp::SearchEntries(const char* extension) {
    if (!Open) return false;
    CSelection& selection = Open->Selection;
    selection.Clear();
    ListPage->Freeze(true);
    // This deselection reports back through TrackAllRows, which clears the already empty selection
    // again.
    ListPage->SelectAllRows(false);
    char text[SearchTextSize];
    ExtractPage->ReadSearchText(text, sizeof text);
    uint32_t count = Open->EntryCount;
    std::vector<uint32_t> found =
        FindEntries(Open->Entries.get(), count, extension ? extension : text, extension != nullptr);
    // The rows are selected through the list, whose notifications keep Selection in
    // ascending order. When most rows match, all are selected at once and the rest
    // taken away again, which leaves the same order with fewer messages.
    if (!found.empty() && found.size() >= count / 2) {
        ListPage->SelectAllRows(true);
        size_t next = 0;
        for (uint32_t row = 0; row < count; ++row) {
            if (next < found.size() && found[next] == row) {
                ++next;
            } else {
                // Each row that did not match is deselected again.
                ListPage->SelectRow(row, false);
            }
        }
    } else {
        for (uint32_t row : found) ListPage->SelectRow(row, true);
    }
    ListPage->Freeze(false);
    // Counter 4 shows the rows now selected, read after the list's notifications have updated the
    // selection.
    ExtractPage->SetCounter(selection.Count(), 4);
    selection.ResetCursor();
    return true;
}

bool MainApp::GoToNextSelected() {
    uint32_t row = 0;
    // NextToShow moves through the selection from its cursor; the result is false with no archive
    // or nothing to show.
    if (!Open || !Open->Selection.NextToShow(&row)) return false;
    ListPage->EnsureVisible(row);
    return true;
}

// Extraction.

bool MainApp::ExtractAll() {
    if (!Open) return false;
    // A null order means every entry, in directory order.
    return RunExtraction(nullptr, Open->EntryCount);
}

bool MainApp::ExtractSelected() {
    if (!Open) return false;
    std::vector<uint32_t> order = Open->Selection.Ordered();
    return RunExtraction(order.data(), static_cast<uint32_t>(order.size()));
}

bool MainApp::RunExtraction(const uint32_t* order, uint32_t total) {
    const SettingsRecord& settings = Settings->Record;
    // The extraction folder, layout mode and buffer size are taken as the settings hold them at
    // this moment.
    ExtractRequest request = {&FormLib(Open->FormLibIndex),
                              Open->Entries.get(),
                              order,
                              total,
                              settings.ExtractFolder,
                              settings.LayoutMode,
                              settings.ExtractBufferSize};
    return ::RunExtraction(request, *Progress, *this);
}

// The window.

void MainApp::ShowTopPage(uint32_t bit) {
    // The bottom page bit is kept and the top one replaced.
    PageMask = (PageMask & BottomPages) | bit;
    RefreshTopArea();
}

void MainApp::ShowBottomPage(uint32_t bit) {
    PageMask = (PageMask & TopPages) | bit;
    RefreshBottomArea();
}

void MainApp::ToggleWindowPart(uint32_t bit) {
    // XOR flips only this part.
    WindowParts ^= bit;
    RefreshWindowParts();
}

void MainApp::RefreshTopArea() {
    CPage* pages[] = {SelectPage.get(), ListPage.get()};
    for (size_t i = 0; i < 2; ++i) {
        bool current = (PageMask & TopControls[i].Bit) != 0;
        Window->Check(TopControls[i].Command, current);
        // Press takes the range of the group's button ids and the one to press.
        if (current) Panel->Press(IDC_PANEL_SELECT, IDC_PANEL_LIST, TopControls[i].Button);
        // Each page of the group is shown or hidden, so only the current one is visible.
        pages[i]->Show(current);
    }
    Relayout();
}

void MainApp::RefreshBottomArea() {
    CPage* pages[] = {HistoryPage.get(), ExtractPage.get(), ViewPage.get(), OptionsPage.get(),
                      AboutPage.get()};
    for (size_t i = 0; i < 5; ++i) {
        bool current = (PageMask & BottomControls[i].Bit) != 0;
        Window->Check(BottomControls[i].Command, current);
        if (current) Panel->Press(IDC_PANEL_HISTORY, IDC_PANEL_ABOUT, BottomControls[i].Button);
        pages[i]->Show(current);
    }
    Relayout();
}

void MainApp::RefreshWindowParts() {
    bool status = (WindowParts & PartStatusBar) != 0;
    bool panel = (WindowParts & PartPanel) != 0;
    StatusBar->Show(status);
    Window->Check(IDM_STATUSBAR, status);
    Panel->Show(panel);
    Window->Check(IDM_PANEL, panel);
    Relayout();
}

void MainApp::Relayout() {
    RECT client = Window->Client();
    MainLayout layout = ComputeLayout(client.left, client.top, client.right, client.bottom,
                                      WindowParts, PageMask, PanelPixels, BandPixels);
    if (layout.StatusShown) {
        const Box& bar = layout.Status;
        const Box& progress = layout.Progress;
        StatusBar->Place(bar.X, bar.Y, bar.Width, bar.Height, layout.StatusPartEnds[0],
                         layout.StatusPartEnds[1], progress.X, progress.Y, progress.Width,
                         progress.Height);
    }
    if (layout.PanelShown) {
        const Box& panel = layout.Panel;
        MoveWindow(Panel->Window(), panel.X, panel.Y, panel.Width, panel.Height, TRUE);
    }
    if (layout.TopShown) {
        // Select is laid out when its bit is set; otherwise the entry list is.
        CPage* top = (PageMask & PageSelect) ? static_cast<CPage*>(SelectPage.get())
                                             : static_cast<CPage*>(ListPage.get());
        top->Layout(layout.Top.X, layout.Top.Y, layout.Top.Width, layout.Top.Height);
    }
    if (layout.BottomShown) {
        CPage* pages[] = {HistoryPage.get(), ExtractPage.get(), ViewPage.get(), OptionsPage.get(),
                          AboutPage.get()};
        for (size_t i = 0; i < 5; ++i) {
            if (PageMask & BottomControls[i].Bit) {
                pages[i]->Layout(layout.Bottom.X, layout.Bottom.Y, layout.Bottom.Width,
                                 layout.Bottom.Height);
            }
        }
    }
}

void MainApp::LimitSize(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    // The minimum includes the font-fitted sizes.
    KeepMinimumSize(left, top, right, bottom, MinWidth, MinHeight);
}

void MainApp::OnDestroy() {
    // Plug-ins and the archive are released before the settings are saved.
    UnloadAll();
    Settings->Record.WindowParts = WindowParts;
    Settings->Record.PageMask = PageMask;
    SaveSettings();
    // Ends the message loop once the window is gone.
    PostQuitMessage(0);
}

// Returns false for any id not handled here.
bool MainApp::MainCommand(uint32_t id) {
    switch (id) {
        case IDM_OPEN:
            OpenArchiveCommand();
            return true;
        case IDM_CLOSE:
            CloseArchive(true);
            return true;
        case IDM_EXIT:
            DestroyWindow(Window->Handle());
            return true;
        case IDM_STATUSBAR:
            ToggleWindowPart(PartStatusBar);
            return true;
        case IDM_PANEL:
            ToggleWindowPart(PartPanel);
            return true;
    }
    for (const PageControl& page : TopControls) {
        if (page.Command == id) {
            ShowTopPage(page.Bit);
            return true;
        }
    }
    for (const PageControl& page : BottomControls) {
        if (page.Command == id) {
            ShowBottomPage(page.Bit);
            return true;
        }
    }
    return false;
}

void MainApp::ReportMessage(const char* text) {
    HistoryPage->AddMessage(text ? text : "");
    // Every report brings the History page forward, replacing whatever bottom page was shown.
    ShowBottomPage(PageHistory);
}

void MainApp::SetStatusText(const char* text) {
    StatusBar->SetText(text);
}

// Selection page.

void MainApp::ShowFormLibInfo(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= Loader->FormLibCount()) return;
    FormInfo info = {};
    FormLib(index).GetInfo(&info);
    const char* name = info.ShortName ? info.ShortName : "";
    std::vector<std::string> rows;
    char row[100];
    // A name too long for the row is cut.
    FormatText(row, sizeof row, "Имя : %s", name);
    rows.push_back(row);
    // The four bytes of Version are shown in memory order, e.g. bytes 1, 0, 2, 5 show as 1.0.2.5.
    const uint8_t* v = reinterpret_cast<const uint8_t*>(&info.Version);
    FormatText(row, sizeof row, "Версия : %d.%d.%d.%d", v[0], v[1], v[2], v[3]);
    rows.push_back(row);
    rows.push_back("");
    rows.push_back("Используется программами :");
    const char* game = info.Games;
    // Games holds GameCount NUL-terminated names laid end to end.
    for (uint32_t i = 0; game && i < info.GameCount; ++i) {
        rows.push_back(game);
        game += strlen(game) + 1;
    }
    SelectPage->ShowInfo(rows);
    Window->Enable(IDM_OPEN, true);
    SelectPage->EnableActions(true);
    // Choosing a FormLib here turns off format detection for Open.
    SelectedFormLib = index;
    if (!CopyText(OpenFilter, sizeof OpenFilter, info.Filter ? info.Filter : "")) {
        // A filter too long for OpenFilter is dropped entirely.
        OpenFilter[0] = '\0';
    }
}

void MainApp::ShowFormLibAbout() {
    if (SelectedFormLib < 0) return;
    const char* about = FormLib(SelectedFormLib).GetAboutText();
    Prompts->ShowMessage(about ? about : "", "О плагине", false);
}

// Viewing.

namespace {

// The main window around a ViewLib's Show: disabled so that no command of ours
// arrives through the player's message loop, then the focus as the view left it.
class CMainViewWindows : public CViewWindows {
public:
    CMainViewWindows(HWND main, HWND list) : Main(main), List(list) {}
    HWND Owner() override { return Main; }
    void BeginShow() override { EnableWindow(Main, FALSE); }
    void EndShow(bool memoryMode) override {
        EnableWindow(Main, TRUE);
        SetFocus(memoryMode ? List : Main);
    }

private:
    HWND Main;
    HWND List;
};

}  // namespace

bool MainApp::ViewEntry(int32_t item) {
    if (ViewLibCount == 0) {
        ReportMessage("Нет загруженных библиотек просмотра.");
        return false;
    }
    // The entry list is virtual: its row is the entry's index.
    if (!Open || item < 0 || static_cast<uint32_t>(item) >= Open->EntryCount) return false;
    // The last four arguments are unused on this path: each ViewLib supplies its method and the
    // limit comes from the settings.
    return ViewThrough(static_cast<uint32_t>(item), Settings->Record.AutoView != 0, 0, 0, 0,
                       nullptr);
}

bool MainApp::ViewWithLib(int32_t method, uint32_t limit, uint32_t entry, uint32_t viewLib,
                          const char* extension) {
    return ViewThrough(entry, false, method, limit, viewLib, extension);
}

// extension null: the whole double click (ViewEntry); otherwise one ViewWithLib.
bool MainApp::ViewThrough(uint32_t entry, bool autoView, int32_t method, uint32_t limit,
                          uint32_t viewLib, const char* extension) {
    if (!Open) return false;
    // The context and window objects are built anew on each call from the current archive and
    // loader.
    ViewContext context = {&FormLib(Open->FormLibIndex), Open->Entries.get(),    Open->EntryCount,
                           Loader->ViewLibs.data(),      Loader->ViewLibCount(), ProgramFolder};
    CMainViewWindows windows(Window->Handle(), ListPage->List());
    CViewer viewer(context, windows, *this);
    if (extension) return viewer.ViewWithLib(method, limit, entry, viewLib, extension);
    // ExtractBufferSize is the memory-mode limit for ViewLibs whose method decides by size.
    return viewer.ViewEntry(entry, autoView, SelectedViewLib, Settings->Record.ExtractBufferSize);
}

// View page.

void MainApp::ShowViewLibExtensions(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= Loader->ViewLibCount()) return;
    ViewInfo info = {};
    Loader->ViewLibs[static_cast<size_t>(index)].Operations.GetInfo(&info);
    std::vector<const char*> extensions;
    const char* text = info.Extensions;
    for (uint32_t i = 0; text && i < info.ExtensionCount; ++i) {
        extensions.push_back(text);
        text += strlen(text) + 1;
    }
    ViewPage->ShowExtensions(extensions);
    // This ViewLib is used for views with auto view off.
    SelectedViewLib = index;
}

void MainApp::ShowViewLibOptions() {
    if (SelectedViewLib < 0) return;
    const ViewLibRecord& lib = Loader->ViewLibs[static_cast<size_t>(SelectedViewLib)];
    // A ViewLib whose ShowOptions returns false is reported as having no options.
    if (!lib.Operations.ShowOptions(static_cast<HINSTANCE>(lib.Module), Window->Handle())) {
        Prompts->ShowMessage("Нет опций", "Сообщение", true);
    }
}

void MainApp::ShowViewLibAbout() {
    if (SelectedViewLib < 0) return;
    const char* about =
        Loader->ViewLibs[static_cast<size_t>(SelectedViewLib)].Operations.GetAboutText();
    Prompts->ShowMessage(about ? about : "", "О плагине", true);
}

// Options page.

void MainApp::ChooseExtractFolder() {
    // The chosen folder is written straight into the settings record, up to PathSize bytes.
    Prompts->ChooseFolder(Settings->Record.ExtractFolder, PathSize,
                          "Выберите папку для извлечения :");
    OptionsPage->ShowFolders();
}

void MainApp::ChoosePluginFolder() {
    Prompts->ChooseFolder(Settings->Record.PluginFolder, PathSize,
                          "Выберите папку с библиотеками форматов :");
    OptionsPage->ShowFolders();
    // Both plug-in kinds are loaded again from the folder; this closes an open archive without
    // asking.
    LoadFormLibs();
    LoadViewLibs();
}
