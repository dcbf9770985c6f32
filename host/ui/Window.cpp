/*
 * Runs the main window, the progress dialog shown during an extraction run, and the system's file,
 * folder and message dialogs. The window procedure passes commands, resizing, dropped files and
 * destruction to the global App and falls back to DefWindowProcW. The progress dialog expects
 * Begin, then any number of Show, Pump and StopRequested calls, then End. Begin disables the owner
 * window, which is also what makes the main window refuse dropped files meanwhile. Texts go to
 * Windows as UTF-16 from Windows-1251, and chosen paths come back the other way, with
 * NotRepresentable when that fails.
 */
#include "Window.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "Ui.h"
#include "MainApp.h"
#include "host/core/PathTools.h"
#include "host/core/Text.h"
#include "host/ui/res/resource.h"
#include "platform/CodePage.h"

namespace {

const wchar_t ClassName[] = L"ToviClass_TEZ";

}  // namespace

bool CMainWindow::Create(HINSTANCE instance, const char* title) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // System color brushes are given as the color index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    windowClass.lpszMenuName = MAKEINTRESOURCEW(IDR_MAINMENU);
    windowClass.lpszClassName = ClassName;
    RegisterClassW(&windowClass);
    // The window has zero size and no WS_VISIBLE, so it stays hidden until it is sized and shown.
    Window = CreateWindowExW(0, ClassName, Wide(title).c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                             nullptr, nullptr, instance, this);
    if (!Window) return false;
    // The menu comes from the class's lpszMenuName; Check and Enable find its items by command id.
    Menu = GetMenu(Window);
    return true;
}

