// "Список": one row per entry of the open archive, in directory order. The list is
// virtual (owner data): it asks for the texts of the rows it shows, so a directory
// of hundreds of thousands of entries is listed at once.
#include <windows.h>

#include <commctrl.h>
#include <stdio.h>

#include "Pages.h"
#include "Ui.h"
#include "MainApp.h"
#include "host/ui/res/resource.h"

namespace {

// Above this many rows a click or a key that can change the selection of many rows
// at once runs with redrawing off: the list would otherwise invalidate each row it
// changes, which takes seconds for a few hundred thousand.
const LRESULT ManyRows = 1000;

// Holds the list's own window procedure, saved when ListProcedure is installed in WM_INITDIALOG;
// each message ListProcedure gets is passed on to it.
WNDPROC ListViewProcedure = nullptr;

LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    // Clicks and key presses can select or deselect ranges of rows. Only these messages are
    // wrapped, and only when the list has more than ManyRows rows.
    bool bulk = (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                 message == WM_RBUTTONDOWN || message == WM_KEYDOWN) &&
                SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > ManyRows;
    if (!bulk) return CallWindowProcW(ListViewProcedure, list, message, wParam, lParam);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    LRESULT result = CallWindowProcW(ListViewProcedure, list, message, wParam, lParam);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Redrawing was off during the change, so the whole list is marked for one repaint; FALSE
    // keeps the background from being erased first.
    InvalidateRect(list, nullptr, FALSE);
    return result;
}

const char* const Headers[4] = {"Имя", "Расширение", "Размер", "Сжатие"};

// Row -1 makes LVM_SETITEMSTATE apply the state to every row at once, which is how SelectAllRows
// works.
void SetRowState(HWND list, int row, bool select) {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = select ? LVIS_SELECTED : 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void CListPage::SetEntryCount(uint32_t count) {
    // The owner-data list holds no rows of its own. This count is all it keeps, and it asks for
    // each shown row's text by index.
    SendMessageW(Entries, LVM_SETITEMCOUNT, count, 0);
}

void CListPage::SelectAllRows(bool select) {
    SetRowState(Entries, -1, select);
}

void CListPage::SelectRow(uint32_t row, bool select) {
    SetRowState(Entries, static_cast<int>(row), select);
}

void CListPage::EnsureVisible(uint32_t row) {
    SendMessageW(Entries, LVM_ENSUREVISIBLE, row, FALSE);
}

void CListPage::Freeze(bool freeze) {
    // Turning redraw off stops the list painting during many changes. When it is turned back on,
    // the whole list is invalidated so the result shows in one repaint.
    SendMessageW(Entries, WM_SETREDRAW, freeze ? FALSE : TRUE, 0);
    if (!freeze) InvalidateRect(Entries, nullptr, TRUE);
}

int CListPage::ColumnWidth(int column) const {
    return static_cast<int>(SendMessageW(Entries, LVM_GETCOLUMNWIDTH, column, 0));
}

void CListPage::PlaceControls(int width, int height) {
    int e = EdgeWidth();
    MoveWindow(Entries, e, e, width - 2 * e, height - 2 * e, TRUE);
}

// The template's list is made again with owner data when it lacks that style; it
// keeps its id, place, styles and font.
void CListPage::MakeVirtual() {
    HWND list = Item(IDC_LIST_ENTRIES);
    LONG style = GetWindowLongW(list, GWL_STYLE);
    // A template list that already has owner data is used as it is.
    if (style & LVS_OWNERDATA) {
        Entries = list;
        return;
    }
    LONG exStyle = GetWindowLongW(list, GWL_EXSTYLE);
    RECT box;
    GetWindowRect(list, &box);
    // The window rectangle is in screen coordinates; mapping both corners into the dialog gives
    // the place for the new list.
    MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&box), 2);
    WPARAM font = static_cast<WPARAM>(SendMessageW(list, WM_GETFONT, 0, 0));
    // LVS_OWNERDATA cannot be added to a list that already exists, hence a new window.
    DestroyWindow(list);
    Entries = CreateWindowExW(exStyle, WC_LISTVIEWW, L"", style | LVS_OWNERDATA, box.left, box.top,
                              box.right - box.left, box.bottom - box.top, Dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_LIST_ENTRIES)),
                              Instance, nullptr);
    // The font is read before the old list is destroyed and is set on the new one without a
    // redraw.
    SendMessageW(Entries, WM_SETFONT, font, FALSE);
}

