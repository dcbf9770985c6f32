// TEZV_VerEdiva: plays tracker modules, MIDI files and music segments as songs
// of the sound library, from a temporary file, until the user stops it.
#include <new>

#include "viewlibs/frame/PlayerWindow.h"
#include "viewlibs/frame/SoundStart.h"
#include "viewlibs/frame/ViewPlugin.h"

namespace {

const char* const MsgLoadSongError = "FMUSIC_LoadSong Error";
const char* const MsgNoWindow = "Невозможно создать окно.";

class CMusicPlayer : public CViewPlugin {
public:
    ViewInfo* GetInfo(ViewInfo* info) override {
        info->Name = "Ver Ediva";
        info->GroupCount = 1;
        info->Group = "Many";
        info->ExtensionCount = 7;
        info->Extensions = "mod\0s3m\0xm\0it\0mid\0rmi\0sgt";
        info->SourceMethod = MethodFile;
        return info;
    }

    bool SetSource(int32_t mode, uint32_t, void*, const char* path,
                   const char* extension) override {
        if (mode != SourceFile) return Fail(MsgUnsupportedMethod);
        return StoreFileSource(mode, path, extension);
    }

    bool Show(HINSTANCE instance, HWND owner) override {
        if (!StartSoundLibrary(&Message)) return false;
        Song = FMUSIC_LoadSong(Path);
        if (!Song) {
            FSOUND_Close();
            return Fail(MsgLoadSongError);
        }
        FMUSIC_PlaySong(Song);
        Player = OpenPlayerWindow(instance, owner, Path, &Playing);
        bool shown = Player != nullptr;
        // The song plays until the user stops it, also after a song that does not
        // repeat has ended.
        if (shown) RunPlayerLoop(&Playing, nullptr, nullptr);
        FMUSIC_StopSong(Song);
        ClosePlayerWindow(Player);
        Player = nullptr;
        Playing = 0;
        // Each Show loads a new song and starts the library anew: both are let go
        // here, so any number of views in a row play.
        FMUSIC_FreeSong(Song);
        Song = nullptr;
        FSOUND_Close();
        return shown || Fail(MsgNoWindow);
    }

    const char* GetAboutText() override {
        return "\nVer Ediva: музыка модулей, MIDI и сегментов. Автор: команда Tezarium.";
    }

private:
    FMUSIC_MODULE* Song = nullptr;
};

}  // namespace

CViewPlugin* CreateViewPlugin() {
    return new (std::nothrow) CMusicPlayer();
}

void EndViewPlugin() {}
