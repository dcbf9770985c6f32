// "О программе": painted by the page itself.
#include "Pages.h"
#include "Ui.h"

namespace {

// Drawn from the top: the credit's three leading line breaks put it below the name.
const char* const Credit = "\r\n\r\n\r\nКоманда Tezarium\r\nдля моддеров, переводчиков и игроков";
// One leading line break puts the product name on the second line of the area, above the credit,
// which starts on the fourth.
const char* const Product = "\r\nTezarium";

HFONT MakeFont(int weight, int escapement) {
    // The height is 30 logical units. Escapement is in tenths of a degree, so 20 tilts the product
    // name by two degrees.
    return CreateFontW(30, 0, escapement, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       nullptr);
}

void DrawBlock(HDC dc, RECT area, const char* text) {
    DrawTextW(dc, Wide(text).c_str(), -1, &area, DT_CENTER | DT_TOP);
}

// Paints on any DC and restores its text colour, background mode and font afterwards; the brush,
// region and fonts made here are deleted before returning.
void PaintAbout(HDC dc, const RECT& area) {
    COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 255));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HRGN region = CreateRectRgnIndirect(&area);
    FillRgn(dc, region, white);

    HFONT credit = MakeFont(FW_EXTRALIGHT, 0);
    // If the credit font cannot be made, the DC's current font is remembered instead, so the
    // restore below still has a font to put back.
    HGDIOBJ oldFont = credit ? SelectObject(dc, credit) : GetCurrentObject(dc, OBJ_FONT);
    DrawBlock(dc, area, Credit);
    SetTextColor(dc, RGB(0, 159, 0));
    HFONT product = MakeFont(FW_HEAVY, 20);
    // If the product font cannot be made, the credit font stays selected for the product name.
    if (product) SelectObject(dc, product);
    DrawBlock(dc, area, Product);

    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    if (credit) DeleteObject(credit);
    if (product) DeleteObject(product);
    DeleteObject(white);
    DeleteObject(region);
}

}  // namespace

void CAboutPage::Layout(int x, int y, int width, int height) {
    if (!Dialog) return;
    // Painted straight away on a window DC after the move, outside WM_PAINT.
    MoveWindow(Dialog, x, y, width, height, TRUE);
    RECT client;
    GetClientRect(Dialog, &client);
    HDC dc = GetDC(Dialog);
    PaintAbout(dc, client);
    ReleaseDC(Dialog, dc);
}

INT_PTR CAboutPage::Handle(UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Dialog, &paint);
        RECT client;
        GetClientRect(Dialog, &client);
        PaintAbout(dc, client);
        EndPaint(Dialog, &paint);
    }
    // The dialog procedure returns FALSE after painting as well, so the message counts as not
    // handled.
    return FALSE;
}
