// The exported calls: argument and handle checks, the error code, and the state
// between FSOUND_Init and FSOUND_Close. The mixing and the sound card are below.
#include <stdint.h>
#include <string.h>

#include <atomic>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sound/api/Testing.h"
#include "sound/api/fmod.h"
#include "sound/core/Mixer.h"
#include "sound/core/Threads.h"
#include "sound/decode/Decode.h"
#include "sound/output/Output.h"

namespace sound {

namespace {

// A stream or song keeps what it was opened from, so it can start again from the
// beginning when played a second time.
struct Sound {
    bool fromMemory = false;
    std::string path;
    std::vector<uint8_t> memory;
    std::shared_ptr<Source> source;
    bool started = false;  // source has been played and has moved on
    int channel = -1;      // where it was last started
};

// A source over a copy of the caller's block, which the caller may free at once.
class MemorySource : public Source {
public:
    MemorySource(std::shared_ptr<std::vector<uint8_t>> data_, std::unique_ptr<Source> inner_)
        : data(std::move(data_)), inner(std::move(inner_)) {}
    int Rate() const override { return inner->Rate(); }
    size_t Read(float* out, size_t frames) override { return inner->Read(out, frames); }

private:
    std::shared_ptr<std::vector<uint8_t>> data;  // outlives inner (declared first)
    std::unique_ptr<Source> inner;
};

struct State {
    Lock lock;  // one call at a time
    std::atomic<int> error{FMOD_ERR_NONE};
    int outputType = FSOUND_OUTPUT_WINMM;
    int mixerKind = FSOUND_MIXER_QUALITY_AUTODETECT;
    OutputFactory factory = nullptr;
    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<Output> output;
    // Handles are numbers never used twice, so a stale or made-up handle is never
    // taken for a live one.
    uintptr_t nextHandle = 0x1000;
    std::map<uintptr_t, std::unique_ptr<Sound>> streams, songs;
    std::string driverName;
};

// Never destroyed: the mixing thread may outlive static destructors at exit.
State& S() {
    static State* state = new State;
    return *state;
}

template <typename T>
T Fail(int error, T result) {
    S().error.store(error);
    return result;
}

int ErrorOf(OpenError error) {
    switch (error) {
        case OpenError::FileNotFound:
            return FMOD_ERR_FILE_NOTFOUND;
        case OpenError::Memory:
            return FMOD_ERR_MEMORY;
        default:
            return FMOD_ERR_FILE_FORMAT;
    }
}

std::shared_ptr<Source> OpenSound(const Sound& sound, bool song, int* error) {
    OpenError why = OpenError::None;
    std::unique_ptr<Source> source;
    if (song) {
        source = OpenSong(sound.path.c_str(), &why);
    } else if (sound.fromMemory) {
        // The decoder reads a shared copy, so a second start needs no second copy.
        auto data = std::make_shared<std::vector<uint8_t>>(sound.memory);
        std::unique_ptr<Source> inner = OpenStreamMemory(data->data(), data->size(), &why);
        if (inner) source.reset(new MemorySource(data, std::move(inner)));
    } else {
        source = OpenStreamFile(sound.path.c_str(), &why);
    }
    if (!source) {
        *error = ErrorOf(why);
        return nullptr;
    }
    return std::shared_ptr<Source>(source.release());
}

Sound* Find(std::map<uintptr_t, std::unique_ptr<Sound>>& table, const void* handle) {
    auto found = table.find(reinterpret_cast<uintptr_t>(handle));
    return found == table.end() ? nullptr : found->second.get();
}

// The sound behind a handle while the library runs; null, with the error set,
// before FSOUND_Init or for a handle the table does not hold.
Sound* Live(std::map<uintptr_t, std::unique_ptr<Sound>>& table, const void* handle) {
    if (!S().mixer) return Fail<Sound*>(FMOD_ERR_UNINITIALIZED, nullptr);
    Sound* sound = Find(table, handle);
    return sound ? sound : Fail<Sound*>(FMOD_ERR_INVALID_PARAM, nullptr);
}

// Whether the sound still owns the channel it was started on.
bool OnChannel(const Sound& sound) {
    return sound.channel >= 0 && S().mixer->SourceOf(sound.channel) == sound.source;
}

void StopSound(Sound& sound) {
    if (OnChannel(sound)) S().mixer->Stop(sound.channel);
    sound.channel = -1;
}

int StartSound(Sound& sound, bool song, int channel) {
    StopSound(sound);
    if (sound.started) {
        int error = FMOD_ERR_NONE;
        std::shared_ptr<Source> fresh = OpenSound(sound, song, &error);
        if (!fresh) return Fail(error, -1);
        sound.source = fresh;
        sound.started = false;
    }
    int played = S().mixer->Play(channel, sound.source);
    if (played < 0) return Fail(FMOD_ERR_PLAY, -1);
    sound.started = true;
    sound.channel = played;
    return played;
}

void* Register(std::map<uintptr_t, std::unique_ptr<Sound>>& table, std::unique_ptr<Sound> sound) {
    uintptr_t handle = S().nextHandle;
    S().nextHandle += 16;
    table[handle] = std::move(sound);
    return reinterpret_cast<void*>(handle);
}

void* Load(const char* name, unsigned int mode, int length, bool song) {
    State& s = S();
    if (!s.mixer) return Fail<void*>(FMOD_ERR_UNINITIALIZED, nullptr);
    if (!name) return Fail<void*>(FMOD_ERR_INVALID_PARAM, nullptr);
    std::unique_ptr<Sound> sound(new Sound);
    sound->fromMemory = !song && (mode & FSOUND_LOADMEMORY);
    try {
        if (sound->fromMemory) {
            if (length <= 0) return Fail<void*>(FMOD_ERR_INVALID_PARAM, nullptr);
            sound->memory.assign(name, name + length);
        } else {
            sound->path = name;
        }
    } catch (const std::bad_alloc&) {
        return Fail<void*>(FMOD_ERR_MEMORY, nullptr);
    }
    int error = FMOD_ERR_NONE;
    sound->source = OpenSound(*sound, song, &error);
    if (!sound->source) return Fail<void*>(error, nullptr);
    return Register(song ? s.songs : s.streams, std::move(sound));
}

#if defined(_WIN32)
// A running mixing thread must never find its code unloaded, whatever the
// caller forgets to close: the library stays loaded once it has played.
void Pin() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&S), &self);
}
#else
void Pin() {}
#endif

}  // namespace

