// "Извлечение": counters, the search that selects entries, "Перейти", and the two
// extraction runs.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "Pages.h"
#include "Ui.h"
#include "MainApp.h"
#include "host/core/Text.h"
#include "host/ui/res/resource.h"

namespace {

// Posted to the page itself to refresh the selected-entries counter once after a run of selection
// changes.
const UINT CounterMessage = WM_APP + 1;

// Indexed by the which argument of SetCounter, 1 to 4; slot 0 is a placeholder so those numbers
// index the array directly.
const int Counters[5] = {0, IDC_EXTRACT_TOTAL, IDC_EXTRACT_FORMATS, IDC_EXTRACT_SELECTED,
                         IDC_EXTRACT_FOUND};

}  // namespace

void CExtractPage::SetCounter(uint32_t value, int which) {
    // Any other value of which is ignored.
    if (which < 1 || which > 4) return;
    char text[16];
    // 16 bytes hold any uint32_t in decimal, which needs at most ten digits.
    FormatText(text, sizeof text, "%u", value);
    SetItemText(Dialog, Counters[which], text);
}

void CExtractPage::SetSelectedCounterLater() {
    // While an update is pending, further calls post nothing. A selection of thousands of rows
    // raises thousands of change notifications but only one counter refresh.
    if (CounterPending) return;
    CounterPending = true;
    // The count is read when the message arrives, so the counter shows the selection as it stands
    // at that moment.
    PostMessageW(Dialog, CounterMessage, 0, 0);
}

void CExtractPage::ShowExtensions(const std::vector<const char*>& extensions) {
    HWND combo = Item(IDC_EXTRACT_EXTENSIONS);
    // The combo box sorts what it is given one by one, which is quadratic for
    // thousands of extensions. They are put in its order here, by the sort keys of
    // the comparison it uses, and appended.
    struct Sorted {
        std::wstring Text;
        std::string Key;
    };
    std::vector<Sorted> items(extensions.size());
    for (size_t i = 0; i < extensions.size(); ++i) {
        items[i].Text = Wide(extensions[i]);
        // The first call asks for the key's size in bytes, with its terminating zero included; the
        // key is stored as raw bytes in a std::string.
        int size = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                                items[i].Text.c_str(), -1, nullptr, 0);
        // A failed size query leaves an empty key, which sorts before every other key.
        items[i].Key.resize(size > 0 ? static_cast<size_t>(size) : 0);
        if (size > 0) {
            LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE,
                         items[i].Text.c_str(), -1, reinterpret_cast<wchar_t*>(&items[i].Key[0]),
                         size);
        }
    }
    // std::string's < compares chars as unsigned values, the byte order in which sort keys are
    // compared. stable_sort keeps extensions with equal keys in the order they came.
    std::stable_sort(items.begin(), items.end(),
                     [](const Sorted& a, const Sorted& b) { return a.Key < b.Key; });
    SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
    // Room for all items is reserved up front, about 16 bytes of text per item.
    SendMessageW(combo, CB_INITSTORAGE, items.size(), items.size() * 16);
    for (const Sorted& item : items) {
        // Index -1 appends at the end without the combo box sorting, so the order built above is
        // kept.
        SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(item.Text.c_str()));
    }
    SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
    // The first extension becomes the current choice, so a search by extension has one even before
    // the user picks.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void CExtractPage::ClearExtensions() {
    SendMessageW(Item(IDC_EXTRACT_EXTENSIONS), CB_RESETCONTENT, 0, 0);
}

void CExtractPage::ReadSearchText(char* buffer, size_t size) {
    GetText(Item(IDC_EXTRACT_TEXT), buffer, size);
}

void CExtractPage::Search() {
    uint8_t& mode = App.Config().Record.SearchMode;
    if (mode == SearchByText) {
        App.SearchEntries(nullptr);
    } else if (mode == SearchByExtension) {
        HWND combo = Item(IDC_EXTRACT_EXTENSIONS);
        LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        // No selection, an unreadable item, or a text of 260 characters or more ends the search
        // with nothing changed.
        if (chosen == CB_ERR) return;
        LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, chosen, 0);
        if (length == CB_ERR || length >= 260) return;
        wchar_t text[260];
        if (SendMessageW(combo, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text)) == CB_ERR) {
            return;
        }
        char extension[260];
        Narrow(text, extension, sizeof extension);
        // The narrowed extension is searched instead of the typed text.
        App.SearchEntries(extension);
    }
}

INT_PTR CExtractPage::Handle(UINT message, WPARAM wParam, LPARAM) {
    // This is a reference: the radio buttons and focus changes below write the search mode
    // straight into the settings record.
    uint8_t& mode = App.Config().Record.SearchMode;
    if (message == WM_INITDIALOG) {
        SetItemText(Dialog, IDC_EXTRACT_TEXT, App.Config().Record.SearchText);
        CheckRadioButton(Dialog, IDC_EXTRACT_BYTEXT, IDC_EXTRACT_BYEXTENSION,
                         mode == SearchByText ? IDC_EXTRACT_BYTEXT : IDC_EXTRACT_BYEXTENSION);
        return TRUE;
    }
    if (message == CounterMessage) {
        // The flag is cleared first, so changes made during this update can post a new message.
        CounterPending = false;
        const COpenArchive* archive = App.Archive();
        // With no open archive the counter shows 0.
        SetCounter(archive ? archive->Selection.Count() : 0, 3);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    WORD id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDC_EXTRACT_BYTEXT:
            CheckRadioButton(Dialog, IDC_EXTRACT_BYTEXT, IDC_EXTRACT_BYEXTENSION, id);
            mode = SearchByText;
            return TRUE;
        case IDC_EXTRACT_BYEXTENSION:
            CheckRadioButton(Dialog, IDC_EXTRACT_BYTEXT, IDC_EXTRACT_BYEXTENSION, id);
            mode = SearchByExtension;
            return TRUE;
        case IDC_EXTRACT_TEXT:
            // Only gaining focus counts, so clicking into the box switches to text search before
            // anything is typed.
            if (code != EN_SETFOCUS) return FALSE;
            CheckRadioButton(Dialog, IDC_EXTRACT_BYTEXT, IDC_EXTRACT_BYEXTENSION,
                             IDC_EXTRACT_BYTEXT);
            mode = SearchByText;
            return TRUE;
        case IDC_EXTRACT_EXTENSIONS:
            if (code != CBN_SETFOCUS) return FALSE;
            CheckRadioButton(Dialog, IDC_EXTRACT_BYTEXT, IDC_EXTRACT_BYEXTENSION,
                             IDC_EXTRACT_BYEXTENSION);
            mode = SearchByExtension;
            return TRUE;
        case IDC_EXTRACT_SEARCH:
            Search();
            return TRUE;
        case IDC_EXTRACT_ALL:
            App.ExtractAll();
            return TRUE;
        case IDC_EXTRACT_SELECTION:
            App.ExtractSelected();
            return TRUE;
        case IDC_EXTRACT_GOTO:
            App.GoToNextSelected();
            return TRUE;
    }
    return FALSE;
}
