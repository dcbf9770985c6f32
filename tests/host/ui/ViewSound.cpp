// The real TezMain viewing one entry with the real fmod.dll, for the recording
// check of tests/viewlibs/sound-check (which records around it):
//   host_view_sound <file> <name in archive> [stop after ms]
// Packs the file into a Cossacks archive, starts TezMain with a buffer size of
// 256 KiB and automatic viewing on, opens the archive and double-clicks the entry.
// Without a stop time the view must end by itself. Prints what it saw; the exit
// status tells whether the view went as it should.
#include <windows.h>

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include "HostDriver.h"
#include "host/core/Settings.h"
#include "host/ui/res/resource.h"
#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/TestFiles.h"

namespace {

const uint32_t BufferSize = 262144;

int failures = 0;
void Expect(bool condition, const std::string& what) {
    printf("%s %s\n", condition ? "ok  " : "FAIL", what.c_str());
    if (!condition) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        printf("usage: host_view_sound <file> <name in archive> [stop after ms]\n");
        return 2;
    }
    std::vector<uint8_t> data;
    if (!ReadBytes(argv[1], &data)) {
        printf("cannot read %s\n", argv[1]);
        return 2;
    }
    std::string name = argv[2];
    int stopAfter = argc > 3 ? atoi(argv[3]) : 0;
    bool music = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") != 0 &&
                 name.compare(name.size() - 4, 4, ".mp3") != 0 &&
                 name.compare(name.size() - 4, 4, ".ogg") != 0;

    CHost host("view-sound");
    host.AddPlugin("TEZF_GSC_Cossacks");
    host.AddPlugin("TEZV_VazAdedi");
    host.AddPlugin("TEZV_VerEdiva");
    host.AddBuilt("fmod.dll", "fmod.dll");
    CSettings settings(host.Folder.c_str(), "TezMain");
    settings.SetDefaults(host.Folder.c_str(), 800, 600);
    settings.Record.ExtractBufferSize = BufferSize;
    settings.Record.AutoView = 1;
    settings.WriteToFile();
    std::vector<GscItem> items(1);
    items[0] = {"sound/" + name, data, false};
    std::string archive = host.Folder + "sound.gsc";
    WriteBytes(archive, WriteGsc(items));
    if (!host.Start()) {
        printf("FAIL TezMain did not start\n");
        return 1;
    }
    HWND formats = host.Control(PageId::Select, IDC_SELECT_FORMLIBS);
    host.SetRowSelected(formats, 0, true);
    host.ClickLater(PageId::Select, IDC_SELECT_OPEN);
    if (!host.AnswerOpenFile(archive) || !WaitTopMessage(host, "Форматов: 1.")) {
        printf("FAIL the archive did not open\n");
        return 1;
    }

    const char* caption = music ? "Ver Ediva Player" : "Vaz Adedi Player";
    bool memory = !music && data.size() <= BufferSize;
    std::string expected = memory ? "Memory Mode" : host.Folder + "Temp\\" + name;
    DWORD start = GetTickCount();
    host.DoubleClickRowLater(host.Control(PageId::List, IDC_LIST_ENTRIES), 0);
    HWND player = host.WaitDialog(caption);
    Expect(player != nullptr, std::string(caption) + " shows");
    if (!player) return 1;
    std::string text = host.Text(GetDlgItem(player, 1002));
    Expect(text == expected, "1002 shows \"" + text + "\"");
    Expect(!IsWindowEnabled(host.Main), "main window disabled while playing");
    if (stopAfter > 0) {
        Sleep(static_cast<DWORD>(stopAfter));
        PostMessageW(player, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    }
    bool ended = WaitFor([&] { return !IsWindow(player); }, 30000);
    printf("     the view took %lu ms\n", GetTickCount() - start);
    Expect(ended, stopAfter > 0 ? "ends on Stop" : "ends by itself");
    host.Sync();
    Expect(IsWindowEnabled(host.Main) != FALSE, "main window enabled afterwards");
    Expect(!FileExists(host.Folder + "Temp\\" + name), "no temporary file left");
    Expect(host.TopMessage() == "Форматов: 1.", "nothing reported");
    host.Exit();
    return failures ? 1 : 0;
}
