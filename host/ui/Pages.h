// The main window's parts: the page panel, the status bar, and the seven pages,
// each a modeless child dialog made from its own template.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <stdint.h>

#include <string>
#include <vector>

class MainApp;

// A page: a child dialog of the main window that the main window places and shows.
class CPage {
public:
    explicit CPage(MainApp& app) : App(app) {}
    virtual ~CPage() = default;
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    bool Create(HINSTANCE instance, HWND parent, int templateId);
    void Show(bool show);
    // Moves the page to its rectangle (main window client coordinates) and places
    // its controls.
    virtual void Layout(int x, int y, int width, int height);
    HWND Window() const { return Dialog; }

protected:
    virtual void PlaceControls(int /*width*/, int /*height*/) {}
    // A dialog procedure's answer for one message.
    virtual INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    HWND Item(int id) const { return GetDlgItem(Dialog, id); }

    MainApp& App;
    HINSTANCE Instance = nullptr;
    HWND Dialog = nullptr;

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

class CPanel : public CPage {
public:
    using CPage::CPage;
    void Press(int first, int last, int id);

protected:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CStatusBar {
public:
    bool Create(HINSTANCE instance, HWND parent);
    void Show(bool show);
    void Place(int x, int y, int width, int height, int part0End, int part1End, int progressX,
               int progressY, int progressWidth, int progressHeight);
    void SetText(const char* text);
    HWND Window() const { return Bar; }

private:
    HWND Bar = nullptr;
    HWND Progress = nullptr;
};

class CSelectPage : public CPage {
public:
    using CPage::CPage;
    void ClearFormLibs();
    void AddFormLibAtTop(const char* name, int index);
    void ShowInfo(const std::vector<std::string>& rows);
    void EnableActions(bool enable);

protected:
    void PlaceControls(int width, int height) override;
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The entry list is virtual: the list asks for the texts of the rows it shows.
class CListPage : public CPage {
public:
    using CPage::CPage;
    void SetEntryCount(uint32_t count);
    void SelectAllRows(bool select);
    void SelectRow(uint32_t row, bool select);
    void EnsureVisible(uint32_t row);
    // Redrawing off while many rows change at once.
    void Freeze(bool freeze);
    int ColumnWidth(int column) const;
    HWND List() const { return Entries; }

protected:
    void PlaceControls(int width, int height) override;
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void MakeVirtual();
    void Notify(const NMHDR* header);
    LRESULT FindRow(const NMLVFINDITEMW* find);
    HWND Entries = nullptr;
};

class CHistoryPage : public CPage {
public:
    using CPage::CPage;
    bool AddMessage(const char* text);

protected:
    void PlaceControls(int width, int height) override;
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND Messages = nullptr;
    HWND Clear = nullptr;
};

class CExtractPage : public CPage {
public:
    using CPage::CPage;
    // which: 1 entries, 2 formats, 3 selected, 4 found.
    void SetCounter(uint32_t value, int which);
    // Counter 3 is set once per burst of selection changes, not once per row.
    void SetSelectedCounterLater();
    void ShowExtensions(const std::vector<const char*>& extensions);
    void ClearExtensions();
    void ReadSearchText(char* buffer, size_t size);

protected:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Search();
    bool CounterPending = false;
};

// "Просмотр": the ViewLibs, the extensions of the chosen one, its options and
// about text, and the automatic viewing switch.
class CViewPage : public CPage {
public:
    using CPage::CPage;
    void ClearViewLibs();
    void AddViewLibAtTop(const char* name, int index);
    void ShowExtensions(const std::vector<const char*>& extensions);

protected:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class COptionsPage : public CPage {
public:
    using CPage::CPage;
    void ShowFolders();

protected:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyBufferSize();
};

class CAboutPage : public CPage {
public:
    using CPage::CPage;
    void Layout(int x, int y, int width, int height) override;

protected:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
};
