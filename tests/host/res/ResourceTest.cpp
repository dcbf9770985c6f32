// TezMain's menu and dialog templates as the program meets them: each template is
// created from the compiled script and every control is compared with its row
// (id, class, UTF-16 text, style bits, place and size in dialog units).
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

// Each kind picks both the window class that is expected (ClassName) and the style bits compared
// (StyleMask).
enum Kind { kButton, kStatic, kEdit, kCombo, kListView };

struct ControlRow {
    int Id;
    Kind Type;
    const wchar_t* Text;
    int X, Y, Width, Height;  // dialog units
    // Only the bits inside StyleMask(Type) are compared, so bits the system adds on its own, such
    // as WS_CHILD, never cause a mismatch; WS_DISABLED is in every mask, so a disabled control
    // must say so here.
    DWORD Style;              // the bits StyleMask (Type) selects; WS_VISIBLE is implied
    DWORD ExStyle;            // WS_EX_CLIENTEDGE or 0
};

typedef std::vector<ControlRow> ControlTable;

// One template's expected window: Style is compared against a mask chosen in CheckDialog, ExStyle
// against a small fixed mask, and Width and Height against the client area.
struct DialogCase {
    int Id;
    const wchar_t* Caption;
    int Width, Height;  // dialog units
    DWORD Style, ExStyle;
};

const DWORD kPage = WS_CHILD | WS_CLIPSIBLINGS;
const DWORD kFlatButton = BS_PUSHBUTTON | BS_FLAT;
const DWORD kPageButton = BS_RADIOBUTTON | BS_PUSHLIKE | BS_FLAT;
const DWORD kLeftRadio = BS_AUTORADIOBUTTON | BS_LEFTTEXT;
const DWORD kPickList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
// Rows with this id expect GetDlgCtrlID to return -1.
const int kNone = -1;  // a control without an id of its own

// The closing line on the right of the bottom-area pages.
const ControlRow kRightLine = {kNone, kStatic, L"", 234, 0, 1, 110, SS_BLACKFRAME, 0};

// Ids repeat across tables (1101, 1102 and others), which is possible because each table is
// checked in its own dialog, where ids only have to be unique.
const ControlTable kPanel = {
    {1100, kButton, L"Выбор", 2, 2, 67, 14, kPageButton, 0},
    {1101, kButton, L"Список", 2, 16, 67, 14, kPageButton, 0},
    {1102, kButton, L"История", 2, 38, 67, 14, kPageButton, 0},
    {1103, kButton, L"Извлечение", 2, 52, 67, 14, kPageButton, 0},
    {1104, kButton, L"Просмотр", 2, 66, 67, 14, kPageButton, 0},
    {1105, kButton, L"Опции", 2, 80, 67, 14, kPageButton, 0},
    {1107, kButton, L"О программе", 2, 94, 67, 14, kPageButton, 0},
};

const ControlTable kSelectPage = {
    {1062, kListView, L"", 2, 2, 69, 63, kPickList, WS_EX_CLIENTEDGE},
    {1063, kListView, L"", 73, 2, 100, 63, LVS_REPORT | LVS_SINGLESEL, WS_EX_CLIENTEDGE},
    {1064, kButton, L"Открыть", 73, 66, 100, 14, kFlatButton | WS_DISABLED, 0},
    {1065, kButton, L"О плагине", 2, 66, 70, 14, kFlatButton | WS_DISABLED, 0},
};

const ControlTable kListPage = {
    {1065, kListView, L"", 2, 2, 101, 78, LVS_REPORT | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE},
};

const ControlTable kHistoryPage = {
    {1066, kListView, L"", 2, 2, 101, 63, kPickList, WS_EX_CLIENTEDGE},
    {1067, kButton, L"Очистить", 2, 66, 101, 14, kFlatButton, 0},
};

