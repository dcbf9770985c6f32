// The page base, the page panel and the status bar.
#include <windows.h>

#include <commctrl.h>

#include "Pages.h"
#include "Ui.h"
#include "MainApp.h"
#include "host/ui/res/resource.h"

// The page pointer travels as the init parameter. Procedure stores it and sets Dialog during
// WM_INITDIALOG, so Handle can use Item() before CreateDialogParamW returns.
bool CPage::Create(HINSTANCE instance, HWND parent, int templateId) {
    Instance = instance;
    Dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), parent, Procedure,
                                reinterpret_cast<LPARAM>(this));
    return Dialog != nullptr;
}

void CPage::Show(bool show) {
    if (Dialog) ShowWindow(Dialog, show ? SW_SHOW : SW_HIDE);
}

// The client rectangle is read after the move because borders can make it smaller than width by
// height. Its left and top are 0, so right and bottom are the size PlaceControls works with.
void CPage::Layout(int x, int y, int width, int height) {
    if (!Dialog) return;
    MoveWindow(Dialog, x, y, width, height, TRUE);
    RECT client;
    GetClientRect(Dialog, &client);
    PlaceControls(client.right, client.bottom);
}

// Messages that arrive before WM_INITDIALOG find no pointer in DWLP_USER and get FALSE, which
// leaves them to the dialog manager's default handling.
INT_PTR CALLBACK CPage::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        CPage* page = reinterpret_cast<CPage*>(lParam);
        page->Dialog = dialog;
        return page->Handle(message, wParam, lParam);
    }
    CPage* page = reinterpret_cast<CPage*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Later messages reach the page only while the global App is also non-null.
    return page && ::App ? page->Handle(message, wParam, lParam) : FALSE;
}

void CPanel::Press(int first, int last, int id) {
    CheckRadioButton(Dialog, first, last, id);
}

// Select and List replace the upper page, and the other five buttons replace the lower one.
// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus.
INT_PTR CPanel::Handle(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_PANEL_SELECT:
            App.ShowTopPage(PageSelect);
            return TRUE;
        case IDC_PANEL_LIST:
            App.ShowTopPage(PageList);
            return TRUE;
        case IDC_PANEL_HISTORY:
            App.ShowBottomPage(PageHistory);
            return TRUE;
        case IDC_PANEL_EXTRACT:
            App.ShowBottomPage(PageExtract);
            return TRUE;
        case IDC_PANEL_VIEW:
            App.ShowBottomPage(PageView);
            return TRUE;
        case IDC_PANEL_OPTIONS:
            App.ShowBottomPage(PageOptions);
            return TRUE;
        case IDC_PANEL_ABOUT:
            App.ShowBottomPage(PageAbout);
            return TRUE;
    }
    return FALSE;
}

// The bar is created without WS_VISIBLE, so it stays hidden until Show. The progress bar is its
// child and runs from 0 to 100; failing to create it does not make Create fail.
bool CStatusBar::Create(HINSTANCE instance, HWND parent) {
    Bar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | SBARS_SIZEGRIP | SBARS_TOOLTIPS, 0,
                          0, 0, 0, parent, nullptr, instance, nullptr);
    if (!Bar) return false;
    Progress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 0, 0,
                               0, Bar, nullptr, instance, nullptr);
    if (Progress) SendMessageW(Progress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    return true;
}

void CStatusBar::Show(bool show) {
    if (Bar) ShowWindow(Bar, show ? SW_SHOW : SW_HIDE);
}

void CStatusBar::Place(int x, int y, int width, int height, int part0End, int part1End,
                       int progressX, int progressY, int progressWidth, int progressHeight) {
    if (!Bar) return;
    int parts[2] = {part0End, part1End};
    // Each value is the right edge of a part; SetText writes into part 1, the part that ends at
    // part1End.
    SendMessageW(Bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    MoveWindow(Bar, x, y, width, height, TRUE);
    // The progress bar's coordinates are relative to the bar, which is its parent.
    if (Progress) MoveWindow(Progress, progressX, progressY, progressWidth, progressHeight, TRUE);
}

void CStatusBar::SetText(const char* text) {
    // The temporary wide string lives until the end of the statement, so its buffer stays valid
    // while the bar reads it.
    if (Bar) SendMessageW(Bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}
