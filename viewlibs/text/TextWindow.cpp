/*
 * Shows a CTextDocument in a window of its own and returns only after that window is gone.
 * ShowTextWindow registers the class, measures a fixed-pitch font, creates the window with a
 * CTextWindow living on its own stack, and runs its own message loop until WM_DESTROY sets Done.
 * Procedure hands each message to CTextWindow::Handle through the window's user data. Handle
 * paints rows from TopLine and LeftColumn with tabs expanded to stops every TabWidth columns,
 * keeps the mouse selection as Anchor and Caret, scrolls, copies to the clipboard, switches
 * encodings and searches through a modeless find dialog. TextPosition columns are character
 * indices, while screen columns are visual; ColumnOf and IndexAt convert between them.
 */
#include "TextWindow.h"

#include <windowsx.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>

#include "TextIds.h"
#include "viewlibs/frame/ViewPlugin.h"

namespace {

const char* const MsgNotFound = "Не найдено.";
const char* const MsgNoMemoryForEncoding = "Не хватает памяти для этой кодировки.";
// ColumnOf, IndexAt and Paint all use this tab stop, so a change here moves all three together.
const size_t TabWidth = 8;
// Copying stops here: a hex dump of 64 MiB would be over half a gigabyte of text.
const size_t MaxCopyCharacters = 32u * 1024 * 1024;

// Visual column of the character at index, tabs expanded.
size_t ColumnOf(const char16_t* text, size_t length, size_t index) {
    size_t column = 0;
    for (size_t i = 0; i < index && i < length; ++i)
        column = text[i] == u'\t' ? (column / TabWidth + 1) * TabWidth : column + 1;
    return column;
}

// Index of the character drawn at (or nearest before) a visual column.
size_t IndexAt(const char16_t* text, size_t length, size_t wanted) {
    size_t column = 0;
    for (size_t i = 0; i < length; ++i) {
        const size_t next = text[i] == u'\t' ? (column / TabWidth + 1) * TabWidth : column + 1;
        // Picks the nearer edge of the cell: a tab covering columns 8 to 16 gives i for wanted 11
        // ((11-8)*2 = 6 < 8) and i+1 for wanted 12. A normal character always gives i, because
        // PositionAt has already rounded x to the nearest column. A column past the text gives
        // length.
        if (wanted < next) return (wanted - column) * 2 < next - column ? i : i + 1;
        column = next;
    }
    return length;
}

// Strict order, line first and column second; equal positions are not Before each other, and that
// is how an empty selection is detected.
bool Before(const TextPosition& a, const TextPosition& b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}

struct CTextWindow {
    CTextDocument* Document = nullptr;
    std::string Name;
    HWND Window = nullptr;
    HWND FindDialog = nullptr;
    HINSTANCE Instance = nullptr;
    HFONT Font = nullptr;
    int CharWidth = 8, LineHeight = 16;
    size_t TopLine = 0, LeftColumn = 0;
    // Anchor is where the mouse went down and Caret where it is now; the selection is empty when
    // they are equal.
    TextPosition Anchor, Caret;  // the selection, in either order
    bool Selecting = false;
    // Set by WM_DESTROY; it ends the message loop in ShowTextWindow.
    bool Done = false;
    std::u16string LastSearch;
    // CTextDocument::Line may build a hex dump line in this buffer, so each caller uses the
    // returned text before asking for another line.
    std::u16string Scratch;

    size_t Rows() const {
        RECT client;
        GetClientRect(Window, &client);
        // Counts only whole rows, never fewer than 1, so that page scrolling and clamping never
        // work with zero. Paint draws one extra row for the partly visible bottom row.
        return std::max<size_t>(1, client.bottom / LineHeight);
    }
    size_t Columns() const {
        RECT client;
        GetClientRect(Window, &client);
        return std::max<size_t>(1, client.right / CharWidth);
    }

