// TezMain under Wine, driven through its window: start-up, plug-ins, opening,
// the entry list, search, extraction, pages and layout, options, settings at exit.
#include <windows.h>

#include <commctrl.h>
#include <string.h>

#include <algorithm>

#include "HostDriver.h"
#include "host/core/Settings.h"
#include "host/ui/res/resource.h"
#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

// The minimum size on Windows' dialog font; a wider font (Wine's) asks for more.
int WindowsMinWidth() {
    return 2 * GetSystemMetrics(SM_CXFRAME) + 470;
}
int WindowsMinHeight() {
    return 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENU) +
           GetSystemMetrics(SM_CYCAPTION) + 310;
}

// The host's minimum size, as a drag to nothing finds it.
SIZE MinSize(CHost& host) {
    RECT drag = {0, 0, 1, 1};
    host.Sizing(WMSZ_BOTTOMRIGHT, &drag);
    return SIZE{drag.right, drag.bottom};
}

// Every visible control of the dialog lies inside its client area: none is cut.
bool ControlsInside(HWND dialog, std::string* cut) {
    RECT client;
    GetClientRect(dialog, &client);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT box;
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        if (box.left < 0 || box.top < 0 || box.right > client.right || box.bottom > client.bottom) {
            wchar_t text[256] = L"";
            GetWindowTextW(child, text, 256);
            *cut = Narrow(text) + " " + std::to_string(box.right) + " > " +
                   std::to_string(client.right);
            return false;
        }
    }
    return true;
}

std::vector<std::string> Top(std::vector<std::string> rows, size_t count) {
    if (rows.size() > count) rows.resize(count);
    return rows;
}

// Six entries: three extensions, one without, two of the same name.
std::vector<GscItem> DemoItems() {
    std::vector<GscItem> items(6);
    items[0] = {"readme.txt", Bytes("Demo readme\r\n"), false};
    items[1] = {"gfx/units/a.bmp", Pattern(40, 1), true};
    items[2] = {"dup.txt", Bytes("first dup"), false};
    items[3] = {"Sounds/beep.WAV", Pattern(3000, 2), false};
    items[4] = {"dup.txt", Bytes("second dup"), true};
    items[5] = {"noext", Bytes("no extension"), false};
    return items;
}

std::string WriteArchive(CHost& host, const char* name, const std::vector<GscItem>& items) {
    std::string path = host.Folder + name;
    WriteBytes(path, WriteGsc(items));
    return path;
}

// Chooses the FormLib row whose text is name.
bool ChooseFormLib(CHost& host, const char* name) {
    HWND list = host.Control(PageId::Select, IDC_SELECT_FORMLIBS);
    std::vector<std::string> rows = host.Rows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == name) return host.SetRowSelected(list, static_cast<int>(i), true);
    }
    return false;
}

// Opens path with the chosen FormLib through the real open-file dialog.
bool OpenThroughDialog(CHost& host, const std::string& path) {
    host.ClickLater(PageId::Select, IDC_SELECT_OPEN);
    return host.AnswerOpenFile(path);
}

bool Answer(CHost& host, const char* title, int button) {
    HWND box = host.WaitDialog(title);
    if (!box) return false;
    PostMessageW(box, WM_COMMAND, button, 0);
    return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

// The n-th message from the top of the History list.
std::string Message(CHost& host, size_t n) {
    std::vector<std::string> history = host.History();
    return n < history.size() ? history[n] : std::string("(none)");
}

std::string Counter(CHost& host, int id) {
    return host.Text(host.Control(PageId::Extract, id));
}

bool Checked(CHost& host, PageId page, int id) {
    return SendMessageW(host.Control(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool MenuChecked(CHost& host, int id) {
    return (host.MenuState(id) & MF_CHECKED) != 0;
}
bool MenuGrayed(CHost& host, int id) {
    return (host.MenuState(id) & MF_GRAYED) != 0;
}

std::string FileText(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, &bytes)) return "(missing)";
    return std::string(bytes.begin(), bytes.end());
}

// The settings file as a record; Signature stays empty when the file is not 596 bytes.
SettingsRecord ReadSettings(const std::string& path, size_t* size = nullptr) {
    SettingsRecord record = {};
    std::vector<uint8_t> bytes;
    ReadBytes(path, &bytes);
    if (size) *size = bytes.size();
    if (bytes.size() == sizeof record) memcpy(&record, bytes.data(), sizeof record);
    return record;
}

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[300] = L"";
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(Narrow(text));
    }
    return items;
}

}  // namespace

