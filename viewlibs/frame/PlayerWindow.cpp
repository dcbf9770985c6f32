/*
 * Runs a small modeless player dialog, moved by dragging its client area, whose Stop button or a
 * double click clears a byte the caller owns, together with the loop that pumps messages while it
 * plays. The file-level drag state and the pointer to that byte are shared by the dialog procedure
 * and the open and close calls, so only one player window works at a time. The expected order is
 * OpenPlayerWindow, then RunPlayerLoop on the same byte, then ClosePlayerWindow.
 */
#include "PlayerWindow.h"

#include <windowsx.h>

#include "ViewPlugin.h"

namespace {

// One player window at a time: the drag state and the flag it clears are globals.
bool Dragging = false;
int PressX = 0;
int PressY = 0;
uint8_t* PlayingFlag = nullptr;

// Width and height come from the current rectangle, so only the position changes.
void MoveKeepingSize(HWND window, int left, int top) {
    RECT box;
    if (!GetWindowRect(window, &box)) return;
    MoveWindow(window, left, top, box.right - box.left, box.bottom - box.top, TRUE);
    ShowWindow(window, SW_SHOW);
}

void EndDrag() {
    // Capture is released only when this code took it.
    if (!Dragging) return;
    Dragging = false;
    ReleaseCapture();
}

INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Every other message answers FALSE, leaving its handling to the dialog manager.
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == PlayerStop && PlayingFlag) *PlayingFlag = 0;
            break;
        case WM_LBUTTONDBLCLK:
            if (PlayingFlag) *PlayingFlag = 0;
            break;
        case WM_LBUTTONDOWN:
            if (!Dragging) {
                SetCapture(window);
                // The press point in client coordinates; each move adds the cursor's travel since
                // the press to the window's left and top.
                PressX = LOWORD(lParam);
                PressY = HIWORD(lParam);
                Dragging = true;
            }
            break;
        case WM_MOUSEMOVE:
            if (Dragging) {
                RECT box;
                if (GetWindowRect(window, &box)) {
                    // The cursor may leave the window while it is captured: signed.
                    MoveKeepingSize(window, box.left + GET_X_LPARAM(lParam) - PressX,
                                    box.top + GET_Y_LPARAM(lParam) - PressY);
                }
            }
            break;
        case WM_NCHITTEST:
            if (Dragging) {
                // Hit tests carry screen coordinates, and the press point is subtracted from them
                // directly.
                MoveKeepingSize(window, GET_X_LPARAM(lParam) - PressX,
                                GET_Y_LPARAM(lParam) - PressY);
            }
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            EndDrag();
            break;
    }
    return FALSE;
}

}  // namespace

void SetDialogText(HWND dialog, int id, const char* text) {
    SetDlgItemTextW(dialog, id, WideText(text).c_str());
}

HWND OpenPlayerWindow(HINSTANCE instance, HWND owner, const char* text, uint8_t* playing) {
    // Drag state left by an earlier window is cleared first.
    Dragging = false;
    PlayingFlag = playing;
    HWND window =
        CreateDialogParamW(instance, MAKEINTRESOURCEW(PlayerTemplate), owner, Procedure, 0);
    if (!window) {
        // On failure the flag pointer is forgotten and *playing is left unchanged.
        PlayingFlag = nullptr;
        return nullptr;
    }
    SetDialogText(window, PlayerText, text);
    SetFocus(window);
    *playing = 1;
    return window;
}

void ClosePlayerWindow(HWND window) {
    EndDrag();
    // Forgotten before the window is destroyed, so later messages no longer write to the caller's
    // byte.
    PlayingFlag = nullptr;
    if (window) DestroyWindow(window);
}

bool RunPlayerLoop(const uint8_t* playing, StillPlaying going, void* context) {
    for (;;) {
        // The callback is asked first on every turn; an ended sound returns false even if the user
        // also stopped it.
        if (going && !going(context)) return false;
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            // Nothing waiting: sleep until a message comes or the next look at the
            // sound is due. MWMO_INPUTAVAILABLE also wakes for messages already seen.
            MsgWaitForMultipleObjectsEx(0, nullptr, WaitMilliseconds, QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE);
        }
        // Read after dispatch, so a Stop handled in this turn ends the loop at once.
        if (*playing == 0) return true;
    }
}
