// Both players driven through their contract, with the stand-in fmod.dll beside
// this program: the tables, the sources, Show ending by itself, on "Stop" and on
// a double click, the drag, the options dialog and the settings file, and every
// failure of the sound library.
#include <windows.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/ViewLib.h"
#include "platform/System.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"
#include "tests/viewlibs/FakeFmod.h"

namespace {

// GetModuleHandleW finds fmod.dll only after something in the process has loaded it. Until then
// the result stays null and the lookup is tried again on the next call.
FakeFmodState* Fake() {
    static FakeFmodState* state = nullptr;
    if (!state) {
        HMODULE fmod = GetModuleHandleW(L"fmod.dll");
        FakeFmodStateFn get = fmod ? reinterpret_cast<FakeFmodStateFn>(reinterpret_cast<void*>(
                                         GetProcAddress(fmod, "FakeFmodGetState")))
                                   : nullptr;
        state = get ? get() : nullptr;
    }
    return state;
}

// One loaded player, bound with the given plug-in folder; unbound and freed at the end.
struct Player {
    platform::Module Module = nullptr;
    ViewOps Ops = {};
    ViewDeleteAllFn DeleteAll = nullptr;
    bool Bound = false;

    Player(const char* name, const std::string& folder) {
        // Plug-ins are loaded from the Plug folder beside the program's folder.
        std::string path = ProgramFolder() + "..\\Plug\\" + name + ".dll";
        Module = platform::OpenModule(path.c_str());
        if (!Module) return;
        auto version = reinterpret_cast<ViewGetVersionFn>(
            platform::FindExport(Module, VIEW_GET_VERSION_EXPORT));
        auto init =
            reinterpret_cast<ViewMainInitsFn>(platform::FindExport(Module, VIEW_MAIN_INITS_EXPORT));
        DeleteAll =
            reinterpret_cast<ViewDeleteAllFn>(platform::FindExport(Module, VIEW_DELETE_ALL_EXPORT));
        // Bound only when all three exports exist, the version is 1 and init succeeds with the
        // given settings folder; init fills Ops.
        Bound = version && init && DeleteAll && version() == 1 && init(folder.c_str(), &Ops);
        // Restores answers an earlier test may have changed. The counters carry over from test to
        // test, so tests compare against a copy taken beforehand.
        if (Fake()) {
            Fake()->Version = 3.75f;
            Fake()->InitFails = false;
            Fake()->PlayMilliseconds = 60000;
        }
    }
    ~Player() {
        // Skips DeleteAll when Unbind has already run it.
        if (Bound) DeleteAll();
        if (Module) platform::CloseModule(Module);
    }
    // Bound is cleared first so that the destructor does not unbind again; the result is whatever
    // DeleteAll reports.
    bool Unbind() {
        Bound = false;
        return DeleteAll();
    }
    HINSTANCE Instance() const { return static_cast<HINSTANCE>(Module); }
    bool Show() { return Ops.Show(Instance(), nullptr); }
    std::string Message() { return Ops.GetMessageText(); }
};

// What runs inside a player's or dialog's own message loop: a thread timer whose
// callback the loop dispatches, every 20 ms, until the step returns true.
std::function<bool()> Step;
// Runs inside the player's or dialog's modal loop, which dispatches WM_TIMER to it. Returning true
// kills the timer, and returning false tries again 20 ms later.
void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (Step && Step()) {
        Step = nullptr;
        KillTimer(nullptr, timer);
    }
}
void WhilePlaying(std::function<bool()> step) {
    Step = step;
    // Must be called before Show or ShowOptions, because those calls block until their window
    // closes.
    SetTimer(nullptr, 0, 20, Tick);
}

HWND FindTop(const wchar_t* caption) {
    // #32770 is the standard dialog window class, so this finds player windows and the options
    // dialog by caption.
    return FindWindowW(L"#32770", caption);
}