// Typing into the list jumps to the next entry whose name begins with the typed
// letters, as it does in a list that holds its rows itself.
LRESULT CListPage::FindRow(const NMLVFINDITEMW* find) {
    const COpenArchive* archive = App.Archive();
    // -1 tells the list that no row was found; only string searches are answered.
    if (!archive || !(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz) {
        return -1;
    }
    char prefix[PathSize];
    Narrow(find->lvfi.psz, prefix, sizeof prefix);
    // A negative start row is treated as the first row.
    uint32_t start = find->iStart > 0 ? static_cast<uint32_t>(find->iStart) : 0;
    return FindByName(archive->Entries.get(), archive->EntryCount, prefix, start,
                      (find->lvfi.flags & LVFI_WRAP) != 0, !(find->lvfi.flags & LVFI_PARTIAL));
}

void CListPage::Notify(const NMHDR* header) {
    const COpenArchive* archive = App.Archive();
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header))->item;
            // Only text is supplied, and only for rows inside the open archive's directory; any
            // other request is left as the list filled it.
            if (!(item.mask & LVIF_TEXT) || !archive || item.iItem < 0 ||
                static_cast<uint32_t>(item.iItem) >= archive->EntryCount) {
                return;
            }
            // The row number is the entry's index in the directory.
            const FileEntry& entry = archive->Entries[item.iItem];
            char size[16];
            switch (item.iSubItem) {
                case 0:
                    // FillItemText copies into the list's own buffer of cchTextMax characters.
                    FillItemText(item.pszText, item.cchTextMax, entry.Name);
                    break;
                case 1:
                    FillItemText(item.pszText, item.cchTextMax, entry.Extension);
                    break;
                case 2:
                    // The stored size is shown as a signed 32-bit number.
                    snprintf(size, sizeof size, "%d", static_cast<int32_t>(entry.StoredSize));
                    FillItemText(item.pszText, item.cchTextMax, size);
                    break;
                case 3:
                    FillItemText(item.pszText, item.cchTextMax, entry.Compressed ? "Да" : "");
                    break;
            }
            return;
        }
        case LVN_ITEMCHANGED: {
            const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
            if (!(change->uChanged & LVIF_STATE)) return;
            // iItem -1 comes from a change to all rows at once, such as SetRowState with row -1.
            if (change->iItem == -1) {
                App.TrackAllRows((change->uNewState & LVIS_SELECTED) != 0);
            } else {
                // The row's state is read back from the list, so the selection follows what the
                // list now holds.
                LRESULT state =
                    SendMessageW(Entries, LVM_GETITEMSTATE, change->iItem, LVIS_SELECTED);
                App.TrackSelection(static_cast<uint32_t>(change->iItem),
                                   (state & LVIS_SELECTED) != 0);
            }
            return;
        }
        case LVN_ODSTATECHANGED: {
            const NMLVODSTATECHANGE* range = reinterpret_cast<const NMLVODSTATECHANGE*>(header);
            // Owner-data lists report a range, such as a Shift+click, here instead of row by row.
            // Only a change in the selected bit over a valid range is passed on.
            if (((range->uNewState ^ range->uOldState) & LVIS_SELECTED) && range->iFrom >= 0 &&
                range->iTo >= range->iFrom) {
                App.TrackRows(static_cast<uint32_t>(range->iFrom),
                              static_cast<uint32_t>(range->iTo),
                              (range->uNewState & LVIS_SELECTED) != 0);
            }
            return;
        }
        case NM_DBLCLK: {
            int item = reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem;
            // iItem is negative when the double click is not on a row.
            if (item >= 0) App.ViewEntry(item);
            return;
        }
        case LVN_KEYDOWN: {
            // Ctrl+A selects every row.
            const NMLVKEYDOWN* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
            // GetKeyState is negative while Ctrl is held down.
            if (key->wVKey == 'A' && GetKeyState(VK_CONTROL) < 0) SelectAllRows(true);
            return;
        }
    }
}

INT_PTR CListPage::Handle(UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // MakeVirtual runs first, so the window procedure is replaced on the list that stays.
        MakeVirtual();
        ListViewProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(Entries, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProcedure)));
        DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
        SendMessageW(Entries, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
        const int32_t* widths = App.Config().Record.ColumnWidths;
        // Column widths come from the settings record; SaveSettings writes them back.
        for (int i = 0; i < 4; ++i) AddColumn(Entries, i, Headers[i], widths[i]);
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // Notifications from other controls, such as the header, get default handling.
        if (header->hwndFrom != Entries) return FALSE;
        if (header->code == LVN_ODFINDITEMW) {
            // A dialog procedure returns its result through DWLP_MSGRESULT: the row found, or -1.
            SetWindowLongPtrW(Dialog, DWLP_MSGRESULT,
                              FindRow(reinterpret_cast<const NMLVFINDITEMW*>(header)));
            return TRUE;
        }
        Notify(header);
    }
    return FALSE;
}