// First start with an empty plug-in folder and no settings file.
TEST(StartupWithoutPlugins) {
    CHost host("empty");
    REQUIRE(host.Start());
    CHECK(host.History() ==
          (std::vector<std::string>{"Готов к работе.", "Нет загруженных библиотек просмотра.",
                                    "Нет загруженных библиотек форматов."}));
    CHECK_EQ(host.StatusText(1), std::string("F: 0,V: 0"));
    CHECK_EQ(host.StatusText(0), std::string());
    CHECK_EQ(host.Text(host.Main), std::string("Tezarium v1.0"));

    // Two thirds of the work area, centred in it.
    RECT outer, work;
    GetWindowRect(host.Main, &outer);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int width = (work.right - work.left) * 2 / 3, height = (work.bottom - work.top) * 2 / 3;
    CHECK_EQ(outer.right - outer.left, width);
    CHECK_EQ(outer.bottom - outer.top, height);
    CHECK_EQ(outer.left, work.left + (work.right - work.left - width) / 2);
    CHECK_EQ(outer.top, work.top + (work.bottom - work.top - height) / 2);
    CHECK(MinSize(host).cx >= WindowsMinWidth());
    CHECK(MinSize(host).cy >= WindowsMinHeight());

    // Selection over History, with the panel buttons and check marks to match.
    CHECK(host.Visible(PageId::Select));
    CHECK(host.Visible(PageId::History));
    for (PageId hidden :
         {PageId::List, PageId::Extract, PageId::View, PageId::Options, PageId::About}) {
        CHECK(!host.Visible(hidden));
    }
    CHECK(Checked(host, PageId::Panel, IDC_PANEL_SELECT));
    CHECK(Checked(host, PageId::Panel, IDC_PANEL_HISTORY));
    CHECK(!Checked(host, PageId::Panel, IDC_PANEL_LIST));
    CHECK(!Checked(host, PageId::Panel, IDC_PANEL_EXTRACT));
    CHECK(MenuGrayed(host, IDM_OPEN));
    CHECK(MenuGrayed(host, IDM_CLOSE));
    CHECK(!MenuGrayed(host, IDM_EXIT));
    for (int id : {IDM_SELECTPAGE, IDM_HISTORYPAGE, IDM_STATUSBAR, IDM_PANEL}) {
        CHECK(MenuChecked(host, id));
    }
    for (int id : {IDM_LISTPAGE, IDM_EXTRACTPAGE, IDM_VIEWPAGE, IDM_OPTIONSPAGE, IDM_ABOUTPAGE}) {
        CHECK(!MenuChecked(host, id));
    }
    CHECK(!IsWindowEnabled(host.Control(PageId::Select, IDC_SELECT_OPEN)));
    CHECK(!IsWindowEnabled(host.Control(PageId::Select, IDC_SELECT_ABOUT)));

    // "Выход" writes the settings file beside the program.
    REQUIRE(host.Exit());
    size_t size = 0;
    SettingsRecord saved = ReadSettings(host.SettingsPath(), &size);
    CHECK_EQ(size, 596u);
    CHECK_EQ(std::string(saved.Signature), std::string("TEZConf"));
    CHECK_EQ(saved.ProgramVersion[0], 1);
    CHECK_EQ(saved.WindowWidth, width);
    CHECK_EQ(saved.PageMask, 0x10001u);
    CHECK_EQ(saved.WindowParts, 3u);
    CHECK_EQ(std::string(saved.ExtractFolder), host.Folder + "Extract\\");
    CHECK_EQ(std::string(saved.PluginFolder), host.Folder + "Plug\\");
    CHECK_EQ(std::string(saved.SearchText), std::string("Что искать"));
    CHECK_EQ(saved.ExtractBufferSize, 16384u);
}