    // The menu radio check relies on the encoding command IDs being IDM_TEXT_ENCODING plus the
    // TextEncoding value.
    void UpdateCaption() {
        char caption[600];
        snprintf(caption, sizeof caption, "%s — %s — строк: %lu", Name.c_str(),
                 EncodingName(Document->Encoding()),
                 static_cast<unsigned long>(Document->LineCount()));
        SetWindowTextW(Window, WideText(caption).c_str());
        HMENU menu = GetMenu(Window);
        if (menu) {
            CheckMenuRadioItem(menu, IDM_TEXT_ENCODING, IDM_TEXT_ENCODING + TextEncodingCount - 1,
                               IDM_TEXT_ENCODING + static_cast<int>(Document->Encoding()),
                               MF_BYCOMMAND);
        }
    }

    void UpdateScrollBars() {
        const size_t lines = Document->LineCount(), rows = Rows();
        // Clamps TopLine so the last page stays full. With 100 lines and 30 rows, a TopLine of 90
        // becomes 70. Because of this clamp, callers may pass positions past the end.
        if (TopLine + rows > lines) TopLine = lines > rows ? lines - rows : 0;
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        info.nMin = 0;
        info.nMax = static_cast<int>(lines ? lines - 1 : 0);
        info.nPage = static_cast<UINT>(rows);
        info.nPos = static_cast<int>(TopLine);
        SetScrollInfo(Window, SB_VERT, &info, TRUE);
        // LongestLine counts a tab as one character, so the horizontal range adds one tab width to
        // it.
        const size_t widest = Document->LongestLine() + TabWidth, columns = Columns();
        if (LeftColumn + columns > widest) LeftColumn = widest > columns ? widest - columns : 0;
        // SCROLLINFO holds ints, so the range is capped at the largest int.
        info.nMax = static_cast<int>(std::min<size_t>(widest, 0x7FFFFFFF));
        info.nPage = static_cast<UINT>(columns);
        info.nPos = static_cast<int>(LeftColumn);
        SetScrollInfo(Window, SB_HORZ, &info, TRUE);
    }

    // Every scroll goes through here: the new origin is clamped by UpdateScrollBars before the
    // repaint is requested.
    void ScrollTo(size_t top, size_t left) {
        TopLine = top;
        LeftColumn = left;
        UpdateScrollBars();
        InvalidateRect(Window, nullptr, FALSE);
    }

    // Brings a position into view, a few lines below the top when it was out of view.
    void Reveal(const TextPosition& at, size_t length) {
        size_t top = TopLine, left = LeftColumn;
        const size_t rows = Rows(), columns = Columns();
        if (at.Line < TopLine || at.Line >= TopLine + rows) top = at.Line > 3 ? at.Line - 3 : 0;
        size_t lineLength;
        const char16_t* text = Document->Line(at.Line, &lineLength, Scratch);
        const size_t from = ColumnOf(text, lineLength, at.Column);
        const size_t to = ColumnOf(text, lineLength, at.Column + length);
        // If the match sticks out to either side, its start is centred. With from = 200 and 100
        // columns, left becomes 150.
        if (from < left || to > left + columns) left = from > columns / 2 ? from - columns / 2 : 0;
        ScrollTo(top, left);
    }

