// Both viewers through the real TezMain under Wine: with automatic viewing on, a
// double click on the PNG entry and on the Windows-1251 text entry of a demo
// archive opens each plug-in's window over the disabled main window; its caption
// and size are read back, and closing it gives the main window back.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "host/ui/res/resource.h"
#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/host/ui/HostDriver.h"
#include "tests/support/Check.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"
#include "viewlibs/picture/PictureWindow.h"
#include "viewlibs/text/TextWindow.h"

namespace {

// Where a row of the host's list lies, read through memory of the host process.
bool RowPoint(HWND list, int row, LPARAM* at) {
    DWORD id = 0;
    GetWindowThreadProcessId(list, &id);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (!process) return false;
    void* block = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    RECT box = {LVIR_LABEL, 0, 0, 0};
    SIZE_T done = 0;
    bool ok = block && WriteProcessMemory(process, block, &box, sizeof box, &done) &&
              SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block)) &&
              ReadProcessMemory(process, block, &box, sizeof box, &done);
    if (block) VirtualFreeEx(process, block, 0, MEM_RELEASE);
    CloseHandle(process);
    *at = MAKELPARAM(box.left + 4, (box.top + box.bottom) / 2);
    return ok;
}

// Double-clicks the row whose name ends with name; the view runs in the host
// afterwards, so the double click is posted.
bool DoubleClickEntry(CHost& host, const std::string& name) {
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    std::vector<std::string> rows = host.Rows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() < name.size() ||
            rows[i].compare(rows[i].size() - name.size(), name.size(), name) != 0)
            continue;
        LPARAM at;
        const int row = static_cast<int>(i);
        host.ClickRow(list, row);
        if (!RowPoint(list, row, &at)) return false;
        PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageW(list, WM_LBUTTONUP, 0, at);
        return true;
    }
    return false;
}

struct Seen {
    std::string Caption;
    LONG Width = 0, Height = 0;
    bool MainDisabled = false;
};

// Waits for the viewer's window, reads it, closes it with Esc and waits for the
// main window to be enabled again.
bool ReadAndClose(CHost& host, const wchar_t* windowClass, Seen* seen) {
    HWND window = nullptr;
    if (!WaitFor([&] {
            window = FindWindowW(windowClass, nullptr);
            return window && IsWindowVisible(window);
        }))
        return false;
    wchar_t caption[600] = {};
    GetWindowTextW(window, caption, 600);
    seen->Caption = Narrow(caption);
    RECT client;
    GetClientRect(window, &client);
    seen->Width = client.right;
    seen->Height = client.bottom;
    seen->MainDisabled = !IsWindowEnabled(host.Main);
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    return WaitFor([&] { return !IsWindow(window) && IsWindowEnabled(host.Main); });
}

TEST(DoubleClickViewsPictureAndTextWithAutomaticViewing) {
    CHost host("viewers");
    REQUIRE(host.AddPlugin("TEZF_GSC_Cossacks"));
    REQUIRE(host.AddPlugin("TEZV_Picture"));
    REQUIRE(host.AddPlugin("TEZV_Text"));
    std::vector<GscItem> items;
    for (DemoEntry& entry : DemoViewerEntries()) items.push_back({entry.Name, entry.Bytes, false});
    const std::string archive = host.Folder + "demo.gsc";
    REQUIRE(WriteBytes(archive, WriteGsc(items)));
    REQUIRE(host.Start());

    HWND autoView = host.Control(PageId::View, IDC_VIEW_AUTOVIEW);
    if (SendMessageW(autoView, BM_GETCHECK, 0, 0) != BST_CHECKED)
        host.Click(PageId::View, IDC_VIEW_AUTOVIEW);
    REQUIRE(SendMessageW(autoView, BM_GETCHECK, 0, 0) == BST_CHECKED);

    HWND formLibs = host.Control(PageId::Select, IDC_SELECT_FORMLIBS);
    std::vector<std::string> names = host.Rows(formLibs);
    REQUIRE(!names.empty());
    REQUIRE(host.SetRowSelected(formLibs, 0, true));
    host.ClickLater(PageId::Select, IDC_SELECT_OPEN);
    REQUIRE(host.AnswerOpenFile(archive));
    REQUIRE(
        WaitFor([&] { return host.RowCount(host.Control(PageId::List, IDC_LIST_ENTRIES)) == 6; }));

    Seen picture, text;
    REQUIRE(DoubleClickEntry(host, "rings.png"));
    REQUIRE(ReadAndClose(host, PictureWindowClass, &picture));
    CHECK_EQ(picture.Caption, std::string("rings.png — 64 x 48, 32 бит, PNG — 100%"));
    CHECK_EQ(picture.Width, 320);
    CHECK_EQ(picture.Height, 200);
    CHECK(picture.MainDisabled);

    REQUIRE(DoubleClickEntry(host, "windows-1251.txt"));
    REQUIRE(ReadAndClose(host, TextWindowClass, &text));
    CHECK_EQ(text.Caption, std::string("windows-1251.txt — Windows-1251 — строк: 3"));
    CHECK(text.Width > 400);
    CHECK(text.Height > 300);
    CHECK(text.MainDisabled);
    REQUIRE(host.Exit());
}

}  // namespace