void SetOutputFactory(OutputFactory factory) {
    Guard hold(S().lock);
    S().factory = factory;
}

}  // namespace sound

using namespace sound;

extern "C" {

F_EXPORT float F_API FSOUND_GetVersion(void) {
    return FMOD_VERSION;
}

F_EXPORT signed char F_API FSOUND_SetOutput(int outputtype) {
    State& s = S();
    Guard hold(s.lock);
    if (s.mixer) return Fail(FMOD_ERR_BUSY, 0);
    if (outputtype == -1) outputtype = FSOUND_OUTPUT_WINMM;  // the system's choice
    if (outputtype != FSOUND_OUTPUT_NOSOUND && outputtype != FSOUND_OUTPUT_WINMM)
        return Fail(FMOD_ERR_INVALID_PARAM, 0);
    s.outputType = outputtype;
    return 1;
}

F_EXPORT signed char F_API FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int) {
    State& s = S();
    Guard hold(s.lock);
    if (s.mixer) return Fail(FMOD_ERR_BUSY, 0);
    if (mixrate < 8000 || mixrate > 192000 || maxsoftwarechannels < 1 || maxsoftwarechannels > 256)
        return Fail(FMOD_ERR_INVALID_PARAM, 0);
    std::unique_ptr<Mixer> mixer(new Mixer(mixrate, maxsoftwarechannels));
    mixer->SetInterpolate(s.mixerKind >= FSOUND_MIXER_QUALITY_AUTODETECT);
    std::unique_ptr<Output> output;
    if (s.factory)
        output = s.factory(*mixer);
    else if (s.outputType == FSOUND_OUTPUT_NOSOUND)
        output = OpenNoSound(*mixer);
    else
        output = OpenWaveOut(*mixer);
    if (!output) return Fail(FMOD_ERR_INIT, 0);
    Pin();
    s.driverName = output->Name();
    s.mixer = std::move(mixer);
    s.output = std::move(output);
    return 1;
}

F_EXPORT void F_API FSOUND_Close(void) {
    State& s = S();
    Guard hold(s.lock);
    if (!s.mixer) {
        s.error.store(FMOD_ERR_UNINITIALIZED);
        return;
    }
    // The output goes first: once its thread has stopped, nothing reads a source.
    s.output.reset();
    s.streams.clear();
    s.songs.clear();
    s.mixer.reset();
}

F_EXPORT int F_API FSOUND_GetError(void) {
    return S().error.load();
}

F_EXPORT signed char F_API FSOUND_SetMixer(int mixer) {
    State& s = S();
    Guard hold(s.lock);
    if (mixer < 0 || mixer > 7) return Fail(FMOD_ERR_INVALID_PARAM, 0);
    s.mixerKind = mixer;
    if (s.mixer) s.mixer->SetInterpolate(mixer >= FSOUND_MIXER_QUALITY_AUTODETECT);
    return 1;
}

F_EXPORT signed char F_API FSOUND_SetHWND(void*) {
    // Mixing does not depend on a window.
    return 1;
}

F_EXPORT int F_API FSOUND_GetDriver(void) {
    return 0;
}