    // Draws into a memory bitmap and copies it to the window in one step. Together with
    // WM_ERASEBKGND returning 1, this keeps the text from flickering.
    void Paint() {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(Window, &paint);
        RECT client;
        GetClientRect(Window, &client);
        HDC dc = CreateCompatibleDC(target);
        // At least one pixel each way, because a client area with zero size, as when the window is
        // minimized, would give no bitmap.
        HBITMAP buffer = CreateCompatibleBitmap(target, std::max<LONG>(client.right, 1),
                                                std::max<LONG>(client.bottom, 1));
        HGDIOBJ oldBitmap = SelectObject(dc, buffer);
        HGDIOBJ oldFont = SelectObject(dc, Font);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
        const COLORREF selectedText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        const COLORREF selectedBack = GetSysColor(COLOR_HIGHLIGHT);
        const TextPosition first = Before(Caret, Anchor) ? Caret : Anchor;
        const TextPosition last = Before(Caret, Anchor) ? Anchor : Caret;
        // One more column than fits, so a partly visible column at the right edge is drawn too.
        const size_t columns = Columns() + 1;
        std::wstring visible;
        for (size_t row = 0; row <= Rows() && TopLine + row < Document->LineCount(); ++row) {
            const size_t line = TopLine + row;
            size_t length;
            const char16_t* characters = Document->Line(line, &length, Scratch);
            // The visible part with tabs expanded, and where the selection lies in it.
            visible.clear();
            // Columns of the selection on this line; unset ones lie beyond the window.
            size_t column = 0, selectFrom = SIZE_MAX, selectTo = SIZE_MAX;
            // Only a non-empty selection is highlighted.
            const bool inSelection = line >= first.Line && line <= last.Line && Before(first, last);
            const size_t selectStart = line == first.Line ? first.Column : 0;
            // A line selected through its end shows one more cell for the line break.
            const size_t selectEnd = line == last.Line ? last.Column : length + 1;
            size_t i = 0;
            // Characters left of LeftColumn are still expanded, so tab stops stay right, but only
            // the columns from LeftColumn on go into visible.
            for (; i < length && column < LeftColumn + columns; ++i) {
                if (i == selectStart) selectFrom = column;
                if (i == selectEnd) selectTo = column;
                const size_t next =
                    characters[i] == u'\t' ? (column / TabWidth + 1) * TabWidth : column + 1;
                for (; column < next; ++column) {
                    if (column >= LeftColumn)
                        visible +=
                            characters[i] == u'\t' ? L' ' : static_cast<wchar_t>(characters[i]);
                }
            }
            // When the whole line was walked, ends not met inside it are placed at its end. Take
            // "abc" selected from column 1 into a later line: selectFrom is 1, selectEnd is 4,
            // which is more than 3, so selectTo becomes 3+1 = 4 and b, c and the line-break cell
            // are highlighted. If the loop stopped at the right edge instead, an unset end stays
            // SIZE_MAX, and the min below clamps it to the window.
            if (i == length) {
                if (selectFrom == SIZE_MAX && selectStart >= length) selectFrom = column;
                if (selectTo == SIZE_MAX) selectTo = column + (selectEnd > length ? 1 : 0);
            }
            const int y = static_cast<int>(row) * LineHeight;
            SetTextColor(dc, text);
            SetBkColor(dc, back);
            // The whole row is first drawn in normal colours; the selected part is then drawn
            // again on top of it, opaque.
            ExtTextOutW(dc, 0, y, 0, nullptr, visible.c_str(), static_cast<UINT>(visible.size()),
                        nullptr);
            if (inSelection && selectTo > selectFrom) {
                const size_t from = std::max(selectFrom, LeftColumn);
                const size_t to = std::min(selectTo, LeftColumn + columns);
                if (to > from) {
                    RECT box = {static_cast<LONG>((from - LeftColumn) * CharWidth), y,
                                static_cast<LONG>((to - LeftColumn) * CharWidth), y + LineHeight};
                    SetTextColor(dc, selectedText);
                    SetBkColor(dc, selectedBack);
                    // The line-break cell has no character, so the text is cut to visible.
                    // ETO_OPAQUE still fills the whole box with the highlight colour.
                    const size_t shown = std::min(visible.size(), to - LeftColumn);
                    // visible starts at LeftColumn, so the screen column is turned into an offset
                    // within it.
                    const size_t start = std::min(shown, from - LeftColumn);
                    ExtTextOutW(dc, box.left, y, ETO_OPAQUE | ETO_CLIPPED, &box,
                                visible.c_str() + start, static_cast<UINT>(shown - start), nullptr);
                }
            }
        }
        BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        // The original bitmap and font are put back into the DC before the buffer and the DC are
        // deleted.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(buffer);
        DeleteDC(dc);
        EndPaint(Window, &paint);
    }