const ControlTable kExtractPage = {
    {kNone, kStatic, L"Всего файлов :", 2, 3, 74, 8, SS_LEFT, 0},
    {1070, kStatic, L"0", 78, 3, 80, 8, SS_LEFT, 0},
    {kNone, kStatic, L"Всего форматов :", 2, 17, 74, 8, SS_LEFT, 0},
    {1071, kStatic, L"0", 78, 17, 80, 8, SS_LEFT, 0},
    {kNone, kStatic, L"Выделено файлов :", 2, 31, 74, 8, SS_LEFT, 0},
    {1072, kStatic, L"0", 78, 31, 80, 8, SS_LEFT, 0},
    {1102, kButton, L"Перейти", 180, 27, 50, 14, kFlatButton, 0},
    {kNone, kButton, L"Поиск", 2, 47, 176, 61, BS_GROUPBOX, 0},
    {1074, kButton, L"Имеющих строку", 5, 60, 75, 10, kLeftRadio, 0},
    {1077, kEdit, L"", 83, 58, 89, 14, ES_AUTOHSCROLL, 0},
    {1075, kButton, L"С расширением", 5, 75, 76, 10, kLeftRadio, 0},
    {1078, kCombo, L"", 83, 73, 89, 50, CBS_DROPDOWN | CBS_SORT, 0},
    {1076, kButton, L"Искать", 20, 90, 50, 14, kFlatButton, 0},
    {kNone, kStatic, L"Найдено :", 84, 92, 39, 8, SS_LEFT, 0},
    {1073, kStatic, L"0", 127, 92, 45, 8, SS_LEFT, 0},
    {1079, kButton, L"Все", 180, 57, 50, 14, kFlatButton, 0},
    {1080, kButton, L"Выделенные", 180, 78, 50, 14, kFlatButton, 0},
    kRightLine,
};

const ControlTable kOptionsPage = {
    {kNone, kButton, L"Папка для извлечения", 2, 2, 231, 24, BS_GROUPBOX, 0},
    {1089, kStatic, L"Не задана", 7, 13, 202, 8, SS_LEFT | SS_NOPREFIX, 0},
    {1084, kButton, L"...", 211, 8, 19, 14, kFlatButton, 0},
    {kNone, kButton, L"Папка с плагинами", 2, 28, 231, 24, BS_GROUPBOX, 0},
    {1090, kStatic, L"Не задана", 7, 39, 202, 8, SS_LEFT | SS_NOPREFIX, 0},
    {1085, kButton, L"...", 211, 35, 19, 14, kFlatButton, 0},
    {kNone, kButton, L"Извлекать файлы", 2, 55, 231, 34, BS_GROUPBOX, 0},
    {1087, kButton, L"Разместить по существующим директориям", 7, 64, 200, 10, BS_AUTORADIOBUTTON,
     0},
    {1088, kButton, L"Разместить по папкам форматов", 7, 76, 200, 10, BS_AUTORADIOBUTTON, 0},
    {kNone, kStatic, L"Размер буфера сделать равным:", 2, 93, 119, 8, SS_RIGHT, 0},
    {1106, kEdit, L"", 126, 91, 58, 14, ES_NUMBER | ES_AUTOHSCROLL, 0},
    {1107, kButton, L"Изменить", 185, 91, 46, 14, kFlatButton, 0},
    kRightLine,
};

const ControlTable kViewPage = {
    {1101, kListView, L"", 2, 2, 94, 95, kPickList, WS_EX_CLIENTEDGE},
    {1104, kListView, L"", 99, 2, 66, 95, kPickList, WS_EX_CLIENTEDGE},
    {1102, kButton, L"Опции", 183, 29, 50, 14, kFlatButton, 0},
    {1103, kButton, L"О плагине", 183, 63, 50, 14, kFlatButton, 0},
    {1100, kButton, L"Автоматический просмотр", 2, 98, 231, 10, BS_CHECKBOX, 0},
    kRightLine,
};

const ControlTable kProgress = {
    {kNone, kStatic, L"Имя файла :", 7, 7, 173, 8, SS_CENTER, 0},
    {1094, kStatic, L"", 7, 20, 173, 16, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_SUNKEN, 0},
    {1097, kStatic, L"", 7, 47, 173, 8, SS_CENTER, 0},
    {1096, kButton, L"Остановить", 69, 74, 50, 14, BS_PUSHBUTTON, 0},
};