// The binding order is the order in which the system lists the folder.
std::vector<std::string> BindingOrder(
    const std::string& folder, const std::vector<std::pair<std::string, std::string>>& names) {
    std::vector<std::string> order;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Wide(folder + "*.dll").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return order;
    do {
        std::string file = Narrow(found.cFileName);
        for (const auto& name : names) {
            if (file == name.first + ".dll") order.push_back(name.second);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return order;
}

// Valid FormLibs and ViewLibs are listed, last bound on top; the rejected ones are
// not. Choosing a row shows that FormLib's information and enables opening.
TEST(StartupWithPlugins) {
    CHost host("plugins");
    host.AddPlugin("TEZF_GSC_Cossacks");
    for (const char* fake : {"TEZF_FakeSix", "TEZF_FakeVersion2", "TEZF_FakeInitFails",
                             "TEZF_FakeNoDelete", "TEZV_FakeView", "TEZX_FakeBoth"}) {
        host.AddFake(fake);
    }
    REQUIRE(host.Start());
    CHECK(host.History() ==
          (std::vector<std::string>{"Готов к работе.", "Загружено 2 библиотек просмотра.",
                                    "Загружено 3 библиотек форматов."}));
    CHECK_EQ(host.StatusText(1), std::string("F: 3,V: 2"));

    std::vector<std::string> forms = BindingOrder(host.Plug, {{"TEZF_GSC_Cossacks", "GSC Cossacks"},
                                                              {"TEZF_FakeSix", "FakeSix"},
                                                              {"TEZX_FakeBoth", "FakeBoth"}});
    std::reverse(forms.begin(), forms.end());
    HWND formList = host.Control(PageId::Select, IDC_SELECT_FORMLIBS);
    CHECK(host.Rows(formList) == forms);
    CHECK_EQ(host.ColumnHeader(formList, 0), std::string("Форматы"));
    std::vector<std::string> views =
        BindingOrder(host.Plug, {{"TEZV_FakeView", "FakeView"}, {"TEZX_FakeBoth", "FakeBoth"}});
    std::reverse(views.begin(), views.end());
    CHECK(host.Rows(host.Control(PageId::View, IDC_VIEW_VIEWLIBS)) == views);

    HWND info = host.Control(PageId::Select, IDC_SELECT_INFO);
    REQUIRE(ChooseFormLib(host, "FakeSix"));
    CHECK(host.Rows(info) ==
          (std::vector<std::string>{"Имя : FakeSix", "Версия : 1.2.3.4", "",
                                    "Используется программами :", "Game 1", "Game 2", "Game 3",
                                    "Game 4", "Game 5", "Game 6"}));
    CHECK(!MenuGrayed(host, IDM_OPEN));
    CHECK(IsWindowEnabled(host.Control(PageId::Select, IDC_SELECT_OPEN)));
    CHECK(IsWindowEnabled(host.Control(PageId::Select, IDC_SELECT_ABOUT)));

    // A second row after the first: the one that becomes selected is the choice,
    // although Wine reports the row that loses the selection last.
    REQUIRE(ChooseFormLib(host, "GSC Cossacks"));
    CHECK(host.Rows(info) == (std::vector<std::string>{"Имя : GSC Cossacks", "Версия : 1.0.0.0", "",
                                                       "Используется программами :", "Cossacks"}));
    host.ClickLater(PageId::Select, IDC_SELECT_ABOUT);
    HWND about = host.WaitDialog("О плагине");
    REQUIRE(about);
    CHECK_EQ(host.Text(GetDlgItem(about, 0xFFFF)), std::string("Автор: команда Tezarium."));
    CHECK(Answer(host, "О плагине", IDOK));
    REQUIRE(host.Exit());

    // The rejected libraries were never set up; the failed one was undone at once.
    std::string log = FileText(host.Plug + "fakes.log");
    CHECK(log.find("TEZF_FakeVersion2") == std::string::npos);
    CHECK(log.find("TEZF_FakeInitFails form init " + host.Plug + "\n" +
                   "TEZF_FakeInitFails form delete\n") != std::string::npos);
}

// The real open-file dialog, the entry list and its counters, then both runs.
TEST(OpenArchiveAndExtract) {
    CHost host("open");
    host.AddPlugin("TEZF_GSC_Cossacks");
    std::string path = WriteArchive(host, "demo.gsc", DemoItems());
    REQUIRE(host.Start());
    REQUIRE(ChooseFormLib(host, "GSC Cossacks"));
    REQUIRE(OpenThroughDialog(host, path));
    REQUIRE(WaitTopMessage(host, "Форматов: 3."));
    CHECK(Top(host.History(), 3) ==
          (std::vector<std::string>{"Форматов: 3.", "Найдено файлов: 6.", path}));

    // The List page over the History page; "Закрыть" enabled.
    CHECK(host.Visible(PageId::List));
    CHECK(!host.Visible(PageId::Select));
    CHECK(host.Visible(PageId::History));
    CHECK(MenuChecked(host, IDM_LISTPAGE));
    CHECK(!MenuChecked(host, IDM_SELECTPAGE));
    CHECK(Checked(host, PageId::Panel, IDC_PANEL_LIST));
    CHECK(!MenuGrayed(host, IDM_CLOSE));

    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    REQUIRE(host.ColumnCount(list) == 4);
    const char* headers[] = {"Имя", "Расширение", "Размер", "Сжатие"};
    for (int i = 0; i < 4; ++i) CHECK_EQ(host.ColumnHeader(list, i), std::string(headers[i]));
    CHECK(host.Rows(list, 0) ==
          (std::vector<std::string>{"readme.txt", "gfx\\units\\a.bmp", "dup.txt",
                                    "Sounds\\beep.WAV", "dup.txt", "noext"}));
    CHECK(host.Rows(list, 1) == (std::vector<std::string>{"txt", "bmp", "txt", "WAV", "txt", ""}));
    CHECK(host.Rows(list, 2) == (std::vector<std::string>{"13", "40", "9", "3000", "10", "12"}));
    CHECK(host.Rows(list, 3) == (std::vector<std::string>(6, "")));
    CHECK_EQ(Counter(host, IDC_EXTRACT_TOTAL), std::string("6"));
    CHECK_EQ(Counter(host, IDC_EXTRACT_FORMATS), std::string("3"));
    CHECK_EQ(Counter(host, IDC_EXTRACT_SELECTED), std::string("0"));
    // The combo box sorts the extensions; its first item is chosen.
    HWND combo = host.Control(PageId::Extract, IDC_EXTRACT_EXTENSIONS);
    CHECK(ComboItems(combo) == (std::vector<std::string>{"bmp", "txt", "WAV"}));
    CHECK_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

    // All entries, in directory order: the second "dup.txt" gets a number.
    host.Menu(IDM_EXTRACTPAGE);
    REQUIRE(WaitFor([&] { return host.Visible(PageId::Extract); }));
    host.Click(PageId::Extract, IDC_EXTRACT_ALL);
    REQUIRE(WaitTopMessage(host, "Извлечено : 6"));
    CHECK(host.Visible(PageId::History));
    std::string out = host.Folder + "Extract\\GSC Cossacks\\";
    std::vector<GscItem> items = DemoItems();
    CHECK(ReadBytes(out + "readme.txt") == items[0].Data);
    CHECK(ReadBytes(out + "gfx\\units\\a.bmp") == items[1].Data);
    CHECK(ReadBytes(out + "Sounds\\beep.WAV") == items[3].Data);
    CHECK(ReadBytes(out + "noext") == items[5].Data);
    CHECK_EQ(FileText(out + "dup.txt"), std::string("first dup"));
    CHECK_EQ(FileText(out + "dup (2).txt"), std::string("second dup"));
    CHECK_EQ(Message(host, 1), "Файл dup.txt сохранён под именем " + out + "dup (2).txt");

    // Selected entries, in the order of selection: 4 before 2, clicked with Ctrl.
    host.ClickRow(list, 4, MK_CONTROL);
    host.ClickRow(list, 2, MK_CONTROL);
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_SELECTED) == "2"; }));
    host.Click(PageId::Extract, IDC_EXTRACT_SELECTION);
    REQUIRE(WaitTopMessage(host, "Извлечено : 2"));
    CHECK_EQ(FileText(out + "dup.txt"), std::string("second dup"));
    CHECK_EQ(FileText(out + "dup (2).txt"), std::string("first dup"));
    REQUIRE(host.Exit());
}

// "Вы хотите закончить текущую работу?" before another open; No keeps the archive,
// Yes and a cancelled dialog leave none.
TEST(CloseQuestion) {
    CHost host("close");
    host.AddPlugin("TEZF_GSC_Cossacks");
    std::string path = WriteArchive(host, "demo.gsc", DemoItems());
    REQUIRE(host.Start());
    REQUIRE(ChooseFormLib(host, "GSC Cossacks"));
    REQUIRE(OpenThroughDialog(host, path));
    REQUIRE(WaitTopMessage(host, "Форматов: 3."));
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    size_t messages = host.History().size();

    host.MenuLater(IDM_OPEN);
    REQUIRE(Answer(host, "Сообщение", IDNO));
    CHECK_EQ(host.RowCount(list), 6);
    CHECK_EQ(host.History().size(), messages);
    CHECK(!host.WaitDialog("Открыть файл", 300));

    // "Очистить" empties the log; the next report is then its only row.
    host.Click(PageId::History, IDC_HISTORY_CLEAR);
    CHECK_EQ(host.RowCount(host.Control(PageId::History, IDC_HISTORY_LIST)), 0);
    host.MenuLater(IDM_OPEN);
    REQUIRE(Answer(host, "Сообщение", IDYES));
    REQUIRE(host.AnswerOpenFile(""));
    REQUIRE(WaitTopMessage(host, "Файл не выбран."));
    CHECK(host.History() == std::vector<std::string>{"Файл не выбран."});
    CHECK_EQ(host.RowCount(list), 0);
    CHECK_EQ(Counter(host, IDC_EXTRACT_TOTAL), std::string("0"));
    CHECK_EQ(Counter(host, IDC_EXTRACT_FORMATS), std::string("0"));
    CHECK(ComboItems(host.Control(PageId::Extract, IDC_EXTRACT_EXTENSIONS)).empty());
    CHECK(MenuGrayed(host, IDM_CLOSE));
    // Closing changes no page.
    CHECK(host.Visible(PageId::List));

    // "Закрыть" asks as well.
    REQUIRE(OpenThroughDialog(host, path));
    REQUIRE(WaitTopMessage(host, "Форматов: 3."));
    host.MenuLater(IDM_CLOSE);
    REQUIRE(Answer(host, "Сообщение", IDYES));
    CHECK(WaitFor([&] { return host.RowCount(list) == 0; }));
    CHECK(MenuGrayed(host, IDM_CLOSE));
    REQUIRE(host.Exit());
}