std::string Text(HWND dialog, int id) {
    wchar_t wide[300] = {};
    GetDlgItemTextW(dialog, id, wide, 300);
    char text[300] = {};
    // Converts the control text to Windows-1251 so it can be compared with the narrow strings and
    // paths of the tests.
    WideCharToMultiByte(1251, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

std::vector<uint8_t> Wave(size_t size) {
    std::vector<uint8_t> data = Pattern(size, 7);
    // The fake's Stream_OpenFile accepts RIFF in the first four bytes; the rest is Pattern filler.
    memcpy(data.data(), "RIFF", 4);
    return data;
}

std::string Bytes16(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The 16-byte settings record the sound player writes for its defaults. The explicit length is
// needed because the record contains zero bytes.
const std::string DefaultSettings("VazAdedi\x04\0\0\0\x01\0\0\0", 16);

}  // namespace

TEST(FakeLibraryIsLoaded) {
    // After binding, the fmod.dll found in the process must be the fake that has the state export.
    Player player("TEZV_VerEdiva", ScratchFolder("viewlibs-fake"));
    REQUIRE(player.Bound);
    CHECK(Fake() != nullptr);
}

TEST(TablesMessagesAndUnbinding) {
    struct Case {
        const char* Dll;
        const char* Name;
        uint32_t Count;
        const char* Packed;
        size_t PackedSize;
        int32_t Method;
    } cases[] = {
        {"TEZV_VazAdedi", "Vaz Adedi", 6, "wav\0mp2\0mp3\0ogg\0wma\0asf", 24, 4},
        {"TEZV_VerEdiva", "Ver Ediva", 7, "mod\0s3m\0xm\0it\0mid\0rmi\0sgt", 26, 2},
    };
    for (const Case& c : cases) {
        Player player(c.Dll, ScratchFolder("viewlibs-tables"));
        REQUIRE(player.Bound);
        CHECK_EQ(player.Message(), std::string("Ошибка"));
        ViewInfo info = {};
        CHECK(player.Ops.GetInfo(&info) == &info);
        CHECK_TEXT(info.Name, c.Name);
        CHECK_EQ(info.GroupCount, 1);
        CHECK_TEXT(info.Group, "Many");
        CHECK_EQ(info.ExtensionCount, c.Count);
        // Extensions are packed back to back as zero-terminated strings. For example, 24 covers
        // six three-letter names, five separators and the final zero, so memcmp checks the inner
        // zeros too.
        CHECK(memcmp(info.Extensions, c.Packed, c.PackedSize) == 0);
        CHECK_EQ(info.SourceMethod, c.Method);
        CHECK(player.Ops.GetAboutText() != nullptr && player.Ops.GetAboutText()[0] != '\0');
        CHECK(player.Unbind());
        // A second DeleteAll after unbinding must fail.
        CHECK(!player.DeleteAll());
    }
    // The fourth music extension lies at offset 11.
    Player music("TEZV_VerEdiva", ScratchFolder("viewlibs-tables"));
    ViewInfo info = {};
    music.Ops.GetInfo(&info);
    // mod, s3m and xm with their zeros take 4 + 4 + 3 bytes, which puts it at 11.
    CHECK_TEXT(info.Extensions + 11, "it");
    CHECK(!music.Ops.ShowOptions(music.Instance(), nullptr));
    CHECK_EQ(music.Message(), std::string("Нет опций"));
}

TEST(MusicTakesOnlyFiles) {
    Player music("TEZV_VerEdiva", ScratchFolder("viewlibs-music-source"));
    REQUIRE(music.Bound);
    uint8_t data[4] = {1, 2, 3, 4};
    // Method 1 (data in memory) is refused by the music player.
    CHECK(!music.Ops.SetSource(1, 4, data, "a.mod", "mod"));
    CHECK_EQ(music.Message(), std::string("Не поддерживаемый метод"));
    // The extension is not examined: a txt path is accepted as a file source.
    CHECK(music.Ops.SetSource(2, 4, nullptr, "C:\\x\\whatever.txt", "txt"));
    // A path that does not fit the player's 260 bytes is refused, not cut.
    CHECK(!music.Ops.SetSource(2, 4, nullptr, std::string(300, 'p').c_str(), "mod"));
}

// Memory mode: the player's own copy plays (the host frees its block at once),
// "Memory Mode" is shown, the settings reach the library, and the window closes
// by itself when the sound ends.
TEST(SoundFromMemoryEndsByItself) {
    std::string folder = ScratchFolder("viewlibs-memory");
    Player sound("TEZV_VazAdedi", folder);
    REQUIRE(sound.Bound);
    REQUIRE(Fake());
    std::vector<uint8_t> data = Wave(5000);
    std::vector<uint8_t> block = data;
    // The block is zeroed right after SetSource, so playing the right data shows the player kept
    // its own copy.
    REQUIRE(sound.Ops.SetSource(1, 5000, block.data(), "sfx\\a.wav", "wav"));
    std::fill(block.begin(), block.end(), 0);
    // Counters accumulate across tests, so changes are measured from this copy.
    FakeFmodState before = *Fake();
    Fake()->PlayMilliseconds = 400;
    std::vector<std::string> seen;
    bool surroundEnabled = false;
    // Reads the controls once the window exists. The expected list below shows 1002 holds the
    // source text and 1001 is the Stop button.
    WhilePlaying([&] {
        HWND window = FindTop(L"Vaz Adedi Player");
        if (!window) return false;
        seen = {Text(window, 1002), Text(window, 1003), Text(window, 1004), Text(window, 1008),
                Text(window, 1001)};
        surroundEnabled = IsWindowEnabled(GetDlgItem(window, 1008)) != FALSE;
        CHECK(Fake()->Window == window);
        CHECK(GetForegroundWindow() == window || GetFocus() == window);
        return true;
    });
    DWORD start = GetTickCount();
    CHECK(sound.Show());
    DWORD took = GetTickCount() - start;
    // The fake stream ends after 400 ms. The lower bound allows for tick granularity, and the
    // upper bound catches a window that did not close by itself.
    CHECK(took >= 350 && took < 3000);
    CHECK(seen == (std::vector<std::string>{"Memory Mode", "Качество", "Fake Wave Out", "Surround",
                                            "Stop"}));
    CHECK(surroundEnabled);
    CHECK(FindTop(L"Vaz Adedi Player") == nullptr);
    const FakeFmodState& after = *Fake();
    CHECK_EQ(after.LastMode, 0x28051u);
    CHECK_EQ(after.LastLength, 5000);
    // LastName holds the first 259 bytes the library was given, and they must match the original
    // data, not the zeroed block.
    CHECK(memcmp(after.LastName, data.data(), 259) == 0);
    CHECK_EQ(after.Mixer, 4);
    CHECK_EQ(after.Surround, 1);
    CHECK_EQ(after.Volume, 255);
    // One Init and one Close per Show. The stream ended by itself, so it was closed but never
    // stopped.
    CHECK_EQ(after.Inits - before.Inits, 1);
    CHECK_EQ(after.Closes - before.Closes, 1);
    CHECK_EQ(after.StreamsClosed - before.StreamsClosed, 1);
    CHECK_EQ(after.StreamsStopped - before.StreamsStopped, 0);
    // The copy went with Show: the next Show has nothing to play.
    CHECK(!sound.Show());
    CHECK_EQ(sound.Message(), std::string("FSOUND_Stream_OpenFile Error"));
}

// A copy that cannot be made is refused with a message; nothing is read from the
// host's block then.
TEST(SoundCopyWithoutMemory) {
    Player sound("TEZV_VazAdedi", ScratchFolder("viewlibs-nomemory"));
    REQUIRE(sound.Bound);
    uint8_t block[16] = {'R', 'I', 'F', 'F'};
    CHECK(!sound.Ops.SetSource(1, 0xFFFFFFF0u, block, "huge.wav", "wav"));
    CHECK_EQ(sound.Message(), std::string("Недостаточно памяти."));
    // The same player still accepts a small block after the refusal.
    CHECK(sound.Ops.SetSource(1, sizeof block, block, "small.wav", "wav"));
}

// File mode: the path is shown, "Stop" ends it at once, and the stream is stopped.
TEST(SoundFromFileStops) {
    std::string folder = ScratchFolder("viewlibs-file");
    std::string path = folder + "Temp theme.wav";
    REQUIRE(WriteBytes(path, Wave(300)));
    Player sound("TEZV_VazAdedi", folder);
    REQUIRE(sound.Bound);
    REQUIRE(sound.Ops.SetSource(2, 300, nullptr, path.c_str(), "wav"));
    FakeFmodState before = *Fake();
    std::string shown;
    DWORD clicked = 0;
    WhilePlaying([&] {
        HWND window = FindTop(L"Vaz Adedi Player");
        if (!window) return false;
        shown = Text(window, 1002);
        clicked = GetTickCount();
        // Clicking Stop (1001) from inside the loop ends Show. StreamsStopped below shows the
        // stream was stopped rather than left to run out.
        SendMessageW(GetDlgItem(window, 1001), BM_CLICK, 0, 0);
        return true;
    });
    CHECK(sound.Show());
    // The window must close within a second of the click, long before the 60000 ms the constructor
    // set for the stream.
    CHECK(GetTickCount() - clicked < 1000);
    CHECK_EQ(shown, path);
    // File mode passes the path with length 0, and its flags differ from those checked in the
    // memory-mode test.
    CHECK_EQ(Fake()->LastMode, 0x20051u);
    CHECK_EQ(Fake()->LastLength, 0);
    CHECK_EQ(std::string(Fake()->LastName), path);
    CHECK_EQ(Fake()->StreamsStopped - before.StreamsStopped, 1);
    CHECK_EQ(Fake()->Closes - before.Closes, 1);
}

// A double click in either window ends Show with true; dragging by the client
// area moves the window with the cursor until the button is released.
TEST(DoubleClickAndDrag) {
    struct Case {
        const char* Dll;
        const wchar_t* Caption;
        const char* Magic;  // what the stand-in library accepts
    } cases[] = {{"TEZV_VazAdedi", L"Vaz Adedi Player", "RIFF"},
                 {"TEZV_VerEdiva", L"Ver Ediva Player", "MThd"}};
    for (const Case& c : cases) {
        std::string folder = ScratchFolder("viewlibs-drag");
        std::string path = folder + "song.mid";
        // Wave filler with its first four bytes replaced by the magic the fake checks for each
        // player. The player accepts the mid file name and extension as given.
        std::vector<uint8_t> data = Wave(100);
        memcpy(data.data(), c.Magic, 4);
        REQUIRE(WriteBytes(path, data));
        Player player(c.Dll, folder);
        REQUIRE(player.Bound);
        REQUIRE(player.Ops.SetSource(2, 100, nullptr, path.c_str(), "mid"));
        RECT start = {}, dragged = {}, released = {};
        int phase = 0;
        WhilePlaying([&] {
            HWND window = FindTop(c.Caption);
            if (!window) return false;
            switch (phase++) {
                case 0:
                    GetWindowRect(window, &start);
                    // Button down at (10,10) and a move to (60,40) with the button held should
                    // move the window 50 right and 30 down.
                    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
                    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
                    GetWindowRect(window, &dragged);
                    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(60, 40));
                    // A move with no button held after the release must leave the window where it
                    // was.
                    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(90, 90));
                    GetWindowRect(window, &released);
                    // Returning false lets the next tick, 20 ms later, send the double click.
                    return false;
                default:
                    // Posted rather than sent, so the player's own loop handles the double click
                    // after this callback returns.
                    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
                    return true;
            }
        });
        CHECK(player.Show());
        CHECK_EQ(dragged.left - start.left, 50);
        CHECK_EQ(dragged.top - start.top, 30);
        CHECK_EQ(dragged.right - dragged.left, start.right - start.left);
        // Released equals dragged: the last move, made without the button, did not shift the
        // window.
        CHECK(memcmp(&released, &dragged, sizeof released) == 0);
        CHECK(FindTop(c.Caption) == nullptr);
    }
}

