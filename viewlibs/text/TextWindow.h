// The text window: a read-only view of the document in a fixed-width font, its
// encoding switchable, with find, select all and copy.
#pragma once

#include <windows.h>

#include "TextDocument.h"

const wchar_t* const TextWindowClass = L"TezTextWindow";

// Shows the document until the window is closed (Esc, the close box, the menu);
// waits for messages. name is the entry's name (Windows-1251). False when the
// window cannot be made.
bool ShowTextWindow(HINSTANCE instance, HWND owner, CTextDocument& document, const char* name);