// Style bits that decide how a control of each kind looks and behaves.
DWORD StyleMask(Kind type) {
    // WS_VISIBLE and WS_DISABLED are compared for every kind; CheckControl always adds WS_VISIBLE
    // to the expected style.
    const DWORD common = WS_VISIBLE | WS_DISABLED;
    switch (type) {
        case kButton:
            // BS_TYPEMASK covers the whole button type field, so push button, group box, radio and
            // check box cannot be mistaken for one another.
            return common | BS_TYPEMASK | BS_LEFTTEXT | BS_PUSHLIKE | BS_FLAT | BS_MULTILINE;
        case kStatic:
            return common | SS_TYPEMASK | SS_NOPREFIX | SS_CENTERIMAGE | SS_SUNKEN |
                   SS_ELLIPSISMASK;
        case kEdit:
            return common | ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_PASSWORD | ES_AUTOHSCROLL |
                   ES_READONLY | ES_NUMBER;
        case kCombo:
            return common | CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED |
                   CBS_OWNERDRAWVARIABLE;
        case kListView:
            return common | LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER |
                   LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_OWNERDATA | LVS_NOCOLUMNHEADER;
    }
    return common;
}

// Compared without regard to case in CheckControl, so the system's own spelling of a class name is
// accepted.
const wchar_t* ClassName(Kind type) {
    switch (type) {
        case kButton:
            return L"Button";
        case kStatic:
            return L"Static";
        case kEdit:
            return L"Edit";
        case kCombo:
            return L"ComboBox";
        case kListView:
            return L"SysListView32";
    }
    return L"";
}

