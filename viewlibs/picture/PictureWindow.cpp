/*
 * Runs a picture viewer window with its own message loop. ShowPictureWindow registers the class,
 * builds a CPictureWindow on its stack and passes it through CreateWindowExW, and Procedure stores
 * that pointer on WM_NCCREATE so each later message reaches Handle. Paint keeps one DIB section
 * and redraws it through RenderPicture only when Stale is set; Changed sets it after resizes, zoom
 * switches and pans, and also refreshes the caption. Keys, menu commands and mouse drags switch
 * between fitted and 1:1 placement, move the pan, save a PNG or copy to the clipboard. The loop
 * ends once WM_DESTROY sets Done, and then the bitmap and the class are released.
 */
#include "PictureWindow.h"

#include <windowsx.h>
#include <commdlg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "PictureIds.h"
#include "PictureView.h"
#include "viewlibs/frame/ViewPlugin.h"

namespace {

const char* const MsgSaveFailed = "Не удалось сохранить файл.";
const char* const Title = "Просмотр изображений";
// Lower bound for the client area chosen by InitialRect, so a tiny picture still gets a usable
// window.
const uint32_t MinimumClientWidth = 320, MinimumClientHeight = 200;
// Distance in window pixels that one arrow key moves the pan, in 1:1 mode only.
const int PanStep = 48;

// State of one window, living on ShowPictureWindow's stack for the whole message loop. Shown is
// read by every paint, caption update, save and copy.
struct CPictureWindow {
    const Picture* Shown = nullptr;
    std::string Name;  // last element of the entry's name, Windows-1251
    HWND Window = nullptr;
    bool Done = false;
    bool Actual = false;  // 1:1 rather than fitted
    // Pan offsets in 1:1 mode. ActualPlacement gets them by pointer and writes back corrected
    // values, so any call to Placement in that mode can change them.
    int PanX = 0, PanY = 0;
    // The frame drawn last, redrawn only when the view changes, never re-decoded.
    HBITMAP Frame = nullptr;
    // Points into Frame's memory and is valid only while Frame exists.
    uint32_t* FrameBits = nullptr;
    // Size Frame was made for. Both are zero when creation failed, so the next Paint tries again.
    uint32_t FrameWidth = 0, FrameHeight = 0;
    // Set whenever the view changes. Paint re-renders only when it is set, so plain repaints just
    // blit.
    bool Stale = true;
    bool Dragging = false;
    // Cursor and pan at button-down. Each move recomputes the pan from these, so rounding errors
    // do not pile up during a drag.
    POINT DragFrom = {};
    int DragPanX = 0, DragPanY = 0;

    // Where the picture goes in the client area as it is now.
    PicturePlacement Placement() {
        RECT client;
        GetClientRect(Window, &client);
        // A minimized or collapsed window has a zero client size. Clamping to 1 keeps the
        // placement functions away from a zero frame.
        const uint32_t width = client.right > 0 ? client.right : 1;
        const uint32_t height = client.bottom > 0 ? client.bottom : 1;
        // In 1:1 mode this call also corrects PanX and PanY in place.
        return Actual ? ActualPlacement(*Shown, width, height, &PanX, &PanY)
                      : FitPlacement(*Shown, width, height);
    }

    void UpdateCaption() {
        const PicturePlacement place = Placement();
        // Zoom as placed width over picture width. For example, a 4000-wide picture drawn 1000
        // wide gives 25. The 64-bit product avoids overflow, and a zero width shows 100.
        unsigned percent =
            Shown->Width
                ? static_cast<unsigned>(static_cast<uint64_t>(place.Width) * 100 / Shown->Width)
                : 100;
        char zoom[16];
        if (Actual) {
            snprintf(zoom, sizeof zoom, "1:1");
        } else {
            snprintf(zoom, sizeof zoom, "%u%%", percent);
        }
        // snprintf cuts the caption to the buffer, so a very long name only shortens the title.
        char caption[600];
        snprintf(caption, sizeof caption, "%s — %u x %u, %u бит, %s — %s", Name.c_str(),
                 Shown->Width, Shown->Height, Shown->Depth, Shown->Format, zoom);
        SetWindowTextW(Window, WideText(caption).c_str());
    }

