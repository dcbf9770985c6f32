// "История": the host's message log, newest message on top.
#include <windows.h>

#include <commctrl.h>

#include "Pages.h"
#include "Ui.h"
#include "host/ui/res/resource.h"

bool CHistoryPage::AddMessage(const char* text) {
    // The message always goes to row 0, so the newest message is on top; the result is InsertRow's
    // success.
    return InsertRow(Messages, 0, text, 0);
}

void CHistoryPage::PlaceControls(int width, int height) {
    int e = EdgeWidth();
    // The list takes the height left above a 23-pixel Clear button and three edge gaps. Example:
    // height 300 and edge 2 give a list 271 tall from y 2, with the button at y 275.
    MoveWindow(Messages, e, e, width - 2 * e, height - 3 * e - 23, TRUE);
    MoveWindow(Clear, e, height - e - 23, width - 2 * e, 23, TRUE);
}

INT_PTR CHistoryPage::Handle(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        Messages = Item(IDC_HISTORY_LIST);
        Clear = Item(IDC_HISTORY_CLEAR);
        AddColumn(Messages, 0, "Сообщение", 300);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_HISTORY_CLEAR) {
        SendMessageW(Messages, LVM_DELETEALLITEMS, 0, 0);
        return TRUE;
    }
    return FALSE;
}
