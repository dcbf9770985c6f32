// Benchmark, not a test: CPU time of the whole TezMain process under Wine while
// a view plays, as a share of one core, against the same process idle.
//   view_cpu_bench [seconds] [<module file> <sound file>]
// Without files the players run beside the stand-in fmod.dll of the player tests,
// which makes no sound: the figure is the players' own loop and the host around
// it. With a module and a long sound file (at least the seconds plus two) they
// play through the real fmod.dll, mixing thread and decoding included; that needs
// a sound output (PulseAudio under Wine). Wine does
// not count another process's CPU time, so it is read from Linux's /proc (through
// Wine's Z: drive) for the process that runs TezMain.exe: all its threads, in
// clock ticks of 10 ms.
#include <windows.h>

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include "HostDriver.h"
#include "host/ui/res/resource.h"
#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/TestFiles.h"

namespace {

std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD done = 0;
    while (ReadFile(file, buffer, sizeof buffer, &done, nullptr) && done > 0) {
        text.append(buffer, done);
    }
    CloseHandle(file);
    return text;
}

// The /proc folder of the Linux process whose command line names program.
std::wstring FindUnixProcess(const std::string& program) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring result;
    do {
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') continue;
        std::wstring folder = std::wstring(L"Z:\\proc\\") + found.cFileName + L"\\";
        std::string command = ReadAll(folder + L"cmdline");
        if (command.find(program) != std::string::npos) {
            result = folder;
            break;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return result;
}

// User and system time of the process, in clock ticks (fields 14 and 15 of stat).
uint64_t CpuTicks(const std::wstring& folder) {
    std::string stat = ReadAll(folder + L"stat");
    size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::vector<uint64_t> fields;
    const char* p = stat.c_str() + end + 2;
    while (*p) {
        char* next = nullptr;
        fields.push_back(strtoull(p, &next, 10));
        if (next == p) ++next;  // the state letter
        p = next;
        while (*p == ' ') ++p;
    }
    return fields.size() > 12 ? fields[11] + fields[12] : 0;
}

// Share of one core the process used over the next seconds, in percent.
double Measure(const std::wstring& folder, int seconds) {
    uint64_t ticks = CpuTicks(folder);
    DWORD start = GetTickCount();
    Sleep(static_cast<DWORD>(seconds) * 1000);
    double wall = (GetTickCount() - start) / 10.0;  // in ticks of 10 ms
    return 100.0 * static_cast<double>(CpuTicks(folder) - ticks) / wall;
}

bool Choose(CHost& host, PageId page, int id, const char* name) {
    HWND list = host.Control(page, id);
    std::vector<std::string> rows = host.Rows(list);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == name) return host.SetRowSelected(list, static_cast<int>(i), true);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? atoi(argv[1]) : 10;
    if (seconds <= 0) seconds = 10;
    bool real = argc > 3;
    CHost host("view-bench");
    host.AddPlugin("TEZF_GSC_Cossacks");
    host.AddPlugin("TEZV_VazAdedi");
    host.AddPlugin("TEZV_VerEdiva");
    host.AddBuilt(real ? "fmod.dll" : "fakefmod\\fmod.dll", "fmod.dll");
    std::vector<GscItem> items(2);
    if (real) {
        items[0] = {"tune.mod", ReadBytes(argv[2]), false};
        items[1] = {"long.wav", ReadBytes(argv[3]), false};
    } else {
        items[0] = {"tune.xm", Bytes("Extended Module: bench tune"), false};
        items[1] = {"long.wav", Pattern(3000, 1), false};
        memcpy(items[1].Data.data(), "RIFF", 4);
    }
    printf("%s\n", real ? "real fmod.dll" : "stand-in fmod.dll");
    std::string archive = host.Folder + "bench.gsc";
    WriteBytes(archive, WriteGsc(items));
    if (!host.Start()) {
        printf("TezMain did not start\n");
        return 1;
    }
    host.Menu(IDM_VIEWPAGE);
    Choose(host, PageId::Select, IDC_SELECT_FORMLIBS, "GSC Cossacks");
    host.ClickLater(PageId::Select, IDC_SELECT_OPEN);
    if (!host.AnswerOpenFile(archive) || !WaitTopMessage(host, "Форматов: 2.")) {
        printf("the archive did not open\n");
        return 1;
    }
    std::wstring unix = FindUnixProcess("view-bench\\TezMain.exe");
    if (unix.empty()) {
        printf("the Linux process of TezMain was not found\n");
        return 1;
    }
    Sleep(1000);
    printf("TezMain idle, archive open:        %5.2f %% of one core over %d s\n",
           Measure(unix, seconds), seconds);

    HWND list = host.Control(PageId::List, IDC_LIST_ENTRIES);
    struct View {
        const char* Player;
        const char* Caption;
        int Row;
    } views[] = {{"Ver Ediva", "Ver Ediva Player", 0}, {"Vaz Adedi", "Vaz Adedi Player", 1}};
    for (const View& view : views) {
        host.Menu(IDM_VIEWPAGE);
        Choose(host, PageId::View, IDC_VIEW_VIEWLIBS, view.Player);
        host.DoubleClickRowLater(list, view.Row);
        HWND window = host.WaitDialog(view.Caption);
        if (!window) {
            printf("%s did not show its window\n", view.Player);
            return 1;
        }
        Sleep(500);
        printf("TezMain while %-9s plays:       %5.2f %% of one core over %d s\n", view.Player,
               Measure(unix, seconds), seconds);
        DWORD stop = GetTickCount();
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
        WaitFor([&] { return !IsWindow(window); });
        printf("  \"Stop\" to window gone: %lu ms\n", GetTickCount() - stop);
    }
    host.Exit();
    return 0;
}