    TextPosition PositionAt(int x, int y) {
        TextPosition at;
        const size_t lines = Document->LineCount();
        if (lines == 0) return at;
        // During a captured drag, points above the window count as row 0 and points left of it as
        // column 0. Rows below the text go to the last line.
        const int row = y < 0 ? 0 : y / LineHeight;
        at.Line = std::min(TopLine + row, lines - 1);
        size_t length;
        const char16_t* text = Document->Line(at.Line, &length, Scratch);
        // Adding half a character width rounds x to the nearest cell boundary. With CharWidth 8, x
        // = 13 gives (13+4)/8 = 2, which lands before the third cell.
        const size_t column = LeftColumn + (x < 0 ? 0 : (x + CharWidth / 2) / CharWidth);
        at.Column = IndexAt(text, length, column);
        return at;
    }

    void SelectAll() {
        Anchor = TextPosition();
        // End() is the position after the last character, so the whole text is selected.
        Caret = Document->End();
        InvalidateRect(Window, nullptr, FALSE);
    }

    void Copy() {
        const TextPosition first = Before(Caret, Anchor) ? Caret : Anchor;
        const TextPosition last = Before(Caret, Anchor) ? Anchor : Caret;
        // An empty selection puts nothing on the clipboard.
        if (!Before(first, last)) return;
        const std::u16string text = Document->Copy(first, last, MaxCopyCharacters);
        // The block includes the terminating NUL, which CF_UNICODETEXT needs.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
        if (!block) return;
        auto* target = static_cast<char16_t*>(GlobalLock(block));
        memcpy(target, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        GlobalUnlock(block);
        // Until SetClipboardData succeeds, the block is still owned here and is freed on each way
        // out. After it succeeds, the clipboard owns the block.
        if (!OpenClipboard(Window)) {
            GlobalFree(block);
            return;
        }
        EmptyClipboard();
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
        CloseClipboard();
    }

    // Ignores indexes outside the enum. If decoding runs out of memory, it falls back to HexDump
    // and warns.
    void SetEncoding(int index) {
        if (index < 0 || index >= TextEncodingCount) return;
        try {
            Document->SetEncoding(static_cast<TextEncoding>(index));
        } catch (const std::bad_alloc&) {
            Document->SetEncoding(TextEncoding::HexDump);
            MessageBoxW(Window, WideText(MsgNoMemoryForEncoding).c_str(), L"",
                        MB_OK | MB_ICONWARNING);
        }
        // The old positions mean nothing in the new text, so the selection is cleared. The
        // horizontal scroll starts over, and TopLine is kept but re-clamped by ScrollTo.
        Anchor = Caret = TextPosition();
        UpdateCaption();
        ScrollTo(TopLine, 0);
    }

    void SetFindStatus(const char* text) {
        if (FindDialog) SetDlgItemTextW(FindDialog, IDC_FIND_STATUS, WideText(text).c_str());
    }

    void Find(bool forward) {
        if (FindDialog) {
            wchar_t what[256] = {};
            // Reads at most 255 characters. With the dialog closed, F3 reuses the last search.
            GetDlgItemTextW(FindDialog, IDC_FIND_TEXT, what, 256);
            LastSearch.assign(what, what + wcslen(what));
        }
        if (LastSearch.empty()) {
            OpenFind();
            return;
        }
        const TextPosition first = Before(Caret, Anchor) ? Caret : Anchor;
        const bool selected = Before(Caret, Anchor) || Before(Anchor, Caret);
        // The search starts at the selection start, or at the start of the top visible line when
        // nothing is selected.
        TextPosition from = selected ? first : TextPosition{TopLine, 0};
        // One column further on, so that a forward search does not find the match that is already
        // selected again. A backward search starts at the selection start and so finds the one
        // before it.
        if (selected && forward) ++from.Column;
        TextPosition found;
        if (!Document->Find(LastSearch, from, forward, &found)) {
            SetFindStatus(MsgNotFound);
            MessageBeep(MB_ICONASTERISK);
            return;
        }
        SetFindStatus("");
        Anchor = found;
        // The match becomes the selection and is scrolled into view.
        Caret = {found.Line, found.Column + LastSearch.size()};
        Reveal(found, LastSearch.size());
    }

    void OpenFind();

    void Key(WPARAM key) {
        const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        const size_t rows = Rows(), lines = Document->LineCount();
        // Ctrl+A selects all, Ctrl+C or Ctrl+Insert copies, Ctrl+F opens find, F3 searches forward
        // and Shift+F3 backward. The scroll keys pass targets that may lie past the end; ScrollTo
        // clamps them, so Ctrl+End, which passes the line count, lands on the last page.
        switch (key) {
            case VK_ESCAPE:
                PostMessageW(Window, WM_CLOSE, 0, 0);
                break;
            case 'A':
                if (control) SelectAll();
                break;
            case 'C':
            case VK_INSERT:
                if (control) Copy();
                break;
            case 'F':
                if (control) OpenFind();
                break;
            case VK_F3:
                Find(!shift);
                break;
            case VK_UP:
                if (TopLine) ScrollTo(TopLine - 1, LeftColumn);
                break;
            case VK_DOWN:
                ScrollTo(TopLine + 1, LeftColumn);
                break;
            case VK_PRIOR:
                ScrollTo(TopLine > rows ? TopLine - rows : 0, LeftColumn);
                break;
            case VK_NEXT:
                ScrollTo(TopLine + rows, LeftColumn);
                break;
            case VK_HOME:
                ScrollTo(control ? 0 : TopLine, 0);
                break;
            case VK_END:
                ScrollTo(control ? lines : TopLine, control ? 0 : Document->LongestLine());
                break;
            case VK_LEFT:
                // Horizontal steps are 4 columns, the same as the scroll bar arrows in Scroll.
                ScrollTo(TopLine, LeftColumn > 4 ? LeftColumn - 4 : 0);
                break;
            case VK_RIGHT:
                ScrollTo(TopLine, LeftColumn + 4);
                break;
        }
    }

    void Scroll(int bar, WPARAM request) {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(Window, bar, &info);
        // Kept in 64 bits so that stepping back past 0 goes negative, where it is clamped, instead
        // of wrapping. The upper clamp happens in UpdateScrollBars.
        int64_t position = info.nPos;
        switch (LOWORD(request)) {
            case SB_LINEUP:
                position -= bar == SB_VERT ? 1 : 4;
                break;
            case SB_LINEDOWN:
                position += bar == SB_VERT ? 1 : 4;
                break;
            case SB_PAGEUP:
                position -= info.nPage;
                break;
            case SB_PAGEDOWN:
                position += info.nPage;
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                // nTrackPos holds the full 32-bit thumb position while dragging.
                position = info.nTrackPos;
                break;
            case SB_TOP:
                position = 0;
                break;
            case SB_BOTTOM:
                position = info.nMax;
                break;
        }
        if (position < 0) position = 0;
        if (bar == SB_VERT) {
            ScrollTo(static_cast<size_t>(position), LeftColumn);
        } else {
            ScrollTo(TopLine, static_cast<size_t>(position));
        }
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                Paint();
                return 0;
            case WM_SIZE:
                UpdateScrollBars();
                InvalidateRect(Window, nullptr, FALSE);
                return 0;
            case WM_VSCROLL:
                Scroll(SB_VERT, wParam);
                return 0;
            case WM_HSCROLL:
                Scroll(SB_HORZ, wParam);
                return 0;
            case WM_MOUSEWHEEL: {
                // Each WHEEL_DELTA notch scrolls three lines; turning the wheel away from the user
                // gives a positive delta and scrolls up.
                const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
                const int64_t top = static_cast<int64_t>(TopLine) - notches * 3;
                ScrollTo(top < 0 ? 0 : static_cast<size_t>(top), LeftColumn);
                return 0;
            }
            case WM_KEYDOWN:
                Key(wParam);
                return 0;
            case WM_LBUTTONDOWN:
                Caret = PositionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                // With Shift held, the click extends the current selection from its old Anchor;
                // otherwise it starts a new one.
                if (!(wParam & MK_SHIFT)) Anchor = Caret;
                Selecting = true;
                // Capturing the mouse keeps WM_MOUSEMOVE coming while the drag goes outside the
                // window.
                SetCapture(Window);
                InvalidateRect(Window, nullptr, FALSE);
                return 0;
            case WM_MOUSEMOVE:
                if (Selecting) {
                    Caret = PositionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                    InvalidateRect(Window, nullptr, FALSE);
                }
                return 0;
            case WM_LBUTTONUP:
                if (Selecting) {
                    Selecting = false;
                    ReleaseCapture();
                }
                return 0;
            case WM_COMMAND: {
                const int id = LOWORD(wParam);
                // One command per encoding, in TextEncoding order.
                if (id >= IDM_TEXT_ENCODING && id < IDM_TEXT_ENCODING + TextEncodingCount) {
                    SetEncoding(id - IDM_TEXT_ENCODING);
                    return 0;
                }
                switch (id) {
                    case IDM_TEXT_CLOSE:
                        PostMessageW(Window, WM_CLOSE, 0, 0);
                        return 0;
                    case IDM_TEXT_COPY:
                        Copy();
                        return 0;
                    case IDM_TEXT_SELECTALL:
                        SelectAll();
                        return 0;
                    case IDM_TEXT_FIND:
                        OpenFind();
                        return 0;
                    case IDM_TEXT_FINDNEXT:
                        Find(true);
                        return 0;
                    case IDM_TEXT_FINDPREVIOUS:
                        Find(false);
                        return 0;
                }
                break;
            }
            case WM_CLOSE:
                DestroyWindow(Window);
                return 0;
            case WM_DESTROY:
                // The find dialog goes first, and Done then ends the message loop in
                // ShowTextWindow.
                if (FindDialog) DestroyWindow(FindDialog);
                FindDialog = nullptr;
                Done = true;
                return 0;
        }
        return DefWindowProcW(Window, message, wParam, lParam);
    }
};

INT_PTR CALLBACK FindProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The CTextWindow passed to CreateDialogParamW is stored here. Messages that come before
        // WM_INITDIALOG find no state and return FALSE.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    auto* state = reinterpret_cast<CTextWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!state) return FALSE;
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
            // Enter in the edit comes as IDOK and searches forward.
            case IDOK:
            case IDC_FIND_NEXT:
                state->Find(true);
                return TRUE;
            case IDC_FIND_PREVIOUS:
                state->Find(false);
                return TRUE;
            case IDCANCEL:
                // Esc or the close box destroys the modeless dialog, clears the pointer so
                // OpenFind creates it anew, and gives focus back to the text.
                DestroyWindow(dialog);
                state->FindDialog = nullptr;
                SetFocus(state->Window);
                return TRUE;
        }
    }
    return FALSE;
}

