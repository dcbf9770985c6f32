// Starts the real TezMain in a prepared program folder and drives it through its
// windows from this process: controls are found by id, messages sent, texts read
// back. List views and the status bar answer only through memory of the host's
// own, so those reads go through a block allocated in the host process.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Windows-1251 text of a UTF-16 one; characters without a form become "?".
std::string Narrow(const std::wstring& text);
std::wstring Wide(const std::string& text);

// Waits up to milliseconds for condition, checking it every 20 ms.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000);

enum class PageId { Panel, Select, List, History, Extract, View, Options, About };

class CHost {
public:
    // A fresh program folder: TezMain.exe, an empty Plug folder and Extract.
    explicit CHost(const char* tag);
    ~CHost();
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    std::string Folder;  // ends with a backslash
    std::string Plug;    // Folder + "Plug\\"
    std::string SettingsPath() const { return Folder + "TezMain.cfg"; }

    // Copies a built module into Plug: a real plug-in or one of the test fakes.
    bool AddPlugin(const char* baseName);
    bool AddFake(const char* baseName);
    // Copies a built file into the program folder under name (fmod.dll).
    bool AddBuilt(const char* relativePath, const char* name);

    // Starts the program and waits until "Готов к работе." is reported.
    bool Start();
    // "Выход"; true when the process ended.
    bool Exit();
    bool Running() const;

    HWND Main = nullptr;
    HWND Page(PageId page) const;
    HWND Control(PageId page, int id) const { return GetDlgItem(Page(page), id); }
    HWND StatusBar() const;

    // A button click or a menu command, handled when the call returns.
    void Click(PageId page, int id);
    void Menu(int command);
    // The same, posted: for what shows a modal dialog or runs long.
    void ClickLater(PageId page, int id);
    void MenuLater(int command);
    UINT MenuState(int command);

    // Returns once the host has finished what it was doing (it has answered a
    // message sent to it).
    void Sync();

    std::string Text(HWND window) const;
    void SetText(HWND window, const std::string& text);
    std::string StatusText(int part);
    bool Visible(PageId page) const { return IsWindowVisible(Page(page)) != FALSE; }
    RECT Rect(HWND window) const;  // in the main window's client coordinates
    // WM_SIZING as a drag of edge would send it; rect gets the corrected rectangle.
    bool Sizing(int edge, RECT* rect);

    int RowCount(HWND list);
    std::string Cell(HWND list, int row, int column = 0);
    std::vector<std::string> Rows(HWND list, int column = 0);
    std::vector<std::string> History() { return Rows(Control(PageId::History, 1066)); }
    std::string TopMessage();
    bool SetRowSelected(HWND list, int row, bool selected);
    // A mouse click on a row, as the list gets it (keys: MK_CONTROL, MK_SHIFT).
    void ClickRow(HWND list, int row, WPARAM keys = 0);
    // A double click on a row, posted: what it starts (a view) may keep the host busy.
    void DoubleClickRowLater(HWND list, int row);
    // The window with the keyboard focus in the host's thread.
    HWND FocusWindow();
    // Keys typed into the list through the input queue, after a click on row 0
    // gave it the focus: Ctrl+A, or letters.
    bool TypeSelectAll(HWND list);
    bool TypeInto(HWND list, const char* letters);
    bool RowSelected(HWND list, int row);
    int TopRow(HWND list);
    int ColumnCount(HWND list);
    std::string ColumnHeader(HWND list, int column);

    // A top-level dialog of the host (message box, file dialog, folder browser,
    // progress dialog) whose caption is title, or any when title is empty.
    HWND WaitDialog(const std::string& title, int milliseconds = 10000);
    // Answers the open-file dialog with path, or cancels it when path is empty.
    bool AnswerOpenFile(const std::string& path);
    // Points the folder browser at folder and presses OK, or cancels it.
    bool AnswerFolder(const std::string& folder);

private:
    // Memory in the host process for a request and its answer.
    struct Remote {
        HANDLE Process;
        void* Address;
        Remote(HANDLE process, size_t size);
        ~Remote();
        bool Write(const void* data, size_t size, size_t offset = 0);
        bool Read(void* data, size_t size, size_t offset = 0);
    };
    std::string TreeSelection(HWND tree);
    HANDLE Process = nullptr;
    DWORD ProcessId = 0;
    void* ProbeMenuState = nullptr;
};

// The text on top of the History list, once it is there.
bool WaitTopMessage(CHost& host, const std::string& text);