    void Changed() {
        // Only marks and invalidates; the actual render waits for WM_PAINT. Because erasing is
        // disabled, nothing flashes in between. The caption is refreshed because the zoom
        // percentage depends on the client size.
        Stale = true;
        InvalidateRect(Window, nullptr, FALSE);
        UpdateCaption();
    }

    void Paint() {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Window, &paint);
        RECT client;
        GetClientRect(Window, &client);
        const uint32_t width = client.right > 0 ? client.right : 1;
        const uint32_t height = client.bottom > 0 ? client.bottom : 1;
        // A new DIB is needed on first paint and after every size change, because RenderPicture
        // fills exactly FrameWidth x FrameHeight pixels.
        if (!Frame || width != FrameWidth || height != FrameHeight) {
            if (Frame) DeleteObject(Frame);
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = static_cast<LONG>(width);
            // A negative height makes the DIB top-down, so row 0 is the top row, as RenderPicture
            // expects.
            info.bmiHeader.biHeight = -static_cast<LONG>(height);
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            Frame = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            FrameBits = static_cast<uint32_t*>(bits);
            FrameWidth = Frame ? width : 0;
            FrameHeight = Frame ? height : 0;
            // A freshly made bitmap has no picture in it yet.
            Stale = true;
        }
        if (Frame) {
            if (Stale) {
                // GDI may still be working on this bitmap, so pending calls are flushed before
                // writing to its bits directly.
                GdiFlush();
                RenderPicture(*Shown, Placement(), FrameWidth, FrameHeight, FrameBits);
                Stale = false;
            }
            HDC memory = CreateCompatibleDC(dc);
            // The previous object is selected back before DeleteDC, so Frame is never deleted
            // while it is still selected.
            HGDIOBJ old = SelectObject(memory, Frame);
            BitBlt(dc, 0, 0, FrameWidth, FrameHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        EndPaint(Window, &paint);
    }

    // 1:1 around a point of the window, or back to fitted.
    void SetActual(bool actual, int x, int y) {
        // Switching to the current mode does nothing, so the pan is kept.
        if (actual == Actual) return;
        if (actual) {
            const PicturePlacement fitted = Placement();
            if (fitted.Width && fitted.Height) {
                // Maps the window point to the picture pixel under it in the fitted view; pan
                // becomes that pixel minus the window point. Example: Left 100, fitted width 500,
                // picture width 2000, x 350 gives px (250*2000/500) 1000 and PanX 650. A zero
                // fitted size keeps the old pan.
                const int64_t px =
                    static_cast<int64_t>(x - fitted.Left) * Shown->Width / fitted.Width;
                const int64_t py =
                    static_cast<int64_t>(y - fitted.Top) * Shown->Height / fitted.Height;
                PanX = static_cast<int>(px - x);
                PanY = static_cast<int>(py - y);
            }
        }
        Actual = actual;
        Changed();
    }

    void Pan(int dx, int dy) {
        // Pan has no meaning in fitted mode. Out-of-range values are corrected right away, because
        // Changed calls UpdateCaption, which calls Placement.
        if (!Actual) return;
        PanX += dx;
        PanY += dy;
        Changed();
    }

    void SaveAsPng() {
        // Proposed name: the entry's, with .png; characters no file name may hold become "_".
        std::wstring proposal = WideText(Name.c_str());
        const size_t dot = proposal.rfind(L'.');
        // Drops the extension only when the dot is not the first character. So "photo.jpg"
        // proposes "photo.png", while ".hidden" proposes ".hidden.png".
        if (dot != std::wstring::npos && dot > 0) proposal.resize(dot);
        for (wchar_t& c : proposal) {
            if (c < 32 || wcschr(L"<>:\"/\\|?*", c)) c = L'_';
        }
        proposal += L".png";
        wchar_t file[MAX_PATH] = {};
        // At most MAX_PATH-1 characters are copied into the zeroed buffer, so it stays terminated.
        wcsncpy(file, proposal.c_str(), MAX_PATH - 1);
        const std::wstring title = WideText("Сохранить как PNG");
        OPENFILENAMEW dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = Window;
        // The literal's own terminator adds the second null that ends the filter list.
        dialog.lpstrFilter = L"PNG (*.png)\0*.png\0";
        dialog.lpstrFile = file;
        dialog.nMaxFile = MAX_PATH;
        dialog.lpstrTitle = title.c_str();
        dialog.lpstrDefExt = L"png";
        dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                       OFN_HIDEREADONLY;
        // Cancel or a dialog error returns silently.
        if (!GetSaveFileNameW(&dialog)) return;
        const std::vector<uint8_t> png = EncodePng(*Shown);
        bool saved = false;
        HANDLE out = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            // An empty encoding counts as a failure, as does a short write. The partial file is
            // then deleted, so no truncated PNG is left behind.
            saved = !png.empty() &&
                    WriteFile(out, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) &&
                    written == png.size();
            CloseHandle(out);
            if (!saved) DeleteFileW(file);
        }
        if (!saved) {
            MessageBoxW(Window, WideText(MsgSaveFailed).c_str(), WideText(Title).c_str(),
                        MB_OK | MB_ICONERROR);
        }
    }

