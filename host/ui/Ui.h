// Small helpers for window code: every text crosses into Windows as UTF-16 from
// Windows-1251 and comes back the same way, never through the ANSI code page.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#include <string>

std::wstring Wide(const char* text);
// UTF-16 to Windows-1251; a character without a Windows-1251 form becomes "?" and
// the text is cut to fit.
void Narrow(const wchar_t* text, char* out, size_t capacity);

void SetText(HWND window, const char* text);
void SetItemText(HWND dialog, int id, const char* text);
// At most capacity - 1 characters of the window's text.
void GetText(HWND window, char* out, size_t capacity);

// Report-view list helpers.
void AddColumn(HWND list, int index, const char* header, int width);
bool InsertRow(HWND list, int position, const char* text, LPARAM data);
LPARAM RowData(HWND list, int row);
// Fills an item text buffer of the list (LVN_GETDISPINFO) from a Windows-1251 text.
void FillItemText(wchar_t* out, int capacity, const char* text);

int EdgeWidth();