void CMainWindow::Check(UINT command, bool checked) {
    CheckMenuItem(Menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CMainWindow::Enable(UINT command, bool enabled) {
    EnableMenuItem(Menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

RECT CMainWindow::Client() const {
    RECT client = {};
    GetClientRect(Window, &client);
    return client;
}

LRESULT CALLBACK CMainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Until the global App exists, every message, including the creation messages, gets default
    // handling.
    if (!App) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            // A command that MainCommand does not claim goes on to DefWindowProcW.
            return App->MainCommand(LOWORD(wParam))
                       ? 0
                       : DefWindowProcW(window, message, wParam, lParam);
        case WM_SIZE:
            // Minimizing reports a zero client area, so the pages are not laid out into it.
            if (wParam != SIZE_MINIMIZED) App->Relayout();
            return 0;
        case WM_SIZING: {
            RECT* drag = reinterpret_cast<RECT*>(lParam);
            // LimitSize takes int32_t pointers while RECT holds LONG, hence the copies. Only right
            // and bottom are written back, so any change LimitSize makes to left or top is
            // dropped. Returning TRUE tells Windows the rectangle may have changed.
            int32_t left = drag->left, top = drag->top, right = drag->right, bottom = drag->bottom;
            App->LimitSize(&left, &top, &right, &bottom);
            drag->right = right;
            drag->bottom = bottom;
            App->Relayout();
            return TRUE;
        }
        case WM_DROPFILES: {
            HDROP drop = reinterpret_cast<HDROP>(wParam);
            // A disabled window is in the middle of a run or a view: nothing opens then.
            if (!IsWindowEnabled(window)) {
                DragFinish(drop);
                return 0;
            }
            wchar_t file[MAX_PATH] = L"";
            // Only the first dropped file is read, and a zero length means no name came back. The
            // handle is released right away because the name is already copied.
            UINT length = DragQueryFileW(drop, 0, file, MAX_PATH);
            DragFinish(drop);
            char path[PathSize];
            if (length == 0 || length >= MAX_PATH ||
                !platform::Cp1251FromUtf16(reinterpret_cast<const char16_t*>(file), path,
                                           sizeof path)) {
                App->ReportMessage("Путь к файлу не записывается в кодировке Windows-1251.");
            } else {
                App->OpenDroppedFile(path);
            }
            return 0;
        }
        case WM_DESTROY:
            App->OnDestroy();
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

CProgressDialog::~CProgressDialog() {
    if (Dialog) DestroyWindow(Dialog);
}

void CProgressDialog::Begin() {
    // Stop is cleared so a stop from the previous run does not end this one. The owner is disabled
    // even if the dialog could not be created, and End enables it again.
    Stop = false;
    Dialog = CreateDialogParamW(Instance, MAKEINTRESOURCEW(IDD_PROGRESS), Owner, Procedure,
                                reinterpret_cast<LPARAM>(this));
    EnableWindow(Owner, FALSE);
    if (Dialog) ShowWindow(Dialog, SW_SHOW);
}

void CProgressDialog::Show(const char* path, uint32_t number, uint32_t total) {
    if (!Dialog) return;
    SetItemText(Dialog, IDC_PROGRESS_FILE, path);
    char counter[40];
    // For entry 3 of 10, the counter reads "3 из 10".
    FormatText(counter, sizeof counter, "%d из %d", static_cast<int>(number),
               static_cast<int>(total));
    SetItemText(Dialog, IDC_PROGRESS_COUNTER, counter);
}

void CProgressDialog::Pump() {
    MSG message;
    // Each call handles at most one message, and only one for the dialog or its controls, such as
    // a Stop click; messages for other windows stay queued.
    if (Dialog && PeekMessageW(&message, Dialog, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void CProgressDialog::End() {
    // The owner is enabled before the dialog is destroyed, so activation can return to it. Dialog
    // is cleared so the destructor does nothing further.
    EnableWindow(Owner, TRUE);
    if (Dialog) DestroyWindow(Dialog);
    Dialog = nullptr;
}

INT_PTR CALLBACK CProgressDialog::Procedure(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // Returning 0 here keeps the dialog manager from setting the default focus.
        return 0;
    }
    CProgressDialog* self =
        reinterpret_cast<CProgressDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self && message == WM_COMMAND && LOWORD(wParam) == IDC_PROGRESS_STOP) {
        // The run sees this flag through StopRequested; End destroys the window.
        self->Stop = true;
        EndDialog(dialog, 0);
    }
    return 0;
}

bool CWindowPrompts::AskYesNo(const char* text, const char* caption) {
    // Only IDYES gives true.
    return MessageBoxW(Owner, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO) == IDYES;
}

void CWindowPrompts::ShowMessage(const char* text, const char* caption, bool owned) {
    // When owned is false, the box has no owner window.
    MessageBoxW(owned ? Owner : nullptr, Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
}

Choice CWindowPrompts::ChooseOpenFile(char* path, size_t capacity, const char* filterList,
                                      size_t filterLength) {
    // The list holds NULs; each piece is converted on its own.
    std::wstring filter;
    // Each piece ends at its own NUL, and the next piece starts right after it. With "A\0*.*\0"
    // and length 6, the pieces start at 0 and 2 and the loop ends at 6; c_str then supplies the
    // second NUL that ends the whole filter.
    for (size_t at = 0; at < filterLength;) {
        filter += Wide(filterList + at);
        filter += L'\0';
        at += strlen(filterList + at) + 1;
    }
    wchar_t file[MAX_PATH] = L"";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    std::wstring title = Wide("Открыть файл");
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_READONLY;
    if (!GetOpenFileNameW(&dialog)) return Choice::Cancelled;
    // A path too long for capacity also fails here, so NotRepresentable covers both cases.
    if (!platform::Cp1251FromUtf16(reinterpret_cast<const char16_t*>(file), path, capacity)) {
        return Choice::NotRepresentable;
    }
    return Choice::Chosen;
}

Choice CWindowPrompts::ChooseFolder(char* path, size_t capacity, const char* title) {
    wchar_t name[MAX_PATH] = L"";
    std::wstring caption = Wide(title);
    BROWSEINFOW browse = {};
    browse.hwndOwner = Owner;
    browse.pszDisplayName = name;
    browse.lpszTitle = caption.c_str();
    browse.ulFlags = BIF_NEWDIALOGSTYLE;
    LPITEMIDLIST item = SHBrowseForFolderW(&browse);
    if (!item) return Choice::Cancelled;
    wchar_t folder[MAX_PATH] = L"";
    // A virtual folder of the shell has no path; its display name is kept then.
    const wchar_t* chosen = SHGetPathFromIDListW(item, folder) ? folder : name;
    // The shell's item list belongs to the caller and is freed once the path or name has been read
    // from it.
    CoTaskMemFree(item);
    char narrow[PathSize];
    if (!platform::Cp1251FromUtf16(reinterpret_cast<const char16_t*>(chosen), narrow,
                                   sizeof narrow)) {
        return Choice::NotRepresentable;
    }
    // A failure to append the separator or to copy into the caller's buffer is also reported as
    // NotRepresentable.
    if (!CPathTools::EnsureTrailingSeparator(narrow, sizeof narrow) ||
        !CopyText(path, capacity, narrow)) {
        return Choice::NotRepresentable;
    }
    return Choice::Chosen;
}
