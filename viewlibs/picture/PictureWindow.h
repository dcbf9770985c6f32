// The picture window: a resizable window owned by the host's, with the picture
// scaled to fit or at 1:1, saving as PNG and copying to the clipboard.
#pragma once

#include <windows.h>

#include "Picture.h"

const wchar_t* const PictureWindowClass = L"TezPictureWindow";

// Shows the picture until the window is closed (Esc, the close box, the menu);
// waits for messages. name is the entry's name (Windows-1251). False when the
// window cannot be made.
bool ShowPictureWindow(HINSTANCE instance, HWND owner, const Picture& picture, const char* name);
