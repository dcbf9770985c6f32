// The exported calls in and out of order, with the capture output as the device.
#include <stdio.h>

#include <memory>

#include "sound/api/Testing.h"
#include "sound/api/fmod.h"
#include "tests/support/Check.h"

using namespace sound;

namespace {

CaptureOutput* capture = nullptr;

std::unique_ptr<Output> MakeCapture(Mixer& mixer) {
    std::unique_ptr<CaptureOutput> output(new CaptureOutput(mixer));
    capture = output.get();
    return std::unique_ptr<Output>(output.release());
}

// Starts the library on the capture output for one test and closes it after.
struct Library {
    Library() {
        SetOutputFactory(MakeCapture);
        ok = FSOUND_Init(44100, 32, 0) != 0;
    }
    ~Library() {
        FSOUND_Close();
        SetOutputFactory(nullptr);
    }
    bool ok;
};

FSOUND_STREAM* const kMadeUpStream = reinterpret_cast<FSOUND_STREAM*>(0x1000);
FMUSIC_MODULE* const kMadeUpSong = reinterpret_cast<FMUSIC_MODULE*>(0x1010);

// Checks a call's failure and its reason right after the call.
void Expect(const char* name, bool failed, int error) {
    if (!failed || FSOUND_GetError() != error)
        printf("    %s: failed %d, error %d, expected %d\n", name, failed, FSOUND_GetError(),
               error);
    CHECK(failed);
    CHECK_EQ(FSOUND_GetError(), error);
}

}  // namespace

TEST(VersionIsAtLeastTheCallersMinimum) {
    CHECK(FSOUND_GetVersion() >= 3.4f);
}