// Archives the host must take as they are or refuse before reading a directory.
TEST(OpenUnusualArchives) {
    CHost host("unusual");
    host.AddPlugin("TEZF_GSC_Cossacks");
    std::string empty = WriteArchive(host, "empty.gsc", {});
    std::vector<uint8_t> big = WriteGsc({{"huge.bin", Bytes("x"), false}});
    for (int k = 0; k < 4; ++k) big[GscRecordField(0, 72) + k] = k == 3 ? 0x80 : 0x00;
    WriteBytes(host.Folder + "negative.gsc", big);
    std::vector<uint8_t> many = WriteGsc({});
    many[10] = 0x00, many[11] = 0x00, many[12] = 0x00, many[13] = 0x10;  // 0x10000000 entries
    WriteBytes(host.Folder + "many.gsc", many);
    many[10] = 0xC0, many[11] = 0xCF, many[12] = 0x6A, many[13] = 0x00;  // 7,000,000 entries
    WriteBytes(host.Folder + "toomany.gsc", many);
    REQUIRE(host.Start());
    REQUIRE(ChooseFormLib(host, "GSC Cossacks"));
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);

    REQUIRE(OpenThroughDialog(host, empty));
    REQUIRE(WaitTopMessage(host, "Форматов: 0."));
    CHECK_EQ(Message(host, 1), std::string("Найдено файлов: 0."));
    CHECK_EQ(host.RowCount(list), 0);
    CHECK_EQ(Counter(host, IDC_EXTRACT_TOTAL), std::string("0"));
    CHECK(!MenuGrayed(host, IDM_CLOSE));

    // A stored size of 2^31 shows as a negative number.
    host.MenuLater(IDM_OPEN);
    REQUIRE(Answer(host, "Сообщение", IDYES));
    REQUIRE(host.AnswerOpenFile(host.Folder + "negative.gsc"));
    REQUIRE(WaitTopMessage(host, "Форматов: 1."));
    CHECK_EQ(host.Cell(list, 0, 2), std::string("-2147483648"));

    // Counts whose arrays cannot exist in a 32-bit process are refused, and the
    // archive is closed again.
    struct {
        const char* File;
        const char* Message;
    } refused[] = {{"many.gsc", "Архив объявляет слишком много файлов: 268435456."},
                   {"toomany.gsc", "Недостаточно памяти для списка из 7000000 файлов."}};
    for (const auto& r : refused) {
        host.MenuLater(IDM_OPEN);
        if (!MenuGrayed(host, IDM_CLOSE)) REQUIRE(Answer(host, "Сообщение", IDYES));
        REQUIRE(host.AnswerOpenFile(host.Folder + r.File));
        REQUIRE(WaitTopMessage(host, r.Message));
        CHECK_EQ(Message(host, 1), host.Folder + r.File);
        CHECK(MenuGrayed(host, IDM_CLOSE));
        CHECK_EQ(host.RowCount(list), 0);
    }
    REQUIRE(host.Exit());
}

std::vector<int> SelectedRows(CHost& host, HWND list) {
    std::vector<int> rows;
    for (int i = 0; i < host.RowCount(list); ++i) {
        if (host.RowSelected(list, i)) rows.push_back(i);
    }
    return rows;
}

bool RowShown(CHost& host, HWND list, int row) {
    int top = host.TopRow(list);
    int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    return row >= top && row < top + page;
}

