// "Просмотр": for now the ViewLib list that loading fills; choosing and playing
// come with viewing.
#include <windows.h>

#include <commctrl.h>

#include "Pages.h"
#include "Ui.h"
#include "MainApp.h"
#include "host/ui/res/resource.h"

void CViewPage::ClearViewLibs() {
    SendMessageW(Item(IDC_VIEW_VIEWLIBS), LVM_DELETEALLITEMS, 0, 0);
}

void CViewPage::AddViewLibAtTop(const char* name, int index) {
    InsertRow(Item(IDC_VIEW_VIEWLIBS), 0, name, index);
}

INT_PTR CViewPage::Handle(UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    CheckDlgButton(Dialog, IDC_VIEW_AUTOVIEW,
                   App.Config().Record.AutoView ? BST_CHECKED : BST_UNCHECKED);
    AddColumn(Item(IDC_VIEW_VIEWLIBS), 0, "Имя", 100);
    AddColumn(Item(IDC_VIEW_EXTENSIONS), 0, "Расширение", 75);
    return TRUE;
}