// The first call asks for the size including the terminating NUL, because length -1 is passed; the
// last character is then cut off. If the size comes back 0, the string is given one character so
// the cut leaves it empty.
std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// Always eight hex digits, so 0x50000000 prints as "0x50000000" and 0x1 as "0x00000001".
std::string Hex(DWORD value) {
    char text[16];
    snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

// Text longer than 255 characters would come back cut, which is enough for these captions.
std::wstring WindowText(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring WindowClass(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// Reports a mismatch under the name of the dialog and control it concerns.
#define EXPECT(where, condition, what)                                       \
    do {                                                                     \
        if (!(condition)) check::Fail(__FILE__, __LINE__, (where) + (what)); \
    } while (0)

// Returns TRUE only for WM_INITDIALOG, which lets the dialog manager set the default focus; every
// other message falls to its default handling.
INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// The window every page is a child of, as the main window is in the program.
HWND Host() {
    // Created on first use and kept for the whole run, so the class is registered only once and
    // every template gets the same parent.
    static HWND host = nullptr;
    if (host) return host;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TezResourceHost";
    RegisterClassW(&windowClass);
    host = CreateWindowW(L"TezResourceHost", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800,
                         600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return host;
}

// The module whose templates are checked: this program, or a view plug-in.
HINSTANCE TemplateModule = nullptr;

// With no plug-in loaded, templates come from the test program's own module.
HWND CreateTemplate(int id) {
    return CreateDialogParamW(TemplateModule ? TemplateModule : GetModuleHandleW(nullptr),
                              MAKEINTRESOURCEW(id), Host(), QuietProc, 0);
}

// A rectangle in dialog units as pixels of this dialog: x, y, width, height.
RECT Pixels(HWND dialog, int x, int y, int width, int height) {
    // MapDialogRect scales each field on its own, so right and bottom carry width and height
    // through unchanged in meaning. For example, with a horizontal base unit of 6 pixels, a width
    // of 64 units becomes 64 * 6 / 4 = 96 pixels.
    RECT rect = {x, y, width, height};
    MapDialogRect(dialog, &rect);
    return rect;
}

// Every template is expected to use 8-point MS Shell Dlg at normal weight.
void CheckFont(HWND dialog, const std::string& where) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW logFont = {};
    EXPECT(where, font && GetObjectW(font, sizeof logFont, &logFont), ": no font");
    HDC screen = GetDC(nullptr);
    // LOGFONT heights are negative character heights in pixels: at 96 dpi, MulDiv(8, 96, 72)
    // rounds 10.67 to 11, giving -11.
    const LONG height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    EXPECT(where, std::wstring(logFont.lfFaceName) == L"MS Shell Dlg",
           ": font " + Utf8(logFont.lfFaceName));
    EXPECT(where, logFont.lfHeight == height, ": font height " + std::to_string(logFont.lfHeight));
    EXPECT(where, logFont.lfWeight == FW_NORMAL,
           ": font weight " + std::to_string(logFont.lfWeight));
}

// Every message is prefixed with the dialog and control id, so one failing field points straight
// at its row.
void CheckControl(HWND dialog, HWND control, const ControlRow& row, const std::string& dialogName) {
    const std::string where = dialogName + " control " + std::to_string(row.Id);
    EXPECT(where, GetDlgCtrlID(control) == row.Id, ": id " + std::to_string(GetDlgCtrlID(control)));
    const std::wstring className = WindowClass(control);
    EXPECT(where, lstrcmpiW(className.c_str(), ClassName(row.Type)) == 0,
           ": class " + Utf8(className));
    const std::wstring text = WindowText(control);
    EXPECT(where, text == row.Text,
           ": text \"" + Utf8(text) + "\", expected \"" + Utf8(row.Text) + "\"");

    const DWORD style = GetWindowLongW(control, GWL_STYLE);
    const DWORD exStyle = GetWindowLongW(control, GWL_EXSTYLE);
    // Comparing only the masked bits leaves out bits the system sets on its own, for example
    // WS_CHILD and WS_TABSTOP.
    const DWORD mask = StyleMask(row.Type);
    EXPECT(where, (style & mask) == ((row.Style | WS_VISIBLE) & mask),
           ": style " + Hex(style & mask) + ", expected " + Hex((row.Style | WS_VISIBLE) & mask));
    // For edits, the row's ExStyle is not used: either a border or a client edge passes.
    if (row.Type == kEdit) {
        // A bordered edit control turns its border into a client edge when created.
        EXPECT(where, (style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE), ": no border");
    } else {
        EXPECT(where, (exStyle & WS_EX_CLIENTEDGE) == row.ExStyle,
               ": extended style " + Hex(exStyle));
    }
    // Thirty items are more than the 50-unit drop-down can show, so a scroll bar must appear on
    // the list window that GetComboBoxInfo returns.
    if (row.Type == kCombo) {
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        // The drop-down list shows its scroll bar once it holds more than it can show;
        // without the template's WS_VSCROLL it never does.
        for (int i = 0; i < 30; ++i)
            SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"bmp"));
        EXPECT(where,
               GetComboBoxInfo(control, &info) &&
                   (GetWindowLongW(info.hwndList, GWL_STYLE) & WS_VSCROLL),
               ": drop-down list without vertical scroll bar");
    }

    RECT placed;
    GetWindowRect(control, &placed);
    // Passing both corners as two POINTs turns the screen rectangle into coordinates of the
    // dialog's client area, where the template placed the control.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&placed), 2);
    const RECT expected = Pixels(dialog, row.X, row.Y, row.Width, row.Height);
    // A closed drop-down combo box is as high as its edit field, whatever the template says.
    const bool heightFixed = row.Type != kCombo;
    // expected.right and expected.bottom are width and height, as Pixels returns them; combo boxes
    // skip only the height.
    EXPECT(where,
           placed.left == expected.left && placed.top == expected.top &&
               placed.right - placed.left == expected.right &&
               (!heightFixed || placed.bottom - placed.top == expected.bottom),
           ": placed at " + std::to_string(placed.left) + "," + std::to_string(placed.top) + " " +
               std::to_string(placed.right - placed.left) + "x" +
               std::to_string(placed.bottom - placed.top) + ", expected " +
               std::to_string(expected.left) + "," + std::to_string(expected.top) + " " +
               std::to_string(expected.right) + "x" + std::to_string(expected.bottom));
}

// Controls are matched by position, so a row moved in the table fails both its own check and its
// neighbour's.
void CheckDialog(const DialogCase& dialogCase, const ControlTable& controls) {
    const std::string where = "dialog " + std::to_string(dialogCase.Id);
    HWND dialog = CreateTemplate(dialogCase.Id);
    REQUIRE(dialog);

    // Child pages keep the template's WS_CLIPSIBLINGS, so only for them is that bit inside the
    // mask.
    const bool child = (dialogCase.Style & WS_CHILD) != 0;
    // Top-level windows always clip their siblings, whatever the template says.
    const DWORD mask = WS_CHILD | WS_POPUP | WS_VISIBLE | WS_DISABLED | WS_CAPTION | WS_SYSMENU |
                       WS_THICKFRAME | DS_MODALFRAME | DS_CENTER | (child ? WS_CLIPSIBLINGS : 0);
    const DWORD style = GetWindowLongW(dialog, GWL_STYLE);
    EXPECT(where, (style & mask) == dialogCase.Style,
           ": style " + Hex(style & mask) + ", expected " + Hex(dialogCase.Style));
    // Only these four extended bits are compared; a page expects WS_EX_CLIENTEDGE, the progress
    // dialog WS_EX_TOOLWINDOW | WS_EX_TOPMOST.
    const DWORD exMask = WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_APPWINDOW;
    const DWORD exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    EXPECT(where, (exStyle & exMask) == dialogCase.ExStyle, ": extended style " + Hex(exStyle));
    EXPECT(where, WindowText(dialog) == dialogCase.Caption,
           ": caption \"" + Utf8(WindowText(dialog)) + "\"");
    CheckFont(dialog, where);

    RECT client;
    GetClientRect(dialog, &client);
    // The template's size in dialog units becomes pixels, e.g. 235 x 110 for the bottom-area
    // pages, and must equal the client area exactly.
    const RECT size = Pixels(dialog, 0, 0, dialogCase.Width, dialogCase.Height);
    EXPECT(where, client.right == size.right && client.bottom == size.bottom,
           ": client " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
               ", expected " + std::to_string(size.right) + "x" + std::to_string(size.bottom));

    // Children in creation order, which is the order of the rows.
    size_t count = 0;
    // count goes on rising past the end of the table, so extra children make the later CHECK_EQ
    // fail, and so do too few.
    for (HWND control = GetWindow(dialog, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT), ++count) {
        if (count < controls.size()) CheckControl(dialog, control, controls[count], where);
    }
    CHECK_EQ(count, controls.size());
    DestroyWindow(dialog);
}

TEST(PagePanelTemplate) {
    CheckDialog({197, L"", 71, 111, kPage, WS_EX_CLIENTEDGE}, kPanel);
}
TEST(SelectPageTemplate) {
    CheckDialog({190, L"", 175, 82, kPage, WS_EX_CLIENTEDGE}, kSelectPage);
}
TEST(ListPageTemplate) {
    CheckDialog({191, L"", 105, 82, kPage, WS_EX_CLIENTEDGE}, kListPage);
}
TEST(HistoryPageTemplate) {
    CheckDialog({192, L"", 105, 82, kPage, WS_EX_CLIENTEDGE}, kHistoryPage);
}
TEST(ExtractPageTemplate) {
    CheckDialog({193, L"", 235, 110, kPage, WS_EX_CLIENTEDGE}, kExtractPage);
}
TEST(OptionsPageTemplate) {
    CheckDialog({194, L"", 235, 110, kPage, WS_EX_CLIENTEDGE}, kOptionsPage);
}
// The about page template must have no child windows: any child makes the count check fail.
TEST(AboutPageTemplate) {
    CheckDialog({195, L"", 235, 110, kPage, WS_EX_CLIENTEDGE}, ControlTable());
}
TEST(ViewPageTemplate) {
    CheckDialog({196, L"", 235, 110, kPage, WS_EX_CLIENTEDGE}, kViewPage);
}

// Modeless, over the main window, with its own small caption.
TEST(ProgressDialogTemplate) {
    // A top-level popup, so WS_CLIPSIBLINGS is left out of the mask here and the template's value
    // for it is not checked.
    CheckDialog({198, L"Извлечение", 187, 95, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER,
                 WS_EX_TOOLWINDOW | WS_EX_TOPMOST},
                kProgress);
}

// What a click does to the check marks: only the automatic radio pairs move by
// themselves, each releasing its partner; the page buttons and the automatic
// viewing box are checked by the program alone.
TEST(ClicksOnCheckableButtons) {
    struct ClickCase {
        int Dialog;
        // 0 means no button is checked before the click.
        int Preset;  // checked before the click, or 0
        int Clicked;
        std::vector<std::pair<int, LRESULT>> After;
    };
    // 1100 and 1107 on page 197 are push-like BS_RADIOBUTTONs, and 1100 on page 196 is a plain
    // BS_CHECKBOX; none of them checks itself when clicked.
    const ClickCase cases[] = {
        {197, 1101, 1100, {{1100, BST_UNCHECKED}, {1101, BST_CHECKED}}},
        {197, 0, 1107, {{1107, BST_UNCHECKED}}},
        {193, 1074, 1075, {{1074, BST_UNCHECKED}, {1075, BST_CHECKED}}},
        {193, 1075, 1074, {{1074, BST_CHECKED}, {1075, BST_UNCHECKED}}},
        {194, 1087, 1088, {{1087, BST_UNCHECKED}, {1088, BST_CHECKED}}},
        {194, 1088, 1087, {{1087, BST_CHECKED}, {1088, BST_UNCHECKED}}},
        {196, 0, 1100, {{1100, BST_UNCHECKED}}},
    };
    // The host and each dialog are shown before clicking; the host is hidden again after the loop.
    ShowWindow(Host(), SW_SHOW);
    for (const ClickCase& click : cases) {
        HWND dialog = CreateTemplate(click.Dialog);
        REQUIRE(dialog);
        ShowWindow(dialog, SW_SHOW);
        // CheckDlgButton sets the state directly without sending a click, so only the BM_CLICK
        // below counts as the user's action.
        if (click.Preset) CheckDlgButton(dialog, click.Preset, BST_CHECKED);
        // BM_CLICK acts like a mouse click; an automatic radio button checks itself and unchecks
        // the other automatic radio buttons of its group.
        SendDlgItemMessageW(dialog, click.Clicked, BM_CLICK, 0, 0);
        for (const auto& expected : click.After) {
            const LRESULT state = SendDlgItemMessageW(dialog, expected.first, BM_GETCHECK, 0, 0);
            EXPECT(
                "dialog " + std::to_string(click.Dialog) + " click on " +
                    std::to_string(click.Clicked),
                state == expected.second,
                ": button " + std::to_string(expected.first) + " state " + std::to_string(state));
        }
        DestroyWindow(dialog);
    }
    ShowWindow(Host(), SW_HIDE);
}

struct MenuRow {
    // The row for a separator keeps an empty text.
    int Id;  // 0 for a separator
    const wchar_t* Text;
    bool Grayed;
};

struct PopupCase {
    const wchar_t* Text;
    std::vector<MenuRow> Items;
};

TEST(MainMenu) {
    const PopupCase popups[] = {
        {L"Файл",
         {{160, L"Открыть", true},
          {161, L"Закрыть", true},
          {0, L"", false},
          {162, L"Выход", false}}},
        {L"Вид",
         {{163, L"Выбор", false},
          {164, L"Список", false},
          {0, L"", false},
          {165, L"История", false},
          {166, L"Извлечение", false},
          {167, L"Просмотр", false},
          {169, L"Опции", false},
          {170, L"О программе", false}}},
        {L"Окна", {{171, L"Строка статуса", false}, {172, L"Панель", false}}},
    };
    // The menu is always read from the program itself, never from TemplateModule.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(158));
    REQUIRE(menu);
    // Exactly three pop-ups; the loop below indexes popups[] by position.
    REQUIRE(GetMenuItemCount(menu) == 3);
    for (int p = 0; p < 3; ++p) {
        const PopupCase& popupCase = popups[p];
        wchar_t text[64] = L"";
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 64;
        // Read by position, not by id; if the call fails, text stays empty and the text check
        // reports it.
        GetMenuItemInfoW(menu, p, TRUE, &info);
        const std::string where = "menu " + Utf8(popupCase.Text);
        EXPECT(where, std::wstring(text) == popupCase.Text, ": pop-up text " + Utf8(text));
        HMENU popup = info.hSubMenu;
        if (!popup) {
            check::Fail(__FILE__, __LINE__, where + ": not a pop-up");
            continue;
        }
        CHECK_EQ(GetMenuItemCount(popup), static_cast<int>(popupCase.Items.size()));
        for (size_t i = 0; i < popupCase.Items.size(); ++i) {
            const MenuRow& row = popupCase.Items[i];
            const std::string item = where + " item " + std::to_string(i);
            wchar_t itemText[64] = L"";
            MENUITEMINFOW itemInfo = {};
            itemInfo.cbSize = sizeof itemInfo;
            itemInfo.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
            itemInfo.dwTypeData = itemText;
            itemInfo.cch = 64;
            if (!GetMenuItemInfoW(popup, i, TRUE, &itemInfo)) {
                check::Fail(__FILE__, __LINE__, item + ": missing");
                continue;
            }
            // Separators must have id 0 and regular items a non-zero id, checked both ways.
            const bool separator = (itemInfo.fType & MFT_SEPARATOR) != 0;
            EXPECT(item, separator == (row.Id == 0), ": separator " + std::to_string(separator));
            EXPECT(item, static_cast<int>(itemInfo.wID) == row.Id,
                   ": id " + std::to_string(itemInfo.wID));
            EXPECT(item, std::wstring(itemText) == row.Text, ": text " + Utf8(itemText));
            EXPECT(item, !itemInfo.hSubMenu, ": has a pop-up");
            // Greyed, never checked at start: the refreshes set the check marks.
            // (The system reports separators as disabled.)
            const UINT state = itemInfo.fState & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT);
            EXPECT(item, separator || state == (row.Grayed ? MF_GRAYED : 0u),
                   ": state " + Hex(state));
        }
    }
    DestroyMenu(menu);
}