// Undecodable data fails with the library shut down again; a later Show plays.
// An old or failing library is refused by both players.
TEST(LibraryFailures) {
    std::string folder = ScratchFolder("viewlibs-failures");
    Player sound("TEZV_VazAdedi", folder);
    REQUIRE(sound.Bound);
    uint8_t junk[64] = {'J', 'U', 'N', 'K'};
    REQUIRE(sound.Ops.SetSource(1, sizeof junk, junk, "x.wav", "wav"));
    FakeFmodState before = *Fake();
    // JUNK fails the fake's RIFF check after Init, and the failure must close the library again.
    CHECK(!sound.Show());
    CHECK_EQ(sound.Message(), std::string("FSOUND_Stream_OpenFile Error"));
    CHECK_EQ(Fake()->Inits - before.Inits, 1);
    CHECK_EQ(Fake()->Closes - before.Closes, 1);
    std::vector<uint8_t> wave = Wave(200);
    REQUIRE(sound.Ops.SetSource(1, 200, wave.data(), "x.wav", "wav"));
    // A short play so that this Show returns quickly.
    Fake()->PlayMilliseconds = 100;
    CHECK(sound.Show());

    std::string path = folder + "bad.mod";
    REQUIRE(WriteBytes(path, Bytes("not a module at all")));
    Player music("TEZV_VerEdiva", folder);
    REQUIRE(music.Bound);
    // The music player accepts the file here; its content fails the fake's magic check only later,
    // in Show.
    REQUIRE(music.Ops.SetSource(2, 19, nullptr, path.c_str(), "mod"));
    before = *Fake();
    CHECK(!music.Show());
    CHECK_EQ(music.Message(), std::string("FMUSIC_LoadSong Error"));
    CHECK_EQ(Fake()->Closes - before.Closes, 1);

    // Both players must refuse version 3.3. With 3.4 they get as far as Init, which then fails
    // through InitFails.
    for (Player* player : {&sound, &music}) {
        REQUIRE(player->Ops.SetSource(2, 200, nullptr, path.c_str(), "wav"));
        Fake()->Version = 3.3f;
        CHECK(!player->Show());
        CHECK_EQ(player->Message(), std::string("Недопустимая версия Fmod"));
        Fake()->Version = 3.4f;
        Fake()->InitFails = true;
        CHECK(!player->Show());
        CHECK_EQ(player->Message(), std::string("FSOUND_Init Error"));
        // Reset so the following code starts with a working library.
        Fake()->InitFails = false;
    }
}

