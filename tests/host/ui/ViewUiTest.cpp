// Viewing from the real TezMain under Wine: the View page with both players, and
// double clicks on entries of a Cossacks archive, played by the players through
// the stand-in fmod.dll (copied beside the program), which plays until "Stop".
#include <windows.h>

#include <commctrl.h>

#include "HostDriver.h"
#include "host/ui/res/resource.h"
#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

std::vector<uint8_t> Riff(size_t size, uint32_t seed) {
    std::vector<uint8_t> data = Pattern(size, seed);
    memcpy(data.data(), "RIFF", 4);
    return data;
}

// The row of list whose text is name, or -1.
int RowOf(CHost& host, HWND list, const char* name) {
    std::vector<std::string> rows = host.Rows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == name) return static_cast<int>(i);
    }
    return -1;
}

bool ChooseRow(CHost& host, PageId page, int id, const char* name) {
    HWND list = host.Control(page, id);
    int row = RowOf(host, list, name);
    return row >= 0 && host.SetRowSelected(list, row, true);
}

bool Close(HWND box, int button) {
    PostMessageW(box, WM_COMMAND, button, 0);
    return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

bool AutoViewChecked(CHost& host) {
    return SendMessageW(host.Control(PageId::View, IDC_VIEW_AUTOVIEW), BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

struct Playing {
    HWND Window = nullptr;
    std::string Text;
    bool MainEnabled = true;
};

// Double-clicks a row and waits for the player window of caption.
Playing StartView(CHost& host, int row, const char* caption) {
    Playing playing;
    host.DoubleClickRowLater(host.Control(PageId::List, IDC_LIST_ENTRIES), row);
    playing.Window = host.WaitDialog(caption);
    if (!playing.Window) return playing;
    playing.Text = host.Text(GetDlgItem(playing.Window, 1002));
    playing.MainEnabled = IsWindowEnabled(host.Main) != FALSE;
    return playing;
}

// "Stop", and the view is over when the window is gone.
bool Stop(CHost& host, const Playing& playing) {
    PostMessageW(playing.Window, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(playing.Window, 1001)));
    bool gone = WaitFor([&] { return !IsWindow(playing.Window); });
    host.Sync();
    return gone;
}

}  // namespace

TEST(ViewPageAndViewing) {
    CHost host("view");
    host.AddPlugin("TEZF_GSC_Cossacks");
    host.AddPlugin("TEZV_VazAdedi");
    host.AddPlugin("TEZV_VerEdiva");
    REQUIRE(host.AddBuilt("fakefmod\\fmod.dll", "fmod.dll"));
    std::vector<GscItem> items(4);
    items[0] = {"Sounds/beep.WAV", Riff(3000, 1), false};
    items[1] = {"Sounds/big.wav", Riff(20000, 2), true};
    items[2] = {"music/tune.xm", Bytes("Extended Module: demo tune"), false};
    items[3] = {"readme.txt", Bytes("Demo readme"), false};
    std::string archive = host.Folder + "sounds.gsc";
    REQUIRE(WriteBytes(archive, WriteGsc(items)));
    REQUIRE(host.Start());
    REQUIRE(WaitTopMessage(host, "Готов к работе."));
    CHECK_EQ(host.StatusText(1), std::string("F: 1,V: 2"));

    // The View page: the players by name, the extensions of the chosen one.
    host.Menu(IDM_VIEWPAGE);
    REQUIRE(WaitFor([&] { return host.Visible(PageId::View); }));
    HWND players = host.Control(PageId::View, IDC_VIEW_VIEWLIBS);
    HWND extensions = host.Control(PageId::View, IDC_VIEW_EXTENSIONS);
    CHECK_EQ(host.ColumnHeader(players, 0), std::string("Имя"));
    CHECK_EQ(host.ColumnHeader(extensions, 0), std::string("Расширение"));
    CHECK_EQ(host.RowCount(players), 2);
    // Before a choice "Опции" and "О плагине" do nothing.
    host.ClickLater(PageId::View, IDC_VIEW_ABOUT);
    CHECK(!host.WaitDialog("О плагине", 300));

    REQUIRE(ChooseRow(host, PageId::View, IDC_VIEW_VIEWLIBS, "Ver Ediva"));
    CHECK(host.Rows(extensions) ==
          (std::vector<std::string>{"mod", "s3m", "xm", "it", "mid", "rmi", "sgt"}));
    host.ClickLater(PageId::View, IDC_VIEW_OPTIONS);
    HWND box = host.WaitDialog("Сообщение");
    REQUIRE(box);
    CHECK_EQ(host.Text(GetDlgItem(box, 0xFFFF)), std::string("Нет опций"));
    CHECK(Close(box, IDOK));
    host.ClickLater(PageId::View, IDC_VIEW_ABOUT);
    box = host.WaitDialog("О плагине");
    REQUIRE(box);
    CHECK(host.Text(GetDlgItem(box, 0xFFFF)).find("Tezarium") != std::string::npos);
    CHECK(Close(box, IDOK));

    REQUIRE(ChooseRow(host, PageId::View, IDC_VIEW_VIEWLIBS, "Vaz Adedi"));
    CHECK(host.Rows(extensions) ==
          (std::vector<std::string>{"wav", "mp2", "mp3", "ogg", "wma", "asf"}));
    host.ClickLater(PageId::View, IDC_VIEW_OPTIONS);
    box = host.WaitDialog("Опции");
    REQUIRE(box);
    CHECK(Close(box, IDCANCEL));
    CHECK(!host.WaitDialog("Сообщение", 300));

    // The switch turns automatic viewing on and off.
    CHECK(!AutoViewChecked(host));
    host.Click(PageId::View, IDC_VIEW_AUTOVIEW);
    CHECK(AutoViewChecked(host));
    host.Click(PageId::View, IDC_VIEW_AUTOVIEW);
    CHECK(!AutoViewChecked(host));
    host.Click(PageId::View, IDC_VIEW_AUTOVIEW);
    CHECK(AutoViewChecked(host));

    REQUIRE(ChooseRow(host, PageId::Select, IDC_SELECT_FORMLIBS, "GSC Cossacks"));
    host.ClickLater(PageId::Select, IDC_SELECT_OPEN);
    REQUIRE(host.AnswerOpenFile(archive));
    REQUIRE(WaitTopMessage(host, "Форматов: 4."));
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);

    // A small WAV entry goes through memory; the main window is disabled meanwhile
    // and the entry list has the focus afterwards.
    Playing view = StartView(host, 0, "Vaz Adedi Player");
    REQUIRE(view.Window);
    CHECK_EQ(view.Text, std::string("Memory Mode"));
    CHECK(!view.MainEnabled);
    CHECK_EQ(host.Text(GetDlgItem(view.Window, 1004)), std::string("Fake Wave Out"));
    CHECK(!FileExists(host.Folder + "Temp"));
    REQUIRE(Stop(host, view));
    CHECK(IsWindowEnabled(host.Main));
    CHECK(host.FocusWindow() == list);

    // One larger than the buffer size goes through Temp beside the program, which
    // is gone afterwards; the main window has the focus then.
    std::string temp = host.Folder + "Temp\\big.wav";
    view = StartView(host, 1, "Vaz Adedi Player");
    REQUIRE(view.Window);
    CHECK_EQ(view.Text, temp);
    CHECK(ReadBytes(temp) == items[1].Data);
    REQUIRE(Stop(host, view));
    CHECK(!FileExists(temp));
    CHECK(!RemoveDirectoryW(Wide(host.Folder + "Temp").c_str()));
    CHECK(host.FocusWindow() == host.Main);

    // A module entry plays through the music player, from a file.
    view = StartView(host, 2, "Ver Ediva Player");
    REQUIRE(view.Window);
    CHECK_EQ(view.Text, host.Folder + "Temp\\tune.xm");
    REQUIRE(Stop(host, view));
    CHECK(!FileExists(host.Folder + "Temp\\tune.xm"));

    // A Temp folder left over, with a file of the entry's name, does not stop a view.
    REQUIRE(CreateDirectoryW(Wide(host.Folder + "Temp").c_str(), nullptr));
    REQUIRE(WriteBytes(temp, Bytes("left over")));
    view = StartView(host, 1, "Vaz Adedi Player");
    REQUIRE(view.Window);
    CHECK(ReadBytes(temp) == items[1].Data);
    REQUIRE(Stop(host, view));
    CHECK(!FileExists(temp));

    // Automatic viewing finds no player for a text entry: nothing happens.
    std::string before = host.TopMessage();
    host.DoubleClickRowLater(list, 3);
    host.Sync();
    CHECK(!host.WaitDialog("Vaz Adedi Player", 300));
    CHECK_EQ(host.TopMessage(), before);

    // Manual choice: the chosen player gets any entry and decides; the stand-in
    // library cannot decode a text.
    host.Menu(IDM_VIEWPAGE);
    host.Click(PageId::View, IDC_VIEW_AUTOVIEW);
    CHECK(!AutoViewChecked(host));
    host.DoubleClickRowLater(list, 3);
    CHECK(WaitTopMessage(host, "FSOUND_Stream_OpenFile Error"));
    CHECK(IsWindowEnabled(host.Main));
    REQUIRE(host.Exit());
    // The sound player wrote its settings at unload.
    CHECK_EQ(ReadBytes(host.Plug + "TEZV_VazAdedi.cfg").size(), 16u);
}
