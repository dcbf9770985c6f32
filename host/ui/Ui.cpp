/*
 * Converts between the program's Windows-1251 texts and the UTF-16 that the wide Windows calls
 * take. It also wraps the window, dialog and list-view calls the pages use, so each one takes or
 * fills a Windows-1251 text. Wide and FillItemText convert one way through
 * platform::Utf16FromCp1251, and Narrow converts back one character at a time.
 */
#include "Ui.h"

#include <windows.h>

#include <commctrl.h>
#include <string.h>

#include <vector>

#include "platform/CodePage.h"

std::wstring Wide(const char* text) {
    // A null text becomes an empty string, and each UTF-16 unit is copied into a wchar_t, which is
    // 16 bits on Windows.
    std::u16string wide = platform::Utf16FromCp1251(text ? text : "");
    return std::wstring(wide.begin(), wide.end());
}

void Narrow(const wchar_t* text, char* out, size_t capacity) {
    if (capacity == 0) return;
    size_t used = 0;
    // The loop stops one short of capacity to keep room for the terminator, so capacity 4 keeps at
    // most 3 characters. Each unit is converted on its own, so each half of a surrogate pair
    // becomes '?'.
    for (const wchar_t* p = text; *p && used + 1 < capacity; ++p) {
        char16_t one[2] = {static_cast<char16_t>(*p), 0};
        char byte[2];
        out[used++] = platform::Cp1251FromUtf16(one, byte, sizeof byte) ? byte[0] : '?';
    }
    out[used] = '\0';
}

void SetText(HWND window, const char* text) {
    SetWindowTextW(window, Wide(text).c_str());
}

void SetItemText(HWND dialog, int id, const char* text) {
    SetDlgItemTextW(dialog, id, Wide(text).c_str());
}

void GetText(HWND window, char* out, size_t capacity) {
    int length = GetWindowTextLengthW(window);
    // One more than the reported length holds the terminator, and a zero or negative length still
    // gives a one-element buffer.
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    Narrow(text.data(), out, capacity);
}

void AddColumn(HWND list, int index, const char* header, int width) {
    std::wstring text = Wide(header);
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(text.c_str());
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

bool InsertRow(HWND list, int position, const char* text, LPARAM data) {
    std::wstring wide = Wide(text);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = position;
    item.pszText = const_cast<wchar_t*>(wide.c_str());
    item.lParam = data;
    return SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) >= 0;
}

LPARAM RowData(HWND list, int row) {
    LVITEMW item = {};
    // Only lParam is asked for; it starts at zero in the zeroed item.
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

void FillItemText(wchar_t* out, int capacity, const char* text) {
    if (!out || capacity <= 0) return;
    std::u16string wide = platform::Utf16FromCp1251(text);
    // At most capacity - 1 units are copied, so capacity 4 and a six-letter text give three
    // letters and a NUL.
    size_t length = wide.size() < static_cast<size_t>(capacity - 1)
                        ? wide.size()
                        : static_cast<size_t>(capacity - 1);
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<wchar_t>(wide[i]);
    out[length] = L'\0';
}

int EdgeWidth() {
    return GetSystemMetrics(SM_CXEDGE);
}