    static HGLOBAL GlobalCopy(const void* data, size_t size) {
        // SetClipboardData takes ownership of movable global memory only when the call succeeds.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!block) return nullptr;
        void* target = GlobalLock(block);
        memcpy(target, data, size);
        GlobalUnlock(block);
        return block;
    }

    // As a bitmap (over white, for programs that ignore alpha) and as PNG with alpha.
    void CopyToClipboard() {
        // Builds a bottom-up DIB (positive height), so picture rows are copied last row first. The
        // pixels are read as R,G,B,A and written as B,G,R.
        const size_t count = static_cast<size_t>(Shown->Width) * Shown->Height;
        HGLOBAL bitmap = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + count * 4);
        if (bitmap) {
            auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(bitmap));
            memset(header, 0, sizeof *header);
            header->biSize = sizeof *header;
            header->biWidth = static_cast<LONG>(Shown->Width);
            header->biHeight = static_cast<LONG>(Shown->Height);
            header->biPlanes = 1;
            header->biBitCount = 32;
            header->biCompression = BI_RGB;
            header->biSizeImage = static_cast<DWORD>(count * 4);
            auto* out = reinterpret_cast<uint8_t*>(header + 1);
            for (uint32_t y = 0; y < Shown->Height; ++y) {
                const uint8_t* in =
                    &Shown->Pixels[static_cast<size_t>(Shown->Height - 1 - y) * Shown->Width * 4];
                for (uint32_t x = 0; x < Shown->Width; ++x, in += 4, out += 4) {
                    // Blends over white: (c*a + 255*(255-a))/255. Example: a black pixel at alpha
                    // 128 gives 255*127/255 = 127. The output alpha is forced to 255.
                    const uint32_t a = in[3], white = 255 * (255 - a);
                    out[0] = static_cast<uint8_t>((in[2] * a + white) / 255);
                    out[1] = static_cast<uint8_t>((in[1] * a + white) / 255);
                    out[2] = static_cast<uint8_t>((in[0] * a + white) / 255);
                    out[3] = 255;
                }
            }
            GlobalUnlock(bitmap);
        }
        const std::vector<uint8_t> png = EncodePng(*Shown);
        HGLOBAL pngBlock = png.empty() ? nullptr : GlobalCopy(png.data(), png.size());
        // If the clipboard cannot be opened, both blocks still belong to this code and are freed
        // here.
        if (!OpenClipboard(Window)) {
            if (bitmap) GlobalFree(bitmap);
            if (pngBlock) GlobalFree(pngBlock);
            return;
        }
        EmptyClipboard();
        // On success the clipboard owns the block; on failure it is freed here, so neither path
        // leaks or double-frees.
        if (bitmap && !SetClipboardData(CF_DIB, bitmap)) GlobalFree(bitmap);
        // A registered format named "PNG" carries the alpha that the DIB has lost.
        const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
        if (pngBlock && !(pngFormat && SetClipboardData(pngFormat, pngBlock))) GlobalFree(pngBlock);
        CloseClipboard();
    }

    bool Key(WPARAM key) {
        // A negative value means the high bit is set, so Ctrl is down right now.
        const bool control = GetKeyState(VK_CONTROL) < 0;
        RECT client;
        GetClientRect(Window, &client);
        // Returns true when the key is consumed. C and S without Ctrl return false and reach
        // DefWindowProcW.
        switch (key) {
            case VK_ESCAPE:
                PostMessageW(Window, WM_CLOSE, 0, 0);
                return true;
            case 'C':
                if (control) CopyToClipboard();
                return control;
            case 'S':
                if (control) SaveAsPng();
                return control;
            case '1':
            case VK_NUMPAD1:
                // Keyboard zooming keeps the pixel at the client centre in place.
                SetActual(true, client.right / 2, client.bottom / 2);
                return true;
            case '0':
            case VK_NUMPAD0:
                SetActual(false, 0, 0);
                return true;
            case VK_SPACE:
            case VK_RETURN:
                SetActual(!Actual, client.right / 2, client.bottom / 2);
                return true;
            case VK_LEFT:
                Pan(-PanStep, 0);
                return true;
            case VK_RIGHT:
                Pan(PanStep, 0);
                return true;
            case VK_UP:
                Pan(0, -PanStep);
                return true;
            case VK_DOWN:
                Pan(0, PanStep);
                return true;
        }
        return false;
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_ERASEBKGND:
                // Paint covers the whole client area with the frame, so skipping the erase avoids
                // flicker.
                return 1;
            case WM_PAINT:
                Paint();
                return 0;
            case WM_SIZE:
                Changed();
                return 0;
            case WM_KEYDOWN:
                if (Key(wParam)) return 0;
                break;
            case WM_LBUTTONDBLCLK:
                SetActual(!Actual, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                return 0;
            case WM_LBUTTONDOWN:
                // Drags start only at 1:1; the capture keeps moves coming when the cursor leaves
                // the window.
                if (Actual) {
                    Dragging = true;
                    DragFrom = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                    DragPanX = PanX;
                    DragPanY = PanY;
                    SetCapture(Window);
                }
                return 0;
            case WM_MOUSEMOVE:
                if (Dragging) {
                    // Moving the mouse right lowers the pan, so the picture follows the cursor.
                    PanX = DragPanX - (GET_X_LPARAM(lParam) - DragFrom.x);
                    PanY = DragPanY - (GET_Y_LPARAM(lParam) - DragFrom.y);
                    Changed();
                }
                return 0;
            case WM_LBUTTONUP:
            case WM_CAPTURECHANGED:
                if (Dragging) {
                    Dragging = false;
                    // On WM_CAPTURECHANGED the capture is already gone, so only a button release
                    // releases it.
                    if (message == WM_LBUTTONUP) ReleaseCapture();
                }
                return 0;
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case IDM_PICTURE_SAVEPNG:
                        SaveAsPng();
                        return 0;
                    case IDM_PICTURE_COPY:
                        CopyToClipboard();
                        return 0;
                    case IDM_PICTURE_CLOSE:
                        PostMessageW(Window, WM_CLOSE, 0, 0);
                        return 0;
                    case IDM_PICTURE_ACTUAL:
                        // Goes through Key so that the menu zooms around the client centre, just
                        // like the 1 key.
                        Key('1');
                        return 0;
                    case IDM_PICTURE_FIT:
                        SetActual(false, 0, 0);
                        return 0;
                }
                break;
            case WM_CLOSE:
                DestroyWindow(Window);
                return 0;
            case WM_DESTROY:
                // Ends the loop in ShowPictureWindow.
                Done = true;
                return 0;
        }
        return DefWindowProcW(Window, message, wParam, lParam);
    }
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no state and fall to DefWindowProcW below.
    if (message == WM_NCCREATE) {
        auto* state =
            static_cast<CPictureWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        state->Window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    auto* state = reinterpret_cast<CPictureWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    return state->Handle(message, wParam, lParam);
}