// The players' templates, from the built plug-ins (their resources only).
const DWORD kPlayer = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
// Centred texts with a border; the dialog turns each border into a client edge.
const DWORD kFrameText = SS_CENTER | WS_BORDER;

// Holds the plug-in for one test: while it lives, CreateTemplate reads templates from this module,
// and the destructor restores the program itself and frees it.
struct PluginTemplates {
    explicit PluginTemplates(const char* name) {
        std::string path = ProgramFolder() + "Plug\\" + name + ".dll";
        std::wstring wide(path.begin(), path.end());
        // LOAD_LIBRARY_AS_DATAFILE maps only the resources; the plug-in's DllMain does not run. On
        // failure Module stays null and the test's REQUIRE stops it.
        Module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Set even when loading failed, which makes TemplateModule null and leaves templates
        // coming from the program.
        TemplateModule = Module;
    }
    ~PluginTemplates() {
        TemplateModule = nullptr;
        if (Module) FreeLibrary(Module);
    }
    HMODULE Module;
};

TEST(SoundPlayerTemplates) {
    PluginTemplates plugin("TEZV_VazAdedi");
    REQUIRE(plugin.Module);
    // Texts with kFrameText carry WS_BORDER, which the dialog turns into a client edge, so those
    // rows expect WS_EX_CLIENTEDGE.
    CheckDialog({101, L"Vaz Adedi Player", 324, 45, kPlayer, WS_EX_TOPMOST},
                {
                    {1001, kButton, L"Stop", 7, 24, 50, 14, BS_DEFPUSHBUTTON | BS_FLAT, 0},
                    {1002, kStatic, L"Static", 7, 7, 310, 15, kFrameText, WS_EX_CLIENTEDGE},
                    {1004, kStatic, L"-", 59, 24, 165, 14, kFrameText, WS_EX_CLIENTEDGE},
                    {1003, kStatic, L"-", 226, 24, 45, 14, kFrameText, WS_EX_CLIENTEDGE},
                    {1008, kStatic, L"Surround", 272, 24, 45, 14, kFrameText | WS_DISABLED,
                     WS_EX_CLIENTEDGE},
                });
    // The plug-in's second template; its buttons use the standard IDOK and IDCANCEL ids, and its
    // radio buttons form one automatic group.
    CheckDialog(
        {102, L"Опции", 186, 55, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0},
        {
            {IDOK, kButton, L"Сохранить", 129, 16, 50, 14, BS_DEFPUSHBUTTON, 0},
            {IDCANCEL, kButton, L"Закрыть", 129, 34, 50, 14, BS_PUSHBUTTON, 0},
            {1003, kButton, L"Качество", 7, 7, 80, 10, BS_AUTORADIOBUTTON, 0},
            {1004, kButton, L"Скорость", 7, 19, 80, 10, BS_AUTORADIOBUTTON, 0},
            {1005, kButton, L"Surround", 7, 38, 80, 10, BS_AUTOCHECKBOX, 0},
        });
}

TEST(MusicPlayerTemplate) {
    PluginTemplates plugin("TEZV_VerEdiva");
    REQUIRE(plugin.Module);
    // Only the first two controls of the sound player's main template; a third child would fail
    // the count.
    CheckDialog({101, L"Ver Ediva Player", 324, 45, kPlayer, WS_EX_TOPMOST},
                {
                    {1001, kButton, L"Stop", 7, 24, 50, 14, BS_DEFPUSHBUTTON | BS_FLAT, 0},
                    {1002, kStatic, L"Static", 7, 7, 310, 15, kFrameText, WS_EX_CLIENTEDGE},
                });
}

}  // namespace
