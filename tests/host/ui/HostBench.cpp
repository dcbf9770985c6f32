// Benchmark, not a test: the real TezMain under Wine with archives of 200,000
// entries. Times opening and listing, selecting and deselecting every row, a
// search that selects them all, and opening an archive whose entries all have
// different extensions.
//   host_bench
#include <windows.h>

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "HostDriver.h"
#include "host/ui/res/resource.h"
#include "platform/CodePage.h"
#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/TestFiles.h"

namespace {

// Replaced by argv[1] in main, where atoi turns a non-number into 0.
int EntryCount = 200000;

typedef std::chrono::steady_clock Clock;

// Host strings are in code page 1251 and are turned into UTF-8 only for printing.
std::string Utf8(const std::string& text) {
    return platform::Utf8FromCp1251(text.c_str());
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Writes EntryCount one-byte entries spread over 100 folders. Without distinct extensions only two
// occur: i = 3 gives "dir3/file3.wav" and i = 4 gives "dir4/file4.bmp". With them each entry has
// its own, so i = 7 gives "dir7/file7.e7". The byte is i truncated, so i = 300 stores 44.
std::string Archive(CHost& host, const char* name, bool distinctExtensions) {
    std::vector<GscItem> items(EntryCount);
    for (int i = 0; i < EntryCount; ++i) {
        items[i].Path = "dir" + std::to_string(i % 100) + "/file" + std::to_string(i) +
                        (distinctExtensions ? ".e" + std::to_string(i) : (i % 3 ? ".bmp" : ".wav"));
        items[i].Data = {static_cast<uint8_t>(i)};
    }
    std::string path = host.Folder + name;
    WriteBytes(path, WriteGsc(items));
    return path;
}

// True only when exactly one form library is listed, the one main added, and its row got selected.
bool ChooseGsc(CHost& host) {
    HWND list = host.Control(PageId::Select, IDC_SELECT_FORMLIBS);
    return host.RowCount(list) == 1 && host.SetRowSelected(list, 0, true);
}

// From the file dialog's answer to the listed, idle window.
double Open(CHost& host, const std::string& path, const std::string& formats) {
    // Posted, so the call returns while the host shows its modal file dialog.
    host.ClickLater(PageId::Select, IDC_SELECT_OPEN);
    host.WaitDialog("Открыть файл");
    // The clock starts once the dialog is up, so the wait for the dialog itself is not counted.
    Clock::time_point start = Clock::now();
    host.AnswerOpenFile(path);
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    // The expected message carries the number of extensions, 2 here and EntryCount for the
    // distinct archive. A mismatch is printed, but the run goes on.
    if (!WaitFor([&] { return host.TopMessage() == formats; }, 300000)) {
        printf("  the host said \"%s\"\n", Utf8(host.TopMessage()).c_str());
    }
    printf("  reported after %.3f s\n", Since(start));
    WaitFor([&] { return host.RowCount(list) == EntryCount; }, 300000);
    host.Sync();
    printf("  listed after %.3f s\n", Since(start));
    // The full repaint and the sync after it put drawing the visible rows into the measured time.
    RedrawWindow(host.Main, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    host.Sync();
    return Since(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) EntryCount = atoi(argv[1]);
    setvbuf(stdout, nullptr, _IONBF, 0);
    CHost host("bench");
    host.AddPlugin("TEZF_GSC_Cossacks");
    // Both archives are written before the host starts, outside any timing.
    std::string common = Archive(host, "common.gsc", false);
    std::string distinct = Archive(host, "distinct.gsc", true);
    if (!host.Start() || !ChooseGsc(host)) {
        fprintf(stderr, "the host did not start\n");
        return 1;
    }
    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    HWND counter = host.Control(PageId::Extract, IDC_EXTRACT_SELECTED);

    printf("open and list %d entries: %.3f s\n", EntryCount, Open(host, common, "Форматов: 2."));

    Clock::time_point start = Clock::now();
    if (!host.TypeSelectAll(list)) printf("  (Ctrl+A could not be typed)\n");
    WaitFor([&] { return host.Text(counter) == std::to_string(EntryCount); }, 60000);
    printf("select all rows with Ctrl+A: %.3f s\n", Since(start));

    start = Clock::now();
    // Leaves row 1 alone selected and makes it the anchor for the shift-click.
    host.ClickRow(list, 1);
    WaitFor([&] { return host.Text(counter) == "1"; }, 60000);
    printf("click one row after all (deselects the others): %.3f s\n", Since(start));

    start = Clock::now();
    // Selects from row 1 to the last row, for example 1 to 199999 of 200000, which is EntryCount -
    // 1 rows.
    host.ClickRow(list, EntryCount - 1, MK_SHIFT);
    WaitFor([&] { return host.Text(counter) == std::to_string(EntryCount - 1); }, 60000);
    printf("shift-click to the last row: %.3f s (%s selected)\n", Since(start),
           host.Text(counter).c_str());

    // Every path contains "file", so this search selects every row.
    host.SetText(host.Control(PageId::Extract, IDC_EXTRACT_TEXT), "file");
    start = Clock::now();
    host.Click(PageId::Extract, IDC_EXTRACT_SEARCH);
    WaitFor([&] { return host.Text(counter) == std::to_string(EntryCount); }, 60000);
    printf("search selecting all rows: %.3f s\n", Since(start));

    host.SetText(host.Control(PageId::Extract, IDC_EXTRACT_TEXT), "file1");
    start = Clock::now();
    host.Click(PageId::Extract, IDC_EXTRACT_SEARCH);
    host.Sync();
    printf("search selecting %s rows: %.3f s\n",
           host.Text(host.Control(PageId::Extract, IDC_EXTRACT_FOUND)).c_str(), Since(start));

    // Closing asks for confirmation. IDYES is posted to that dialog, and the run waits for the
    // list to empty before opening the second archive.
    host.MenuLater(IDM_CLOSE);
    HWND question = host.WaitDialog("Сообщение");
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    WaitFor([&] { return host.RowCount(list) == 0; });
    printf("open and list %d entries with %d extensions: %.3f s\n", EntryCount, EntryCount,
           Open(host, distinct, "Форматов: " + std::to_string(EntryCount) + "."));
    host.Exit();
    return 0;
}