// Window rectangle: the picture's size up to 90 % of the work area, centred there.
RECT InitialRect(const Picture& picture, DWORD style, HMENU menu) {
    RECT work;
    // Falls back to a fixed area when the work area cannot be read.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = {0, 0, 1024, 768};
    const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, menu != nullptr, 0);
    const LONG extraWidth = frame.right - frame.left, extraHeight = frame.bottom - frame.top;
    // The largest client area is 90 % of the work area minus the frame. Example: 1920x1040 with a
    // 16x59 frame gives 1712x877, and a 4000x3000 picture then fits to about 1169x877.
    const LONG mostWidth = workWidth * 9 / 10 - extraWidth;
    const LONG mostHeight = workHeight * 9 / 10 - extraHeight;
    const PicturePlacement fitted =
        FitPlacement(picture, mostWidth > 1 ? mostWidth : 1, mostHeight > 1 ? mostHeight : 1);
    // The client is widened to the minimum when needed, while the picture itself keeps its fitted
    // size.
    const LONG clientWidth = std::max<LONG>(fitted.Width, MinimumClientWidth);
    const LONG clientHeight = std::max<LONG>(fitted.Height, MinimumClientHeight);
    RECT box;
    box.left = work.left + (workWidth - clientWidth - extraWidth) / 2;
    box.top = work.top + (workHeight - clientHeight - extraHeight) / 2;
    box.right = box.left + clientWidth + extraWidth;
    box.bottom = box.top + clientHeight + extraHeight;
    return box;
}

