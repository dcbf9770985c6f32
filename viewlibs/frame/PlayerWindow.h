// The player window of template 101: "Stop" (1001), the text 1002, dragging by
// the client area, and the loop that runs while it plays.
#pragma once

#include <windows.h>

#include <stdint.h>

const int PlayerTemplate = 101;
const int PlayerStop = 1001;
const int PlayerText = 1002;

// The window as a modeless dialog of the given module and owner, with text in
// 1002 and the keyboard focus. playing is set to 1; "Stop" or a double click in
// the window set it to 0. Null when the window cannot be made.
HWND OpenPlayerWindow(HINSTANCE instance, HWND owner, const char* text, uint8_t* playing);
// Ends the drag, if any, and destroys the window.
void ClosePlayerWindow(HWND window);

// Dispatches the thread's messages, one per turn, until *playing is 0 or, when
// given, going(context) says the sound has ended; the ending is seen within about
// WaitMilliseconds. Without a message it waits for one instead of spinning.
// True when the user stopped it.
typedef bool (*StillPlaying)(void* context);
const DWORD WaitMilliseconds = 10;
bool RunPlayerLoop(const uint8_t* playing, StillPlaying going, void* context);

// Text helpers for the plug-ins' windows: Windows-1251 in, UTF-16 to Windows.
void SetDialogText(HWND dialog, int id, const char* text);