// Search by text and by extension selects rows through the list; "Перейти" walks
// the selection.
TEST(SearchAndGoTo) {
    CHost host("search");
    host.AddPlugin("TEZF_GSC_Cossacks");
    std::vector<GscItem> items;
    for (int i = 0; i < 60; ++i) {
        items.push_back({"data/file" + std::to_string(i) + ".txt", Bytes("t"), false});
    }
    items[7].Path = "gfx/a.bmp";
    items[31].Path = "bmp/readme.txt";
    items[44].Path = "gfx/A.BMP";
    items[50].Path = "abcdefghijklmnopqrs_tail.TXT";
    std::string path = WriteArchive(host, "many.gsc", items);
    REQUIRE(host.Start());
    REQUIRE(ChooseFormLib(host, "GSC Cossacks"));
    REQUIRE(OpenThroughDialog(host, path));
    REQUIRE(WaitTopMessage(host, "Форматов: 4."));
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    HWND text = host.Control(PageId::Extract, IDC_EXTRACT_TEXT);
    CHECK_EQ(host.Text(text), std::string("Что искать"));

    // Rows selected by hand are dropped; the search is case-sensitive.
    host.SetRowSelected(list, 3, true);
    host.SetText(text, "bmp");
    host.Click(PageId::Extract, IDC_EXTRACT_SEARCH);
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_FOUND) == "2"; }));
    CHECK(SelectedRows(host, list) == (std::vector<int>{7, 31}));
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_SELECTED) == "2"; }));

    // Only the first 19 characters of a longer text are searched for.
    host.SetText(text, "abcdefghijklmnopqrsXYZXYZ");
    host.Click(PageId::Extract, IDC_EXTRACT_SEARCH);
    CHECK(WaitFor([&] { return SelectedRows(host, list) == std::vector<int>{50}; }));

    // An empty text selects every entry.
    host.SetText(text, "");
    host.Click(PageId::Extract, IDC_EXTRACT_SEARCH);
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_FOUND) == "60"; }));
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_SELECTED) == "60"; }));

    // Ctrl+A and a plain click: all rows, then only the clicked one.
    REQUIRE(host.TypeSelectAll(list));
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_SELECTED) == "60"; }));
    host.ClickRow(list, 3);
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_SELECTED) == "1"; }));
    CHECK(SelectedRows(host, list) == std::vector<int>{3});

    // Typing into the list jumps to the next name that begins with the letters.
    REQUIRE(host.TypeInto(list, "g"));
    CHECK(WaitFor([&] { return SelectedRows(host, list) == std::vector<int>{7}; }));

    // By extension: the item chosen in the combo box, exactly.
    HWND combo = host.Control(PageId::Extract, IDC_EXTRACT_EXTENSIONS);
    host.Click(PageId::Extract, IDC_EXTRACT_BYEXTENSION);
    CHECK(WaitFor([&] { return Checked(host, PageId::Extract, IDC_EXTRACT_BYEXTENSION); }));
    CHECK(!Checked(host, PageId::Extract, IDC_EXTRACT_BYTEXT));
    std::vector<std::string> extensions = ComboItems(combo);
    CHECK(extensions == (std::vector<std::string>{"bmp", "BMP", "txt", "TXT"}) ||
          extensions == (std::vector<std::string>{"BMP", "bmp", "TXT", "txt"}));
    int upperTxt = static_cast<int>(std::find(extensions.begin(), extensions.end(), "TXT") -
                                    extensions.begin());
    SendMessageW(combo, CB_SETCURSEL, upperTxt, 0);
    host.Click(PageId::Extract, IDC_EXTRACT_SEARCH);
    CHECK(WaitFor([&] { return SelectedRows(host, list) == std::vector<int>{50}; }));
    CHECK(WaitFor([&] { return Counter(host, IDC_EXTRACT_FOUND) == "1"; }));

    // "Перейти" brings the selected rows into view in selection order, then again.
    host.SetRowSelected(list, 50, false);
    for (int row : {55, 2, 40}) host.SetRowSelected(list, row, true);
    for (int row : {55, 2, 40, 55}) {
        host.Click(PageId::Extract, IDC_EXTRACT_GOTO);
        CHECK(WaitFor([&] { return RowShown(host, list, row); }));
    }
    CHECK(SelectedRows(host, list) == (std::vector<int>{2, 40, 55}));
    // The search text reaches the settings file at exit, cut to 19 characters.
    host.SetText(text, "abcdefghijklmnopqrsXYZXYZ");
    REQUIRE(host.Exit());
    SettingsRecord saved = ReadSettings(host.SettingsPath());
    CHECK_EQ(std::string(saved.SearchText), std::string("abcdefghijklmnopqrs"));
    CHECK_EQ(saved.SearchMode, 2);
}

RECT ClientOf(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    return client;
}