// Every Show loads a new song and lets it and the library go again, so views in a
// row keep playing.
TEST(MusicPlaysAgainAndAgain) {
    std::string folder = ScratchFolder("viewlibs-music");
    std::string path = folder + "tune.xm";
    std::vector<uint8_t> module = Bytes("Extended Module: tune");
    REQUIRE(WriteBytes(path, module));
    Player music("TEZV_VerEdiva", folder);
    REQUIRE(music.Bound);
    REQUIRE(music.Ops.SetSource(2, 21, nullptr, path.c_str(), "xm"));
    FakeFmodState before = *Fake();
    // Three Shows on one binding. Each must load, play, stop and free its own song, and init and
    // close the library once.
    for (int i = 0; i < 3; ++i) {
        std::string shown;
        WhilePlaying([&] {
            HWND window = FindTop(L"Ver Ediva Player");
            if (!window) return false;
            shown = Text(window, 1002);
            SendMessageW(GetDlgItem(window, 1001), BM_CLICK, 0, 0);
            return true;
        });
        CHECK(music.Show());
        CHECK_EQ(shown, path);
    }
    const FakeFmodState& after = *Fake();
    // Three of each below means no song or library session was kept over from one Show to the
    // next.
    CHECK_EQ(after.SongsLoaded - before.SongsLoaded, 3);
    CHECK_EQ(after.SongsPlayed - before.SongsPlayed, 3);
    CHECK_EQ(after.SongsStopped - before.SongsStopped, 3);
    CHECK_EQ(after.SongsFreed - before.SongsFreed, 3);
    CHECK_EQ(after.Inits - before.Inits, 3);
    CHECK_EQ(after.Closes - before.Closes, 3);
    CHECK_EQ(std::string(after.LastSong), path);
}