F_EXPORT const char* F_API FSOUND_GetDriverName(int id) {
    State& s = S();
    Guard hold(s.lock);
    if (s.mixer) {
        // Only the device in use has a number while the library runs.
        if (id != 0) return Fail<const char*>(FMOD_ERR_INVALID_PARAM, nullptr);
        return s.driverName.c_str();
    }
    std::vector<std::string> names;
    if (s.outputType == FSOUND_OUTPUT_NOSOUND)
        names.push_back("NoSound");
    else
        names = WaveOutDevices();
    if (id < 0 || static_cast<size_t>(id) >= names.size())
        return Fail<const char*>(FMOD_ERR_INVALID_PARAM, nullptr);
    s.driverName = names[static_cast<size_t>(id)];
    return s.driverName.c_str();
}

F_EXPORT signed char F_API FSOUND_SetSurround(int channel, signed char surround) {
    State& s = S();
    Guard hold(s.lock);
    if (!s.mixer) return Fail(FMOD_ERR_UNINITIALIZED, 0);
    if (!s.mixer->SetSurround(channel, surround != 0)) return Fail(FMOD_ERR_INVALID_PARAM, 0);
    return 1;
}

F_EXPORT signed char F_API FSOUND_SetVolumeAbsolute(int channel, int volume) {
    State& s = S();
    Guard hold(s.lock);
    if (!s.mixer) return Fail(FMOD_ERR_UNINITIALIZED, 0);
    if (!s.mixer->SetVolume(channel, volume)) return Fail(FMOD_ERR_INVALID_PARAM, 0);
    return 1;
}

F_EXPORT signed char F_API FSOUND_IsPlaying(int channel) {
    State& s = S();
    Guard hold(s.lock);
    if (!s.mixer) return Fail(FMOD_ERR_UNINITIALIZED, 0);
    if (channel < 0 || channel >= s.mixer->Channels()) return Fail(FMOD_ERR_INVALID_PARAM, 0);
    return s.mixer->IsPlaying(channel) ? 1 : 0;
}

F_EXPORT FSOUND_STREAM* F_API FSOUND_Stream_OpenFile(const char* name, unsigned int mode,
                                                     int length) {
    Guard hold(S().lock);
    return static_cast<FSOUND_STREAM*>(Load(name, mode, length, false));
}

F_EXPORT int F_API FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    State& s = S();
    Guard hold(s.lock);
    Sound* sound = Live(s.streams, stream);
    if (!sound) return -1;
    if (channel < FSOUND_FREE || channel >= s.mixer->Channels())
        return Fail(FMOD_ERR_INVALID_PARAM, -1);
    return StartSound(*sound, false, channel);
}

F_EXPORT signed char F_API FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
    State& s = S();
    Guard hold(s.lock);
    Sound* sound = Live(s.streams, stream);
    if (!sound) return 0;
    StopSound(*sound);
    return 1;
}

F_EXPORT signed char F_API FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    State& s = S();
    Guard hold(s.lock);
    Sound* sound = Live(s.streams, stream);
    if (!sound) return 0;
    StopSound(*sound);
    s.streams.erase(reinterpret_cast<uintptr_t>(stream));
    return 1;
}

F_EXPORT FMUSIC_MODULE* F_API FMUSIC_LoadSong(const char* name) {
    Guard hold(S().lock);
    return static_cast<FMUSIC_MODULE*>(Load(name, 0, 0, true));
}

F_EXPORT signed char F_API FMUSIC_PlaySong(FMUSIC_MODULE* song) {
    State& s = S();
    Guard hold(s.lock);
    Sound* sound = Live(s.songs, song);
    if (!sound) return 0;
    return StartSound(*sound, true, FSOUND_FREE) >= 0 ? 1 : 0;
}

F_EXPORT signed char F_API FMUSIC_StopSong(FMUSIC_MODULE* song) {
    State& s = S();
    Guard hold(s.lock);
    Sound* sound = Live(s.songs, song);
    if (!sound) return 0;
    StopSound(*sound);
    return 1;
}

F_EXPORT signed char F_API FMUSIC_FreeSong(FMUSIC_MODULE* song) {
    State& s = S();
    Guard hold(s.lock);
    Sound* sound = Live(s.songs, song);
    if (!sound) return 0;
    StopSound(*sound);
    s.songs.erase(reinterpret_cast<uintptr_t>(song));
    return 1;
}

F_EXPORT signed char F_API FMUSIC_IsPlaying(FMUSIC_MODULE* song) {
    State& s = S();
    Guard hold(s.lock);
    Sound* sound = Live(s.songs, song);
    if (!sound) return 0;
    return OnChannel(*sound) && s.mixer->IsPlaying(sound->channel) ? 1 : 0;
}

}  // extern "C"
