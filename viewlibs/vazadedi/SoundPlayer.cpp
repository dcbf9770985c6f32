// TEZV_VazAdedi: plays sound files (WAV, MPEG audio, Ogg Vorbis, Windows Media
// audio) as streams of the sound library, from memory or from a temporary file,
// once, in the player window; keeps the mixer kind and surround in a 16-byte file.
#include <stdlib.h>
#include <string.h>

#include <new>

#include "viewlibs/frame/PlayerWindow.h"
#include "viewlibs/frame/SoundStart.h"
#include "viewlibs/frame/ViewPlugin.h"

namespace {

const char* const MsgOpenError = "FSOUND_Stream_OpenFile Error";
const char* const MsgNoMemory = "Недостаточно памяти.";
const char* const MsgNoWindow = "Невозможно создать окно.";
const char* const ConfigName = "TEZV_VazAdedi.cfg";

// Play opens the file with these flags. It passes the memory variant together with Memory as the
// name argument and Length as the third argument, so the sound library reads the copied bytes
// instead of a path.
const unsigned int StreamFromFile =
    FSOUND_LOOP_OFF | FSOUND_16BITS | FSOUND_STEREO | FSOUND_MPEGACCURATE;  // 0x20051
const unsigned int StreamFromMemory = StreamFromFile | FSOUND_LOADMEMORY;   // 0x28051

// The settings, and byte for byte the settings file.
struct SoundConfig {
    // ReadConfig checks only the file's size, so the signature is written out but never compared
    // on reading.
    char Signature[8];
    // Both the options dialog and Play test only for equality with
    // FSOUND_MIXER_QUALITY_AUTODETECT, so any other stored value shows and counts as the speed
    // choice.
    int32_t Mixer;
    int32_t Surround;
};
static_assert(sizeof(SoundConfig) == 16, "the settings file is 16 bytes");

const SoundConfig DefaultConfig = {
    {'V', 'a', 'z', 'A', 'd', 'e', 'd', 'i'}, FSOUND_MIXER_QUALITY_AUTODETECT, 1};
// Shared by ReadConfig, OptionsProcedure, Play and WriteConfig; it holds the defaults until Start
// reads the file.
SoundConfig Config = {};
// Empty when the plug-in folder left no room for the file name: then the
// settings live in memory only.
char ConfigPath[ViewPathSize] = {};

// Options dialog (template 102).
const int OptionsTemplate = 102;
const int OptionQuality = 1003;
const int OptionSpeed = 1004;
const int OptionSurround = 1005;
// Player window statics beside the common two.
const int PlayerMixer = 1003;
const int PlayerDriver = 1004;
const int PlayerSurround = 1008;

// Appends the name straight onto folder, so folder must already end with its separator.
void ReadConfig(const char* folder) {
    // Reset first, so that every early return leaves the defaults and, when the path does not fit,
    // an empty path.
    ConfigPath[0] = '\0';
    Config = DefaultConfig;
    size_t folderLength = strlen(folder);
    size_t nameLength = strlen(ConfigName);
    // The name has 17 characters, so the path fits only when folderLength is at most sizeof
    // ConfigPath minus 18, which leaves room for the terminating zero.
    if (folderLength + nameLength >= sizeof ConfigPath) return;
    memcpy(ConfigPath, folder, folderLength);
    memcpy(ConfigPath + folderLength, ConfigName, nameLength + 1);
    HANDLE file = CreateFileW(WideText(ConfigPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // Only a whole record is taken; anything else keeps the defaults and is
    // rewritten at unload.
    LARGE_INTEGER size;
    SoundConfig read;
    DWORD done = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart == sizeof read &&
        ReadFile(file, &read, sizeof read, &done, nullptr) && done == sizeof read) {
        Config = read;
    }
    CloseHandle(file);
}

void WriteConfig() {
    if (ConfigPath[0] == '\0') return;
    HANDLE file = CreateFileW(WideText(ConfigPath).c_str(), GENERIC_WRITE, FILE_SHARE_WRITE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    WriteFile(file, &Config, sizeof Config, &done, nullptr);
    CloseHandle(file);
}

// Only OK changes Config, and Cancel leaves it as it was. New choices take effect at the next Play
// and reach the file only at EndViewPlugin.
INT_PTR CALLBACK OptionsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // The two mixer choices form one radio group, 1003 to 1004, with exactly one of them
            // checked.
            CheckRadioButton(
                dialog, OptionQuality, OptionSpeed,
                Config.Mixer == FSOUND_MIXER_QUALITY_AUTODETECT ? OptionQuality : OptionSpeed);
            CheckDlgButton(dialog, OptionSurround, Config.Surround ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                Config.Mixer = IsDlgButtonChecked(dialog, OptionQuality) == BST_CHECKED
                                   ? FSOUND_MIXER_QUALITY_AUTODETECT
                                   : FSOUND_MIXER_AUTODETECT;
                Config.Surround = IsDlgButtonChecked(dialog, OptionSurround) == BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

class CSoundPlayer : public CViewPlugin {
public:
    ~CSoundPlayer() override { FreeCopy(); }

    void Start(const char* pluginFolder) override { ReadConfig(pluginFolder); }

    ViewInfo* GetInfo(ViewInfo* info) override {
        info->Name = "Vaz Adedi";
        info->GroupCount = 1;
        info->Group = "Many";
        info->ExtensionCount = 6;
        info->Extensions = "wav\0mp2\0mp3\0ogg\0wma\0asf";
        info->SourceMethod = MethodBySize;
        return info;
    }

    bool SetSource(int32_t mode, uint32_t length, void* memory, const char* path,
                   const char* extension) override {
        FreeCopy();
        Mode = mode;
        Length = length;
        // Any mode other than memory is handed to StoreFileSource. Memory mode keeps its own copy,
        // which is freed after Show, on the next SetSource or in the destructor.
        if (mode != SourceMemory) return StoreFileSource(mode, path, extension);
        if (!memory && length != 0) return Fail(MsgNoMemory);
        // A zero length still allocates one byte, so a null result here means only that the
        // allocation failed.
        Memory = static_cast<uint8_t*>(malloc(length ? length : 1));
        if (!Memory) return Fail(MsgNoMemory);
        if (length) memcpy(Memory, memory, length);
        return true;
    }

    bool Show(HINSTANCE instance, HWND owner) override {
        // The copy is freed whether or not the sound played, so each Show needs its own SetSource.
        bool shown = Play(instance, owner);
        FreeCopy();
        return shown;
    }

    const char* GetAboutText() override {
        return "Vaz Adedi: звуковые потоки WAV, MP3, Ogg, WMA. Автор: команда Tezarium.";
    }

    bool ShowOptions(HINSTANCE instance, HWND owner) override {
        DialogBoxParamW(instance, MAKEINTRESOURCEW(OptionsTemplate), owner, OptionsProcedure, 0);
        return true;
    }

private:
    // RunPlayerLoop polls this with the object as context. Channel must already hold the playing
    // channel.
    static bool StillPlaying(void* context) {
        return FSOUND_IsPlaying(static_cast<CSoundPlayer*>(context)->Channel) != 0;
    }

    bool Play(HINSTANCE instance, HWND owner) {
        // Every failure after the library has started calls FSOUND_Close before returning, so each
        // Play starts the library anew.
        if (!StartSoundLibrary(&Message)) return false;
        const char* text;
        if (Mode == SourceMemory) {
            Stream = FSOUND_Stream_OpenFile(reinterpret_cast<const char*>(Memory), StreamFromMemory,
                                            static_cast<int>(Length));
            text = "Memory Mode";
        } else {
            Stream = FSOUND_Stream_OpenFile(Path, StreamFromFile, 0);
            text = Path;
        }
        if (!Stream) {
            FSOUND_Close();
            return Fail(MsgOpenError);
        }
        // The mixer and the driver name are taken only after the stream has opened and before it
        // starts.
        FSOUND_SetMixer(Config.Mixer);
        const char* driver = FSOUND_GetDriverName(FSOUND_GetDriver());
        // FSOUND_FREE lets the library choose a channel. The result is kept for StillPlaying and
        // for the surround and volume calls.
        Channel = FSOUND_Stream_Play(FSOUND_FREE, Stream);
        FSOUND_SetSurround(Channel, Config.Surround ? 1 : 0);
        FSOUND_SetVolumeAbsolute(Channel, 255);

        Player = OpenPlayerWindow(instance, owner, text, &Playing);
        bool shown = Player != nullptr;
        if (shown) {
            SetDialogText(
                Player, PlayerMixer,
                Config.Mixer == FSOUND_MIXER_QUALITY_AUTODETECT ? "Качество" : "Скорость");
            SetDialogText(Player, PlayerDriver, driver ? driver : "");
            if (Config.Surround) EnableWindow(GetDlgItem(Player, PlayerSurround), TRUE);
            FSOUND_SetHWND(Player);
            // Ends by itself at the end of the sound, or on "Stop".
            if (RunPlayerLoop(&Playing, StillPlaying, this)) FSOUND_Stream_Stop(Stream);
        }
        // This clean-up runs whether or not the window opened. The stream is closed before the
        // library shuts down, and then the window and the Playing flag are reset for the next
        // view.
        FSOUND_Stream_Close(Stream);
        Stream = nullptr;
        FSOUND_Close();
        ClosePlayerWindow(Player);
        Player = nullptr;
        Playing = 0;
        // Fail is called only when no window was made, and its result becomes the return value.
        return shown || Fail(MsgNoWindow);
    }

    void FreeCopy() {
        free(Memory);
        Memory = nullptr;
    }

    uint8_t* Memory = nullptr;
    uint32_t Length = 0;
    FSOUND_STREAM* Stream = nullptr;
    int Channel = -1;
};

}  // namespace

// With std::nothrow a failed allocation returns null instead of throwing.
CViewPlugin* CreateViewPlugin() {
    return new (std::nothrow) CSoundPlayer();
}

// Written whether an object exists or not, as the settings outlive it.
void EndViewPlugin() {
    WriteConfig();
}