void CTextWindow::OpenFind() {
    // The dialog is created only once. It is filled with the last search and placed 24 pixels
    // inside the owner's right edge and 48 below its top. Later calls only focus the edit and
    // select its text.
    if (!FindDialog) {
        FindDialog = CreateDialogParamW(Instance, MAKEINTRESOURCEW(IDD_TEXTFIND), Window,
                                        FindProcedure, reinterpret_cast<LPARAM>(this));
        if (!FindDialog) return;
        SetDlgItemTextW(FindDialog, IDC_FIND_TEXT,
                        std::wstring(LastSearch.begin(), LastSearch.end()).c_str());
        RECT owner, box;
        GetWindowRect(Window, &owner);
        GetWindowRect(FindDialog, &box);
        SetWindowPos(FindDialog, nullptr, owner.right - (box.right - box.left) - 24, owner.top + 48,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(FindDialog, SW_SHOW);
    }
    SetFocus(GetDlgItem(FindDialog, IDC_FIND_TEXT));
    SendDlgItemMessageW(FindDialog, IDC_FIND_TEXT, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message that carries lpCreateParams, which is the CTextWindow
    // passed to CreateWindowExW. Storing it here lets Handle run, with Window already set, while
    // CreateWindowExW has not yet returned. Messages that come earlier go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* state =
            static_cast<CTextWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        state->Window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    auto* state = reinterpret_cast<CTextWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    return state->Handle(message, wParam, lParam);
}

// Keeps what follows the last backslash or slash: "a\b/c.txt" gives "c.txt", and a path that ends
// in a separator gives an empty name.
std::string NameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

}  // namespace

bool ShowTextWindow(HINSTANCE instance, HWND owner, CTextDocument& document, const char* name) {
    WNDCLASSEXW type = {};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = Procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
    type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    type.lpszClassName = TextWindowClass;
    // An already registered class is accepted. From here on, each way out unregisters it.
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    CTextWindow state;
    state.Document = &document;
    state.Name = NameOf(name ? name : "");
    state.Instance = instance;
    // A negative height asks GDI for a character height of 15 pixels, rather than a cell height.
    // If the font cannot be made, the system fixed font is used.
    state.Font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             FIXED_PITCH | FF_MODERN, L"Courier New");
    if (!state.Font) state.Font = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, state.Font);
    TEXTMETRICW metrics;
    // Paint and PositionAt count one cell per character, so they rely on a single average width
    // for the fixed-pitch font. If the metrics fail, the 8 by 16 defaults stay.
    if (GetTextMetricsW(screen, &metrics)) {
        state.CharWidth = std::max<int>(1, metrics.tmAveCharWidth);
        state.LineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    }
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);

    // 100 columns by 40 lines, within 90 % of the work area, centred there.
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = {0, 0, 1024, 768};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL;
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_TEXTMENU));
    RECT box = {0, 0, state.CharWidth * 100 + GetSystemMetrics(SM_CXVSCROLL),
                state.LineHeight * 40 + GetSystemMetrics(SM_CYHSCROLL)};
    // Turns the client size (100 columns by 40 lines plus both scroll bars) into an outer window
    // size, menu included. It is then cut to 90 % of the work area: on a 1920 by 1040 work area,
    // at most 1728 by 936.
    AdjustWindowRectEx(&box, style, menu != nullptr, 0);
    const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    const LONG width = std::min<LONG>(box.right - box.left, workWidth * 9 / 10);
    const LONG height = std::min<LONG>(box.bottom - box.top, workHeight * 9 / 10);
    HWND window = CreateWindowExW(
        0, TextWindowClass, L"", style, work.left + (workWidth - width) / 2,
        work.top + (workHeight - height) / 2, width, height, owner, menu, instance, &state);
    if (!window) {
        if (menu) DestroyMenu(menu);
        DeleteObject(state.Font);
        UnregisterClassW(TextWindowClass, instance);
        return false;
    }
    state.UpdateCaption();
    state.UpdateScrollBars();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);

    MSG message;
    while (!state.Done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT is posted again so that the host's own message loop also sees it, then this
            // loop stops.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        // Dialog messages go first, so Tab, Enter and Esc work inside the find dialog.
        if (state.FindDialog && IsDialogMessageW(state.FindDialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A loop ended by WM_QUIT or an error leaves the window alive. It is destroyed here, before
    // state, which its user data points to, goes out of scope.
    if (IsWindow(window)) DestroyWindow(window);
    DeleteObject(state.Font);
    UnregisterClassW(TextWindowClass, instance);
    return true;
}
