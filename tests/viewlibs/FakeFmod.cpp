// A stand-in for fmod.dll in the player tests: same exports, no sound. A stream
// opens when its data begins with "RIFF" and "plays" for PlayMilliseconds; a song
// loads when its file begins with "MThd" or "Extended Module". Everything asked is
// kept in one state record.
#include <windows.h>

#include <string.h>

#include <string>

#include "sound/api/fmod.h"
#include "tests/viewlibs/FakeFmod.h"

namespace {

// These starting answers (version 3.75, Init succeeding, streams playing 60000 ms) are the ones
// the Player constructor in the tests restores. Mixer, Surround, Volume and Channel start at -1,
// so channel calls fail before any stream plays.
FakeFmodState State = {3.75f, false, 60000, 0,  0,       0, 0, 0, 0, 0, {},
                       -1,    -1,    -1,    -1, nullptr, 0, 0, 0, 0, {}};
// True between a successful FSOUND_Init and FSOUND_Close. A second Init while it is set fails, and
// both stream opens and song loads require it.
bool Started = false;
// Only the addresses of these two ints are used, as the single stream handle and the single song
// handle the fake gives out.
int StreamToken = 0;
int SongToken = 0;
DWORD PlayStart = 0;
bool StreamStopped = false;

// The first bytes of a Windows-1251 path.
std::string Head(const char* path, size_t count) {
    // Two passes: the first asks for the wide length including the terminator, and the second
    // converts into a string of that size.
    int length = MultiByteToWideChar(1251, 0, path, -1, nullptr, 0);
    if (length <= 0) return std::string();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(1251, 0, path, -1, &wide[0], length);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string head(count, '\0');
    DWORD done = 0;
    if (!ReadFile(file, &head[0], static_cast<DWORD>(count), &done, nullptr)) done = 0;
    CloseHandle(file);
    // A short or failed read gives fewer than count bytes, so a comparison with a magic string
    // then fails.
    head.resize(done);
    return head;
}

void KeepName(char* out, const char* text, size_t length) {
    // Copies at most 259 bytes so that the terminator fits in the 260-byte name fields of the
    // state.
    size_t n = length < 259 ? length : 259;
    memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

extern "C" {

__declspec(dllexport) FakeFmodState* FakeFmodGetState() {
    return &State;
}

float F_API FSOUND_GetVersion(void) {
    return State.Version;
}
signed char F_API FSOUND_SetOutput(int) {
    return 1;
}
signed char F_API FSOUND_Init(int mixrate, int channels, unsigned int flags) {
    // Any other rate, channel count or flags make Init fail, just as InitFails does.
    if (State.InitFails || Started || mixrate != 44100 || channels != 32 || flags != 0) return 0;
    Started = true;
    ++State.Inits;
    return 1;
}
void F_API FSOUND_Close(void) {
    // Closes counts only a close that follows a successful Init.
    if (Started) ++State.Closes;
    Started = false;
}
int F_API FSOUND_GetError(void) {
    return 0;
}
signed char F_API FSOUND_SetMixer(int mixer) {
    State.Mixer = mixer;
    return 1;
}
signed char F_API FSOUND_SetHWND(void* hwnd) {
    State.Window = hwnd;
    return 1;
}
int F_API FSOUND_GetDriver(void) {
    return 0;
}
const char* F_API FSOUND_GetDriverName(int id) {
    return id == 0 ? "Fake Wave Out" : nullptr;
}
signed char F_API FSOUND_SetSurround(int channel, signed char surround) {
    // Succeeds only for the channel Stream_Play returned, and only until Stream_Close resets it to
    // -1.
    if (channel != State.Channel) return 0;
    State.Surround = surround;
    return 1;
}
signed char F_API FSOUND_SetVolumeAbsolute(int channel, int volume) {
    if (channel != State.Channel) return 0;
    State.Volume = volume;
    return 1;
}
signed char F_API FSOUND_IsPlaying(int channel) {
    // Playing until stopped or until PlayMilliseconds have passed; unsigned subtraction keeps the
    // elapsed time right across a GetTickCount wraparound.
    return channel == State.Channel && !StreamStopped &&
           GetTickCount() - PlayStart < State.PlayMilliseconds;
}
FSOUND_STREAM* F_API FSOUND_Stream_OpenFile(const char* name, unsigned int mode, int length) {
    State.LastMode = mode;
    State.LastLength = length;
    if (!Started || !name) return nullptr;
    std::string head;
    if (mode & FSOUND_LOADMEMORY) {
        // In memory mode, name points at the data. Up to four of its bytes form the head, a
        // negative length counts as zero, and LastName keeps up to 259 bytes of data, not a path.
        head.assign(name, length < 4 ? (length < 0 ? 0 : length) : 4);
        KeepName(State.LastName, name, length < 0 ? 0 : static_cast<size_t>(length));
    } else {
        head = Head(name, 4);
        KeepName(State.LastName, name, strlen(name));
    }
    // Only data starting with RIFF gets the stream token. LastMode and LastLength are recorded
    // even when the open fails.
    if (head != "RIFF") return nullptr;
    ++State.StreamsOpened;
    return reinterpret_cast<FSOUND_STREAM*>(&StreamToken);
}
int F_API FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    // Only FSOUND_FREE together with the token from Stream_OpenFile plays, and the channel
    // returned is always 3.
    if (channel != FSOUND_FREE || stream != reinterpret_cast<FSOUND_STREAM*>(&StreamToken)) {
        return -1;
    }
    StreamStopped = false;
    PlayStart = GetTickCount();
    State.Channel = 3;
    return State.Channel;
}
signed char F_API FSOUND_Stream_Stop(FSOUND_STREAM*) {
    StreamStopped = true;
    ++State.StreamsStopped;
    return 1;
}
signed char F_API FSOUND_Stream_Close(FSOUND_STREAM*) {
    ++State.StreamsClosed;
    // Resetting Channel makes later volume, surround and IsPlaying calls on the old channel fail.
    State.Channel = -1;
    return 1;
}

FMUSIC_MODULE* F_API FMUSIC_LoadSong(const char* name) {
    if (!Started || !name) return nullptr;
    KeepName(State.LastSong, name, strlen(name));
    std::string head = Head(name, 15);
    // Accepts MThd as the first four bytes, or a file whose first 15 bytes are exactly "Extended
    // Module".
    if (head.compare(0, 4, "MThd") != 0 && head != "Extended Module") return nullptr;
    ++State.SongsLoaded;
    return reinterpret_cast<FMUSIC_MODULE*>(&SongToken);
}
signed char F_API FMUSIC_PlaySong(FMUSIC_MODULE*) {
    ++State.SongsPlayed;
    return 1;
}
signed char F_API FMUSIC_StopSong(FMUSIC_MODULE*) {
    ++State.SongsStopped;
    return 1;
}
signed char F_API FMUSIC_FreeSong(FMUSIC_MODULE*) {
    ++State.SongsFreed;
    return 1;
}
signed char F_API FMUSIC_IsPlaying(FMUSIC_MODULE*) {
    // Songs never end by themselves in this fake.
    return 1;
}

}  // extern "C"