// The pages switch by menu and panel; the status bar takes 20 px, the panel 110 px
// and the bottom band 190 px, and hidden parts give their room back.
TEST(PagesAndLayout) {
    CHost host("pages");
    REQUIRE(host.Start());
    // A larger window than the minimum.
    SetWindowPos(host.Main, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    REQUIRE(WaitFor([&] { return ClientOf(host.Main).right > 800; }));
    RECT client = ClientOf(host.Main);
    RECT status = host.Rect(host.StatusBar());
    RECT panel = host.Rect(host.Page(PageId::Panel));
    RECT top = host.Rect(host.Page(PageId::Select));
    RECT bottom = host.Rect(host.Page(PageId::History));
    // 110 and 190 px on Windows' dialog font; more where the font is wider.
    int panelWidth = panel.right - panel.left;
    int band = bottom.bottom - bottom.top;
    CHECK(panelWidth >= 110);
    CHECK(band >= 190);
    CHECK_EQ(status.bottom - status.top, 20);
    CHECK_EQ(status.bottom, client.bottom);
    CHECK_EQ(panel.right, client.right);
    CHECK_EQ(panel.bottom, client.bottom - 20);
    CHECK_EQ(bottom.bottom, client.bottom - 20);
    CHECK_EQ(top.bottom, bottom.top);
    CHECK_EQ(top.right - top.left, client.right - panelWidth);
    std::string cut;
    CHECK(ControlsInside(host.Page(PageId::Panel), &cut));
    CHECK_EQ(cut, std::string());

    struct {
        int Command, Button;
        PageId Page;
    } bottoms[] = {{IDM_EXTRACTPAGE, IDC_PANEL_EXTRACT, PageId::Extract},
                   {IDM_VIEWPAGE, IDC_PANEL_VIEW, PageId::View},
                   {IDM_OPTIONSPAGE, IDC_PANEL_OPTIONS, PageId::Options},
                   {IDM_ABOUTPAGE, IDC_PANEL_ABOUT, PageId::About},
                   {IDM_HISTORYPAGE, IDC_PANEL_HISTORY, PageId::History}};
    for (const auto& b : bottoms) {
        host.Menu(b.Command);
        CHECK(WaitFor([&] { return host.Visible(b.Page); }));
        for (const auto& other : bottoms) {
            CHECK_EQ(host.Visible(other.Page), other.Command == b.Command);
            CHECK_EQ(MenuChecked(host, other.Command), other.Command == b.Command);
            CHECK_EQ(Checked(host, PageId::Panel, other.Button), other.Command == b.Command);
        }
        RECT shown = host.Rect(host.Page(b.Page));
        CHECK_EQ(shown.bottom - shown.top, band);
    }
    // At the minimum size no control of a bottom page is cut at its right or bottom edge.
    SIZE least = MinSize(host);
    SetWindowPos(host.Main, nullptr, 0, 0, least.cx, least.cy, SWP_NOMOVE | SWP_NOZORDER);
    host.Sync();
    for (const auto& b : bottoms) {
        host.Menu(b.Command);
        REQUIRE(WaitFor([&] { return host.Visible(b.Page); }));
        cut.clear();
        CHECK(ControlsInside(host.Page(b.Page), &cut));
        CHECK_EQ(cut, std::string());
    }
    SetWindowPos(host.Main, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    host.Sync();
    // Panel buttons switch the top page.
    host.Click(PageId::Panel, IDC_PANEL_LIST);
    CHECK(WaitFor([&] { return host.Visible(PageId::List); }));
    CHECK(!host.Visible(PageId::Select));
    CHECK(MenuChecked(host, IDM_LISTPAGE));
    CHECK(!MenuChecked(host, IDM_SELECTPAGE));
    host.Click(PageId::Panel, IDC_PANEL_ABOUT);
    CHECK(WaitFor([&] { return host.Visible(PageId::About); }));

    // Without the status bar the top page grows by 20 px; the band keeps 190.
    host.Menu(IDM_STATUSBAR);
    CHECK(WaitFor([&] { return !IsWindowVisible(host.StatusBar()); }));
    CHECK(!MenuChecked(host, IDM_STATUSBAR));
    RECT list = host.Rect(host.Page(PageId::List));
    RECT about = host.Rect(host.Page(PageId::About));
    CHECK_EQ(about.bottom, client.bottom);
    CHECK_EQ(about.bottom - about.top, band);
    CHECK_EQ(list.bottom - list.top, top.bottom - top.top + 20);
    // Without the panel both pages take the whole width.
    host.Menu(IDM_PANEL);
    CHECK(WaitFor([&] { return !host.Visible(PageId::Panel); }));
    CHECK(!MenuChecked(host, IDM_PANEL));
    CHECK_EQ(host.Rect(host.Page(PageId::List)).right, client.right);
    CHECK_EQ(host.Rect(host.Page(PageId::About)).right, client.right);

    // Dragging an edge inward stops at the minimum size, moving the right and
    // bottom edges.
    RECT drag = {300, 200, 310, 205};
    CHECK(host.Sizing(WMSZ_LEFT, &drag));
    CHECK_EQ(drag.left, 300);
    CHECK_EQ(drag.right, 300 + least.cx);
    CHECK_EQ(drag.bottom, 200 + least.cy);
    CHECK(least.cx >= WindowsMinWidth());
    CHECK(least.cy >= WindowsMinHeight());

    // The shown pages and parts are stored at exit; the next start shows the
    // Selection and History pages with the parts as they were left.
    REQUIRE(host.Exit());
    SettingsRecord saved = ReadSettings(host.SettingsPath());
    CHECK_EQ(saved.PageMask, 0x20010u);
    CHECK_EQ(saved.WindowParts, 0u);
    CHECK_EQ(saved.WindowWidth, 900);
    REQUIRE(host.Start());
    CHECK(host.Visible(PageId::Select));
    CHECK(host.Visible(PageId::History));
    CHECK(!IsWindowVisible(host.StatusBar()));
    CHECK(!host.Visible(PageId::Panel));
    RECT outer;
    GetWindowRect(host.Main, &outer);
    CHECK_EQ(outer.right - outer.left, 900);
    REQUIRE(host.Exit());
}

// The buffer size rules, the layout choice, the folder browser for both folders,
// and the plug-in reload that follows a plug-in folder choice.
TEST(OptionsPage) {
    CHost host("options");
    host.AddPlugin("TEZF_GSC_Cossacks");
    std::string path = WriteArchive(host, "demo.gsc", DemoItems());
    REQUIRE(host.Start());
    host.Menu(IDM_OPTIONSPAGE);
    REQUIRE(WaitFor([&] { return host.Visible(PageId::Options); }));
    HWND size = host.Control(PageId::Options, IDC_OPTIONS_BUFFERSIZE);
    CHECK_EQ(host.Text(size), std::string("16384"));
    CHECK_EQ(host.Text(host.Control(PageId::Options, IDC_OPTIONS_EXTRACTFOLDER)),
             host.Folder + "Extract\\");
    CHECK_EQ(host.Text(host.Control(PageId::Options, IDC_OPTIONS_PLUGINFOLDER)), host.Plug);
    CHECK(Checked(host, PageId::Options, IDC_OPTIONS_LAYOUT_FOLDERS));

    struct {
        const char* Typed;
        const char* Kept;
    } sizes[] = {{"65536", "65536"},    {"0", "16384"},           {"1000", "16384"},
                 {"20000000", "16384"}, {"16777216", "16777216"}, {"", "16777216"}};
    for (const auto& c : sizes) {
        host.SetText(size, c.Typed);
        host.Click(PageId::Options, IDC_OPTIONS_APPLY);
        CHECK(WaitFor([&] { return host.Text(size) == c.Kept; }));
    }
    host.Click(PageId::Options, IDC_OPTIONS_LAYOUT_FORMATS);
    CHECK(WaitFor([&] { return Checked(host, PageId::Options, IDC_OPTIONS_LAYOUT_FORMATS); }));
    CHECK(!Checked(host, PageId::Options, IDC_OPTIONS_LAYOUT_FOLDERS));

    // The extraction folder comes back with its trailing backslash.
    std::string chosen = host.Folder + "Chosen";
    CreateDirectoryW(Wide(chosen).c_str(), nullptr);
    host.ClickLater(PageId::Options, IDC_OPTIONS_CHOOSE_EXTRACTFOLDER);
    REQUIRE(host.AnswerFolder(chosen));
    CHECK(WaitFor([&] {
        return host.Text(host.Control(PageId::Options, IDC_OPTIONS_EXTRACTFOLDER)) == chosen + "\\";
    }));

    // Cancelling the plug-in folder browser still reloads, and an open archive is
    // closed without a question.
    REQUIRE(ChooseFormLib(host, "GSC Cossacks"));
    REQUIRE(OpenThroughDialog(host, path));
    REQUIRE(WaitTopMessage(host, "Форматов: 3."));
    host.Menu(IDM_OPTIONSPAGE);
    REQUIRE(WaitFor([&] { return host.Visible(PageId::Options); }));
    host.ClickLater(PageId::Options, IDC_OPTIONS_CHOOSE_PLUGINFOLDER);
    REQUIRE(host.AnswerFolder(""));
    REQUIRE(WaitTopMessage(host, "Нет загруженных библиотек просмотра."));
    CHECK(!host.WaitDialog("Сообщение", 300));
    // The reports brought the History page back in place of the Options page.
    CHECK(host.Visible(PageId::History));
    CHECK(!host.Visible(PageId::Options));
    CHECK_EQ(Message(host, 1), std::string("Загружено 1 библиотек форматов."));
    CHECK_EQ(host.RowCount(host.Control(PageId::List, IDC_LIST_ENTRIES)), 0);
    // Opening needs no chosen FormLib (the file's content picks one); its about text does.
    CHECK(!MenuGrayed(host, IDM_OPEN));
    CHECK(MenuGrayed(host, IDM_CLOSE));
    CHECK(IsWindowEnabled(host.Control(PageId::Select, IDC_SELECT_OPEN)));
    CHECK(!IsWindowEnabled(host.Control(PageId::Select, IDC_SELECT_ABOUT)));
    CHECK(host.Rows(host.Control(PageId::Select, IDC_SELECT_FORMLIBS)) ==
          std::vector<std::string>{"GSC Cossacks"});

    // A folder with a ViewLib only.
    std::string views = host.Folder + "Views";
    CreateDirectoryW(Wide(views).c_str(), nullptr);
    std::vector<uint8_t> view;
    ReadBytes(ProgramFolder() + "hostfakes\\TEZV_FakeView.dll", &view);
    WriteBytes(views + "\\TEZV_FakeView.dll", view);
    host.ClickLater(PageId::Options, IDC_OPTIONS_CHOOSE_PLUGINFOLDER);
    REQUIRE(host.AnswerFolder(views));
    CHECK(WaitFor([&] {
        return host.Text(host.Control(PageId::Options, IDC_OPTIONS_PLUGINFOLDER)) == views + "\\";
    }));
    REQUIRE(WaitTopMessage(host, "Загружено 1 библиотек просмотра."));
    CHECK_EQ(Message(host, 1), std::string("Нет загруженных библиотек форматов."));
    CHECK_EQ(host.StatusText(1), std::string("F: 0,V: 1"));
    CHECK_EQ(host.RowCount(host.Control(PageId::Select, IDC_SELECT_FORMLIBS)), 0);
    CHECK_EQ(host.Text(host.Control(PageId::Options, IDC_OPTIONS_PLUGINFOLDER)), views + "\\");

    REQUIRE(host.Exit());
    SettingsRecord saved = ReadSettings(host.SettingsPath());
    CHECK_EQ(saved.ExtractBufferSize, 16777216u);
    CHECK_EQ(saved.LayoutMode, 2);
    CHECK_EQ(std::string(saved.ExtractFolder), chosen + "\\");
    CHECK_EQ(std::string(saved.PluginFolder), views + "\\");
}

// A settings file from elsewhere: texts without their NUL and a buffer size of 0 are
// made safe, a bad window size gives the minimum; a file of another size is replaced.
TEST(SettingsFileAtStart) {
    CHost host("settings");
    SettingsRecord stored;
    memset(&stored, 'A', sizeof stored);
    memcpy(stored.Signature, "OTHERSIG", 8);
    stored.ProgramVersion[0] = 3;
    stored.ProgramVersion[1] = 7;
    stored.WindowWidth = static_cast<int32_t>(0x80000000u);
    stored.WindowHeight = 0;
    stored.WindowParts = 1;
    stored.ExtractBufferSize = 0;
    stored.LayoutMode = 2;
    stored.SearchMode = 2;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&stored);
    WriteBytes(host.SettingsPath(), std::vector<uint8_t>(raw, raw + sizeof stored));
    REQUIRE(host.Start());
    CHECK_EQ(host.Text(host.Main), std::string("Tezarium v3.7"));
    RECT outer;
    GetWindowRect(host.Main, &outer);
    CHECK_EQ(outer.right - outer.left, MinSize(host).cx);
    CHECK_EQ(outer.bottom - outer.top, MinSize(host).cy);
    CHECK(IsWindowVisible(host.StatusBar()));
    CHECK(!host.Visible(PageId::Panel));
    CHECK_EQ(host.Text(host.Control(PageId::Options, IDC_OPTIONS_BUFFERSIZE)),
             std::string("16384"));
    CHECK_EQ(host.Text(host.Control(PageId::Options, IDC_OPTIONS_EXTRACTFOLDER)),
             std::string(259, 'A'));
    CHECK_EQ(host.Text(host.Control(PageId::Extract, IDC_EXTRACT_TEXT)), std::string(19, 'A'));
    CHECK(Checked(host, PageId::Options, IDC_OPTIONS_LAYOUT_FORMATS));
    CHECK(Checked(host, PageId::Extract, IDC_EXTRACT_BYEXTENSION));
    // The plug-in folder of 259 "A" does not exist.
    CHECK_EQ(Message(host, 2), std::string("Нет загруженных библиотек форматов."));
    REQUIRE(host.Exit());
    SettingsRecord saved = ReadSettings(host.SettingsPath());
    CHECK_EQ(saved.ExtractBufferSize, 16384u);
    CHECK_EQ(std::string(saved.Signature, 8), std::string("OTHERSIG"));

    // 595 bytes: the defaults are used, and a 596-byte file is written at exit.
    WriteBytes(host.SettingsPath(), std::vector<uint8_t>(595, 'B'));
    REQUIRE(host.Start());
    CHECK_EQ(host.Text(host.Main), std::string("Tezarium v1.0"));
    REQUIRE(host.Exit());
    size_t length = 0;
    CHECK_EQ(std::string(ReadSettings(host.SettingsPath(), &length).Signature),
             std::string("TEZConf"));
    CHECK_EQ(length, 596u);
}

// "Остановить": the dialog stops the run between entries; the main window is
// disabled while it runs.
TEST(StopExtraction) {
    CHost host("stop");
    host.AddPlugin("TEZF_GSC_Cossacks");
    std::vector<GscItem> items;
    for (int i = 0; i < 4000; ++i) {
        items.push_back({"many/" + std::to_string(i) + ".dat", Pattern(64, i), false});
    }
    std::string path = WriteArchive(host, "big.gsc", items);
    REQUIRE(host.Start());
    REQUIRE(ChooseFormLib(host, "GSC Cossacks"));
    REQUIRE(OpenThroughDialog(host, path));
    REQUIRE(WaitTopMessage(host, "Форматов: 1."));
    host.ClickLater(PageId::Extract, IDC_EXTRACT_ALL);
    HWND progress = host.WaitDialog("Извлечение");
    REQUIRE(progress);
    CHECK(!IsWindowEnabled(host.Main));
    PostMessageW(GetDlgItem(progress, IDC_PROGRESS_STOP), BM_CLICK, 0, 0);
    REQUIRE(WaitFor([&] { return host.TopMessage().find("Извлечено : ") == 0; }, 60000));
    int extracted = atoi(host.TopMessage().c_str() + strlen("Извлечено : "));
    CHECK(extracted > 0 && extracted < 4000);
    CHECK(IsWindowEnabled(host.Main));
    // The files written are exactly those counted.
    int files = 0;
    for (int i = 0; i < 4000; ++i) {
        if (FileExists(host.Folder + "Extract\\GSC Cossacks\\many\\" + std::to_string(i) +
                       ".dat")) {
            ++files;
        }
    }
    CHECK_EQ(files, extracted);
    REQUIRE(host.Exit());
}

// With no FormLib chosen, "Открыть" offers every format and the file's content picks
// the FormLib: a demo archive of one of three ".pak" formats, then a file none reads.
TEST(OpenWithoutChoosingFormLib) {
    CHost host("detect");
    for (const char* plugin : {"TEZF_GSC_Cossacks", "TEZF_PAK_CelticKings", "TEZF_PAK_Zanzarah",
                               "TEZF_PAK_MP3Pack", "TEZF_ZIP_Archive", "TEZF_DAT_FalloutII"}) {
        REQUIRE(host.AddPlugin(plugin));
    }
    std::string sample = std::string("Z:") + TEZ_SAMPLES_DIR + "giants-demo.pak";
    for (char& c : sample) {
        if (c == '/') c = '\\';
    }
    std::vector<uint8_t> demo;
    REQUIRE(ReadBytes(sample, &demo));
    std::string path = host.Folder + "music.pak";
    REQUIRE(WriteBytes(path, demo));
    REQUIRE(host.Start());
    HWND formLibs = host.Control(PageId::Select, IDC_SELECT_FORMLIBS);
    CHECK(!MenuGrayed(host, IDM_OPEN));
    CHECK(IsWindowEnabled(host.Control(PageId::Select, IDC_SELECT_OPEN)));

    // The dialog offers every format at once, then each on its own.
    host.ClickLater(PageId::Select, IDC_SELECT_OPEN);
    HWND dialog = host.WaitDialog("Открыть файл");
    REQUIRE(dialog);
    std::vector<std::string> types;
    REQUIRE(WaitFor([&] { return !(types = ComboItems(GetDlgItem(dialog, 0x470))).empty(); }));
    CHECK_EQ(types.size(), 8u);
    CHECK_EQ(types.front(), std::string("Все архивы"));
    CHECK(std::find(types.begin(), types.end(), "PAK Pack(.pak)") != types.end());
    CHECK_EQ(types.back(), std::string("All files"));
    REQUIRE(host.AnswerOpenFile(path));
    REQUIRE(WaitTopMessage(host, "Форматов: 2."));
    CHECK_EQ(Message(host, 1), std::string("Найдено файлов: 3."));
    CHECK_EQ(Message(host, 2), std::string("Формат: PAK MP3Pack."));
    CHECK_EQ(Message(host, 3), path);
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    CHECK(host.Visible(PageId::List));
    CHECK_EQ(host.RowCount(list), 3);
    CHECK_EQ(host.Cell(list, 2), std::string("music\\steps.mp3"));
    std::vector<std::string> rows = host.Rows(formLibs);
    int chosen = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (host.RowSelected(formLibs, static_cast<int>(i))) chosen = static_cast<int>(i);
    }
    REQUIRE(chosen >= 0);
    CHECK_EQ(rows[static_cast<size_t>(chosen)], std::string("PAK MP3Pack"));
    std::vector<std::string> info = host.Rows(host.Control(PageId::Select, IDC_SELECT_INFO));
    REQUIRE(!info.empty());
    CHECK_EQ(info[0], std::string("Имя : PAK MP3Pack"));

    // A file dropped on the window opens the same way, after the question that
    // closes the open archive.
    std::string dropped = host.Folder + "dropped.bin";
    REQUIRE(WriteBytes(dropped, WriteGsc(DemoItems())));
    host.Menu(IDM_HISTORYPAGE);
    REQUIRE(host.DropFile(dropped, [&] {
        return Answer(host, "Сообщение", IDYES) && WaitTopMessage(host, "Форматов: 3.");
    }));
    CHECK_EQ(Message(host, 2), std::string("Формат: GSC Cossacks."));
    CHECK_EQ(host.RowCount(list), 6);
    info = host.Rows(host.Control(PageId::Select, IDC_SELECT_INFO));
    REQUIRE(!info.empty());
    CHECK_EQ(info[0], std::string("Имя : GSC Cossacks"));
    REQUIRE(host.Exit());

    // A file no FormLib reads: each one tried is named with its reason, and
    // nothing is opened.
    CHost fresh("detect-noise");
    for (const char* plugin : {"TEZF_GSC_Cossacks", "TEZF_PAK_Zanzarah", "TEZF_DAT_FalloutII"}) {
        REQUIRE(fresh.AddPlugin(plugin));
    }
    std::string noise = fresh.Folder + "noise.pak";
    std::vector<uint8_t> bytes(4096);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7919 >> 3);
    REQUIRE(WriteBytes(noise, bytes));
    REQUIRE(fresh.Start());
    REQUIRE(OpenThroughDialog(fresh, noise));
    REQUIRE(WaitFor([&] { return Message(fresh, 0) == "Формат не распознан: " + noise; }));
    std::vector<std::string> history = fresh.History();
    CHECK_EQ(Message(fresh, 1), std::string("Проверены:"));
    CHECK(std::find(history.begin(), history.end(), "  GSC Cossacks: Неверный заголовок.") !=
          history.end());
    CHECK_EQ(fresh.RowCount(fresh.Control(PageId::List, IDC_LIST_ENTRIES)), 0);
    CHECK(MenuGrayed(fresh, IDM_CLOSE));
    REQUIRE(fresh.Exit());
}
