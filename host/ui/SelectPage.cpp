// "Выбор": the FormLib list, what the chosen FormLib says about itself, and the
// buttons that need a chosen FormLib.
#include <windows.h>

#include <commctrl.h>

#include "Pages.h"
#include "Ui.h"
#include "MainApp.h"
#include "host/ui/res/resource.h"

void CSelectPage::ClearFormLibs() {
    SendMessageW(Item(IDC_SELECT_FORMLIBS), LVM_DELETEALLITEMS, 0, 0);
}

void CSelectPage::AddFormLibAtTop(const char* name, int index) {
    InsertRow(Item(IDC_SELECT_FORMLIBS), 0, name, index);
}

void CSelectPage::ShowInfo(const std::vector<std::string>& rows) {
    HWND info = Item(IDC_SELECT_INFO);
    SendMessageW(info, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        InsertRow(info, static_cast<int>(i), rows[i].c_str(), 0);
}

void CSelectPage::EnableActions(bool enable) {
    EnableWindow(Item(IDC_SELECT_OPEN), enable);
    EnableWindow(Item(IDC_SELECT_ABOUT), enable);
}

void CSelectPage::PlaceControls(int width, int height) {
    int e = EdgeWidth();
    MoveWindow(Item(IDC_SELECT_FORMLIBS), e, e, 150, height - 3 * e - 23, TRUE);
    MoveWindow(Item(IDC_SELECT_INFO), 2 * e + 150, e, width - 3 * e - 150, height - 3 * e - 23,
               TRUE);
    MoveWindow(Item(IDC_SELECT_OPEN), 2 * e + 150, height - e - 23, width - 3 * e - 150, 23, TRUE);
    MoveWindow(Item(IDC_SELECT_ABOUT), e, height - e - 23, 150, 23, TRUE);
}

INT_PTR CSelectPage::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            AddColumn(Item(IDC_SELECT_FORMLIBS), 0, "Форматы", 120);
            AddColumn(Item(IDC_SELECT_INFO), 0, "Информация", 300);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_SELECT_OPEN) {
                App.OpenArchiveCommand();
                return TRUE;
            }
            if (LOWORD(wParam) == IDC_SELECT_ABOUT) {
                App.ShowFormLibAbout();
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (change->hdr.idFrom != IDC_SELECT_FORMLIBS || change->hdr.code != LVN_ITEMCHANGING) {
                return FALSE;
            }
            // The row that becomes selected is the choice. Wine reports the row that
            // loses the selection last, so "the last row that changed" would be wrong.
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                !(change->uOldState & LVIS_SELECTED)) {
                App.ShowFormLibInfo(
                    static_cast<int32_t>(RowData(change->hdr.hwndFrom, change->iItem)));
            }
            return FALSE;  // the change is always allowed
        }
    }
    return FALSE;
}
