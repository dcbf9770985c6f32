// The host's single main object: owns the settings, the loader, the open archive,
// the main window and its pages, and carries out what the user asks for. Window
// work goes to the objects of host/ui.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "host/core/Archive.h"
#include "host/core/Layout.h"
#include "host/core/LoadLibs.h"
#include "host/core/Prompts.h"
#include "host/core/Settings.h"
#include "contracts/Contract.h"

class CMainWindow;
class CPanel;
class CStatusBar;
class CSelectPage;
class CListPage;
class CHistoryPage;
class CExtractPage;
class CViewPage;
class COptionsPage;
class CAboutPage;
class CProgressDialog;

class MainApp : public CReporter {
public:
    MainApp();
    ~MainApp() override;
    MainApp(const MainApp&) = delete;
    MainApp& operator=(const MainApp&) = delete;

    // Start-up: settings, windows, plug-ins, "Готов к работе.".
    bool Init(HINSTANCE instance);
    bool LoadSettings();
    bool SaveSettings();

    // Plug-ins.
    bool LoadFormLibs();
    void ShowPluginCounts();
    bool LoadViewLibs();
    bool UnloadFormLibs();
    bool UnloadViewLibs();
    void UnloadAll();

    // The open archive.
    bool OpenArchiveCommand();
    // A file dropped on the main window: opened with the FormLib that reads it.
    bool OpenDroppedFile(const char* path);
    bool CloseArchive(bool ask);
    const COpenArchive* Archive() const { return Open.get(); }
    // A row of the entry list changed state, or all rows did (all), or a range did.
    void TrackSelection(uint32_t row, bool selected);
    void TrackAllRows(bool selected);
    void TrackRows(uint32_t first, uint32_t last, bool selected);
    bool SearchEntries(const char* extension);
    bool GoToNextSelected();

    // Extraction.
    bool ExtractAll();
    bool ExtractSelected();

    // The window and its pages.
    void ShowTopPage(uint32_t bit);
    void ShowBottomPage(uint32_t bit);
    void ToggleWindowPart(uint32_t bit);
    void RefreshTopArea();
    void RefreshBottomArea();
    void RefreshWindowParts();
    void Relayout();
    void LimitSize(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
    void OnDestroy();
    // A command of the main window's menu; false when it is not one of ours.
    bool MainCommand(uint32_t id);

    void ReportMessage(const char* text);
    void SetStatusText(const char* text);
    void Report(const char* text) override { ReportMessage(text); }

    // Selection page.
    void ShowFormLibInfo(int32_t index);
    void ShowFormLibAbout();
    // Viewing: a double click on a row of the entry list, and one entry to one ViewLib.
    bool ViewEntry(int32_t item);
    bool ViewWithLib(int32_t method, uint32_t limit, uint32_t entry, uint32_t viewLib,
                     const char* extension);
    // View page.
    void ShowViewLibExtensions(int32_t index);
    void ShowViewLibOptions();
    void ShowViewLibAbout();
    // Options page.
    void ChooseExtractFolder();
    void ChoosePluginFolder();

    CSettings& Config() { return *Settings; }
    CPrompts& Ask() { return *Prompts; }
    HINSTANCE Instance() const { return ModuleInstance; }

    char ProgramPath[PathSize] = {};
    char ProgramFolder[PathSize] = {};
    char ProgramFileName[PathSize] = {};
    char ProgramName[PathSize] = {};
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
    uint32_t FormLibCount = 0;
    uint32_t ViewLibCount = 0;
    int32_t SelectedFormLib = -1;
    int32_t SelectedViewLib = -1;
    char OpenPath[PathSize] = {};
    char OpenFilter[PathSize] = {};
    uint32_t PageMask = PageSelect | PageHistory;
    uint32_t WindowParts = PartStatusBar | PartPanel;
    int32_t InitialX = 0;
    int32_t InitialY = 0;

private:
    bool ReadArchive();
    void ListArchive();
    void ShowArchive();
    bool OpenDetected(const char* path);
    std::string AllPatternsFilter() const;
    void SelectFormLibRow(int32_t index);
    void EnableOpen(bool enable);
    void FitToFont();
    bool RunExtraction(const uint32_t* order, uint32_t total);
    bool ViewThrough(uint32_t entry, bool autoView, int32_t method, uint32_t limit,
                     uint32_t viewLib, const char* extension);
    const FormOps& FormLib(int32_t index) const;
    void SetCounters(uint32_t entries, uint32_t formats, uint32_t selected);

    HINSTANCE ModuleInstance = nullptr;
    ScreenMetrics Screen = {};
    bool FirstStart = false;
    int32_t PanelPixels = PanelWidth;
    int32_t BandPixels = BottomBandHeight;
    std::unique_ptr<COpenArchive> Open;
    std::unique_ptr<CSettings> Settings;
    std::unique_ptr<CLoadLibs> Loader;
    std::unique_ptr<CPrompts> Prompts;
    std::unique_ptr<CMainWindow> Window;
    std::unique_ptr<CPanel> Panel;
    std::unique_ptr<CStatusBar> StatusBar;
    std::unique_ptr<CSelectPage> SelectPage;
    std::unique_ptr<CListPage> ListPage;
    std::unique_ptr<CHistoryPage> HistoryPage;
    std::unique_ptr<CExtractPage> ExtractPage;
    std::unique_ptr<CViewPage> ViewPage;
    std::unique_ptr<COptionsPage> OptionsPage;
    std::unique_ptr<CAboutPage> AboutPage;
    std::unique_ptr<CProgressDialog> Progress;
};

// The one MainApp of the process; window and dialog procedures reach it here.
extern MainApp* App;