// Every call that needs the library started fails, and says why, before Init and
// after Close; none of them crashes.
TEST(CallsBeforeInitFail) {
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            Library library;
            REQUIRE(library.ok);
        }
        Expect("IsPlaying", FSOUND_IsPlaying(0) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("SetVolumeAbsolute", FSOUND_SetVolumeAbsolute(0, 255) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("SetSurround", FSOUND_SetSurround(0, 1) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("Stream_OpenFile", FSOUND_Stream_OpenFile("x.mp3", FSOUND_LOOP_OFF, 0) == nullptr,
               FMOD_ERR_UNINITIALIZED);
        Expect("Stream_Play", FSOUND_Stream_Play(FSOUND_FREE, kMadeUpStream) == -1,
               FMOD_ERR_UNINITIALIZED);
        Expect("Stream_Stop", FSOUND_Stream_Stop(kMadeUpStream) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("Stream_Close", FSOUND_Stream_Close(kMadeUpStream) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("LoadSong", FMUSIC_LoadSong("x.mod") == nullptr, FMOD_ERR_UNINITIALIZED);
        Expect("PlaySong", FMUSIC_PlaySong(kMadeUpSong) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("StopSong", FMUSIC_StopSong(kMadeUpSong) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("FreeSong", FMUSIC_FreeSong(kMadeUpSong) == 0, FMOD_ERR_UNINITIALIZED);
        Expect("FMUSIC_IsPlaying", FMUSIC_IsPlaying(kMadeUpSong) == 0, FMOD_ERR_UNINITIALIZED);
        FSOUND_Close();  // once more than started
        CHECK_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
    }
}

// With the library started: unknown handles, null names, channels and values out
// of range, a second Init, changing the output.
TEST(MisusedCallsFailWithTheReason) {
    Library library;
    REQUIRE(library.ok);
    Expect("second Init", FSOUND_Init(44100, 32, 0) == 0, FMOD_ERR_BUSY);
    Expect("SetOutput while started", FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND) == 0, FMOD_ERR_BUSY);
    Expect("null stream name", FSOUND_Stream_OpenFile(nullptr, 0, 0) == nullptr,
           FMOD_ERR_INVALID_PARAM);
    Expect("null memory", FSOUND_Stream_OpenFile(nullptr, FSOUND_LOADMEMORY, 100) == nullptr,
           FMOD_ERR_INVALID_PARAM);
    Expect("memory of no length", FSOUND_Stream_OpenFile("abc", FSOUND_LOADMEMORY, 0) == nullptr,
           FMOD_ERR_INVALID_PARAM);
    Expect("null song name", FMUSIC_LoadSong(nullptr) == nullptr, FMOD_ERR_INVALID_PARAM);
    Expect("missing file", FSOUND_Stream_OpenFile("no such file.mp3", 0, 0) == nullptr,
           FMOD_ERR_FILE_NOTFOUND);
    Expect("missing song", FMUSIC_LoadSong("no such file.mod") == nullptr, FMOD_ERR_FILE_NOTFOUND);
    Expect("undecodable memory",
           FSOUND_Stream_OpenFile("not a sound", FSOUND_LOADMEMORY, 11) == nullptr,
           FMOD_ERR_FILE_FORMAT);
    Expect("null stream", FSOUND_Stream_Play(FSOUND_FREE, nullptr) == -1, FMOD_ERR_INVALID_PARAM);
    Expect("made-up stream", FSOUND_Stream_Play(FSOUND_FREE, kMadeUpStream) == -1,
           FMOD_ERR_INVALID_PARAM);
    Expect("stop made-up stream", FSOUND_Stream_Stop(kMadeUpStream) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("close null stream", FSOUND_Stream_Close(nullptr) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("play made-up song", FMUSIC_PlaySong(kMadeUpSong) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("stop null song", FMUSIC_StopSong(nullptr) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("free made-up song", FMUSIC_FreeSong(kMadeUpSong) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("song playing", FMUSIC_IsPlaying(nullptr) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("channel -1 playing", FSOUND_IsPlaying(-1) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("channel 32 playing", FSOUND_IsPlaying(32) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("volume 256", FSOUND_SetVolumeAbsolute(0, 256) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("volume -1", FSOUND_SetVolumeAbsolute(0, -1) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("volume channel 32", FSOUND_SetVolumeAbsolute(32, 255) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("surround channel -1", FSOUND_SetSurround(-1, 1) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("mixer 8", FSOUND_SetMixer(8) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("mixer -1", FSOUND_SetMixer(-1) == 0, FMOD_ERR_INVALID_PARAM);
    Expect("driver 1 while started", FSOUND_GetDriverName(1) == nullptr, FMOD_ERR_INVALID_PARAM);
    // Valid calls on an idle channel still work.
    CHECK(FSOUND_SetVolumeAbsolute(31, 0) == 1);
    CHECK(FSOUND_SetSurround(0, 1) == 1);
    CHECK(FSOUND_SetMixer(FSOUND_MIXER_AUTODETECT) == 1);
    CHECK(FSOUND_SetHWND(nullptr) == 1);
    CHECK_EQ(FSOUND_IsPlaying(0), 0);
}

TEST(InitChecksItsArguments) {
    SetOutputFactory(MakeCapture);
    CHECK_EQ(FSOUND_Init(44100, 0, 0), 0);
    CHECK_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    CHECK_EQ(FSOUND_Init(100, 32, 0), 0);
    CHECK_EQ(FSOUND_Init(44100, 100000, 0), 0);
    CHECK_EQ(FSOUND_IsPlaying(0), 0);
    CHECK_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
    SetOutputFactory(nullptr);
}

// The driver's name comes from the output in use; FSOUND_GetDriver numbers it.
TEST(DriverNameIsTheOutputs) {
    Library library;
    REQUIRE(library.ok);
    CHECK_TEXT(FSOUND_GetDriverName(FSOUND_GetDriver()), "Capture");
}

// Without a sound card Init fails; with no sound chosen it starts, and the library
// starts again and again after each Close.
TEST(OutputsAndRestarts) {
    SetOutputFactory(nullptr);
#if !defined(_WIN32)
    CHECK(FSOUND_SetOutput(FSOUND_OUTPUT_WINMM) == 1);
    CHECK_EQ(FSOUND_Init(44100, 32, 0), 0);
    CHECK_EQ(FSOUND_GetError(), FMOD_ERR_INIT);
    CHECK(FSOUND_GetDriverName(0) == nullptr);
#endif
    CHECK(FSOUND_SetOutput(7) == 0);
    CHECK_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    CHECK(FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND) == 1);
    CHECK_TEXT(FSOUND_GetDriverName(0), "NoSound");
    for (int round = 0; round < 3; ++round) {
        CHECK_EQ(FSOUND_Init(44100, 32, 0), 1);
        CHECK_TEXT(FSOUND_GetDriverName(FSOUND_GetDriver()), "NoSound");
        FSOUND_Close();
    }
    CHECK(FSOUND_SetOutput(FSOUND_OUTPUT_WINMM) == 1);
}