// The last element of an entry name, either slash.
std::string NameOf(const char* path) {
    // Returns the text after the last slash or backslash. "a/b\\c.png" gives "c.png", and a
    // trailing slash gives an empty name.
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

}  // namespace

bool ShowPictureWindow(HINSTANCE instance, HWND owner, const Picture& picture, const char* name) {
    WNDCLASSEXW type = {};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    type.lpfnWndProc = Procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    type.lpszClassName = PictureWindowClass;
    // The class may already exist from an earlier call, which is accepted.
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    // Passed to CreateWindowExW, so it must outlive the window; the function does not return
    // before the window is destroyed.
    CPictureWindow state;
    state.Shown = &picture;
    state.Name = NameOf(name ? name : "");
    const DWORD style = WS_OVERLAPPEDWINDOW;
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_PICTUREMENU));
    const RECT box = InitialRect(picture, style, menu);
    HWND window =
        CreateWindowExW(0, PictureWindowClass, L"", style, box.left, box.top, box.right - box.left,
                        box.bottom - box.top, owner, menu, instance, &state);
    if (!window) {
        // A menu that was never attached to a window is not freed by anyone else.
        if (menu) DestroyMenu(menu);
        UnregisterClassW(PictureWindowClass, instance);
        return false;
    }
    // Window was set during WM_NCCREATE, so the caption can be written now.
    state.UpdateCaption();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);

    // Waits for messages; a quit request is passed on to the host's loop.
    MSG message;
    while (!state.Done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW returns 0 on WM_QUIT. The quit is posted again so that the host's loop also
        // ends.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The loop can also end through a quit or an error while the window is still alive.
    if (IsWindow(window)) DestroyWindow(window);
    if (state.Frame) DeleteObject(state.Frame);
    UnregisterClassW(PictureWindowClass, instance);
    return true;
}
