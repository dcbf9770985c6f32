// "Просмотр": the ViewLib list, the extensions of the chosen ViewLib, "Опции",
// "О плагине" and "Автоматический просмотр".
#include <windows.h>

#include <commctrl.h>

#include "Pages.h"
#include "Ui.h"
#include "MainApp.h"
#include "host/ui/res/resource.h"

void CViewPage::ClearViewLibs() {
    SendMessageW(Item(IDC_VIEW_VIEWLIBS), LVM_DELETEALLITEMS, 0, 0);
}

// Each row goes in at position 0, so adding A with index 0 and then B with index 1 lists B above
// A. A selection hands ShowViewLibExtensions the stored index, not the row position.
void CViewPage::AddViewLibAtTop(const char* name, int index) {
    InsertRow(Item(IDC_VIEW_VIEWLIBS), 0, name, index);
}

void CViewPage::ShowExtensions(const std::vector<const char*>& extensions) {
    HWND list = Item(IDC_VIEW_EXTENSIONS);
    // The old rows are removed first; extensions keep the given order and carry no row data.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < extensions.size(); ++i) {
        InsertRow(list, static_cast<int>(i), extensions[i], 0);
    }
}

INT_PTR CViewPage::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Any nonzero AutoView shows as checked.
            CheckDlgButton(Dialog, IDC_VIEW_AUTOVIEW,
                           App.Config().Record.AutoView ? BST_CHECKED : BST_UNCHECKED);
            AddColumn(Item(IDC_VIEW_VIEWLIBS), 0, "Имя", 100);
            AddColumn(Item(IDC_VIEW_EXTENSIONS), 0, "Расширение", 75);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_VIEW_AUTOVIEW: {
                    // The page keeps the box and the setting together itself.
                    bool checked = IsDlgButtonChecked(Dialog, IDC_VIEW_AUTOVIEW) == BST_CHECKED;
                    CheckDlgButton(Dialog, IDC_VIEW_AUTOVIEW,
                                   checked ? BST_UNCHECKED : BST_CHECKED);
                    App.Config().Record.AutoView = checked ? 0 : 1;
                    return TRUE;
                }
                case IDC_VIEW_OPTIONS:
                    App.ShowViewLibOptions();
                    // Keyboard focus is put back on the page once the options call returns.
                    SetFocus(Dialog);
                    return TRUE;
                case IDC_VIEW_ABOUT:
                    App.ShowViewLibAbout();
                    return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Changes on the extensions list are ignored; only the ViewLibs list chooses a
            // ViewLib.
            if (change->hdr.idFrom != IDC_VIEW_VIEWLIBS || change->hdr.code != LVN_ITEMCHANGING) {
                return FALSE;
            }
            // The row that becomes selected is the choice (Wine reports the row that
            // loses the selection last).
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                !(change->uOldState & LVIS_SELECTED)) {
                App.ShowViewLibExtensions(
                    static_cast<int32_t>(RowData(change->hdr.hwndFrom, change->iItem)));
            }
            // FALSE leaves the notify result at zero, which lets the list go ahead with the
            // change.
            return FALSE;
        }
    }
    return FALSE;
}