// The options dialog: "Сохранить" keeps the choice in memory until unbinding
// writes the 16-byte file; "Закрыть" changes nothing.
TEST(OptionsAndSettingsFile) {
    std::string folder = ScratchFolder("viewlibs-options");
    std::string file = folder + "TEZV_VazAdedi.cfg";
    struct Seen {
        bool Quality, Speed, Surround;
    };
    // Schedules the dialog step, then opens the options dialog. The step records the three check
    // boxes, clicks the choice button (1003 quality or 1004 speed, per the Seen fields), sets
    // surround (1005) to the wanted state and presses OK or Cancel.
    auto dialog = [&](Player& sound, Seen* seen, int choose, bool surround, int button) {
        // Captures by value because Step keeps the callback after this call returns; seen is a
        // pointer, so the results still reach the caller.
        WhilePlaying([=] {
            HWND options = FindTop(L"Опции");
            if (!options) return false;
            seen->Quality = IsDlgButtonChecked(options, 1003) == BST_CHECKED;
            seen->Speed = IsDlgButtonChecked(options, 1004) == BST_CHECKED;
            seen->Surround = IsDlgButtonChecked(options, 1005) == BST_CHECKED;
            SendMessageW(GetDlgItem(options, choose), BM_CLICK, 0, 0);
            if ((IsDlgButtonChecked(options, 1005) == BST_CHECKED) != surround) {
                SendMessageW(GetDlgItem(options, 1005), BM_CLICK, 0, 0);
            }
            SendMessageW(GetDlgItem(options, button), BM_CLICK, 0, 0);
            return true;
        });
        return sound.Ops.ShowOptions(sound.Instance(), nullptr);
    };
    {
        // No file: defaults; "Закрыть" after changing everything keeps them.
        Player sound("TEZV_VazAdedi", folder);
        REQUIRE(sound.Bound);
        Seen seen = {};
        // Cancel after picking speed and clearing surround leaves the defaults: quality and
        // surround checked.
        CHECK(dialog(sound, &seen, 1004, false, IDCANCEL));
        CHECK(seen.Quality && !seen.Speed && seen.Surround);
        // No file exists before the first unbind writes one.
        CHECK(!FileExists(file));
        CHECK(sound.Unbind());
        CHECK_EQ(Bytes16(ReadBytes(file)), DefaultSettings);
    }
    {
        Player sound("TEZV_VazAdedi", folder);
        Seen seen = {};
        // OK after picking speed with surround cleared.
        CHECK(dialog(sound, &seen, 1004, false, IDOK));
        CHECK(seen.Quality && seen.Surround);
        // Not written before unbinding.
        CHECK_EQ(Bytes16(ReadBytes(file)), DefaultSettings);
        // The next Show plays with them at once.
        std::vector<uint8_t> wave = Wave(100);
        // A memory source, so the mixer line shows the saved choice.
        REQUIRE(sound.Ops.SetSource(1, 100, wave.data(), "a.wav", "wav"));
        Fake()->PlayMilliseconds = 300;
        std::string mixer;
        bool surroundEnabled = true;
        WhilePlaying([&] {
            HWND window = FindTop(L"Vaz Adedi Player");
            if (!window) return false;
            mixer = Text(window, 1003);
            surroundEnabled = IsWindowEnabled(GetDlgItem(window, 1008)) != FALSE;
            return true;
        });
        CHECK(sound.Show());
        // The saved choice changes control 1003's label and disables surround, and the library
        // receives mixer 0 and surround 0.
        CHECK_EQ(mixer, std::string("Скорость"));
        CHECK(!surroundEnabled);
        CHECK_EQ(Fake()->Mixer, 0);
        CHECK_EQ(Fake()->Surround, 0);
        CHECK(sound.Unbind());
        // The record for speed without surround is the signature followed by eight zero bytes.
        CHECK_EQ(Bytes16(ReadBytes(file)), std::string("VazAdedi\0\0\0\0\0\0\0\0", 16));
    }
    {
        Player sound("TEZV_VazAdedi", folder);
        Seen seen = {};
        // The dialog first shows the saved speed without surround; the test then picks quality
        // with surround and presses OK.
        CHECK(dialog(sound, &seen, 1003, true, IDOK));
        CHECK(!seen.Quality && seen.Speed && !seen.Surround);
    }
    // The destructor's unbind wrote the new choice, which equals the defaults.
    CHECK_EQ(Bytes16(ReadBytes(file)), DefaultSettings);
    // A whole 16-byte record is taken as it is, signature unexamined.
    std::string odd("XXXXXXXX\x04\0\0\0\0\0\0\0", 16);
    // A record of the right length with a different signature.
    REQUIRE(WriteBytes(file, std::vector<uint8_t>(odd.begin(), odd.end())));
    {
        Player sound("TEZV_VazAdedi", folder);
        Seen seen = {};
        CHECK(dialog(sound, &seen, 1003, false, IDCANCEL));
        CHECK(seen.Quality && !seen.Surround);
    }
    // After Cancel and the unbind, the file still holds the odd record byte for byte.
    CHECK_EQ(Bytes16(ReadBytes(file)), odd);
    // Any other length gives the defaults, written back whole.
    const size_t lengths[] = {0, 15, 17, 100};
    for (size_t length : lengths) {
        // 0x55 filler of lengths 0, 15, 17 and 100, none of them exactly 16.
        REQUIRE(WriteBytes(file, std::vector<uint8_t>(length, 0x55)));
        {
            Player sound("TEZV_VazAdedi", folder);
            Seen seen = {};
            CHECK(dialog(sound, &seen, 1003, true, IDCANCEL));
            CHECK(seen.Quality && seen.Surround);
        }
        CHECK_EQ(Bytes16(ReadBytes(file)), DefaultSettings);
    }
}

// A plug-in folder too long for the settings path: defaults in memory, no file.
TEST(SettingsPathTooLong) {
    std::string folder = ScratchFolder("viewlibs-longpath");
    // Pads the folder to 250 characters plus a backslash. Appending the 17-character
    // TEZV_VazAdedi.cfg then gives 268, past the player's 260 bytes.
    std::string longFolder = folder + std::string(250 - folder.size(), 'd') + "\\";
    Player sound("TEZV_VazAdedi", longFolder);
    REQUIRE(sound.Bound);
    std::vector<uint8_t> wave = Wave(100);
    REQUIRE(sound.Ops.SetSource(1, 100, wave.data(), "a.wav", "wav"));
    Fake()->PlayMilliseconds = 50;
    CHECK(sound.Show());
    // The defaults reach the library: mixer 4 and surround 1, as in the memory-mode test.
    CHECK_EQ(Fake()->Mixer, 4);
    CHECK_EQ(Fake()->Surround, 1);
    // Unbinding still succeeds when there is no settings path to write.
    CHECK(sound.Unbind());
}
