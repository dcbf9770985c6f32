// The exported calls in and out of order, with the capture output as the device.
#include <math.h>
#include <stdio.h>

#include <memory>

#include "sound/api/Testing.h"
#include "sound/api/fmod.h"
#include "tests/sound/decode/SongWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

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

// 16-bit stereo PCM at 44100 Hz: a different tone on each side, frames long.
std::vector<int16_t> Pcm(size_t frames) {
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = static_cast<int16_t>(lrint(12000 * sin(i * 0.0713)));
        pcm[2 * i + 1] = static_cast<int16_t>(lrint(9000 * sin(i * 0.0291)));
    }
    return pcm;
}

std::vector<uint8_t> Wav(const std::vector<int16_t>& pcm) {
    ByteWriter w;
    uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
    w.Raw("RIFF", 4).U32(36 + data).Raw("WAVE", 4);
    w.Raw("fmt ", 4).U32(16).U16(1).U16(2).U32(44100).U32(44100 * 4).U16(4).U16(16);
    w.Raw("data", 4).U32(data).Raw(pcm.data(), data);
    return w.Bytes;
}

Scratch scratch("sound_api_test");

// The captured frames from first on equal pcm, and only silence follows.
bool Heard(const std::vector<int16_t>& pcm, size_t first = 0) {
    const std::vector<int16_t>& got = capture->Samples();
    if (got.size() < first * 2 + pcm.size()) return false;
    for (size_t i = 0; i < got.size() - first * 2; ++i) {
        int16_t want = i < pcm.size() ? pcm[i] : 0;
        if (got[first * 2 + i] != want) return false;
    }
    return true;
}

bool Silent(size_t from) {
    const std::vector<int16_t>& got = capture->Samples();
    for (size_t i = from * 2; i < got.size(); ++i)
        if (got[i] != 0) return false;
    return true;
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

// A WAV stream from a file (a Windows-1251 name) and from memory plays its samples
// untouched at full volume, counts as playing until the device has played it out,
// and starts again from the beginning when played again.
TEST(StreamsPlayTheirSamples) {
    const size_t frames = 20000;
    std::vector<int16_t> pcm = Pcm(frames);
    std::vector<uint8_t> wav = Wav(pcm);
    std::string path = scratch.Write("звук.wav", wav);
    for (int memory = 0; memory < 2; ++memory) {
        Library library;
        REQUIRE(library.ok);
        std::vector<uint8_t> block = wav;  // freed before playing: the library keeps a copy
        FSOUND_STREAM* stream =
            memory ? FSOUND_Stream_OpenFile(reinterpret_cast<const char*>(block.data()), 0x28051,
                                            static_cast<int>(block.size()))
                   : FSOUND_Stream_OpenFile(path.c_str(), 0x20051, 0);
        REQUIRE(stream != nullptr);
        std::vector<uint8_t>().swap(block);
        for (int round = 0; round < 2; ++round) {
            capture->Clear();
            int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
            CHECK_EQ(channel, 0);
            CHECK(FSOUND_SetVolumeAbsolute(channel, 255) == 1);
            capture->Render(frames + 3000, false);
            CHECK(FSOUND_IsPlaying(channel) == 1);  // mixed, not yet played
            capture->Play(frames - 1);
            CHECK(FSOUND_IsPlaying(channel) == 1);
            capture->Play(1);
            CHECK(FSOUND_IsPlaying(channel) == 0);
            CHECK(Heard(pcm));
            capture->Play(3000);  // the silence after it
        }
        CHECK(FSOUND_Stream_Close(stream) == 1);
        Expect("closed twice", FSOUND_Stream_Close(stream) == 0, FMOD_ERR_INVALID_PARAM);
    }
}

// Stop and Close silence at once; Close frees every stream, whose handles are then
// unknown, also to a library started again.
TEST(StopAndCloseSilenceAtOnce) {
    std::string path = scratch.Write("long.wav", Wav(Pcm(100000)));
    FSOUND_STREAM* stream;
    {
        Library library;
        REQUIRE(library.ok);
        stream = FSOUND_Stream_OpenFile(path.c_str(), 0x20051, 0);
        REQUIRE(stream != nullptr);
        int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
        capture->Render(1000);
        CHECK(FSOUND_IsPlaying(channel) == 1);
        CHECK(FSOUND_Stream_Stop(stream) == 1);
        CHECK(FSOUND_IsPlaying(channel) == 0);
        capture->Render(1000);
        CHECK(!Silent(0));
        CHECK(Silent(1000));
        CHECK(FSOUND_Stream_Stop(stream) == 1);   // stopping a stopped stream is harmless
        channel = FSOUND_Stream_Play(3, stream);  // a channel of the caller's choice
        CHECK_EQ(channel, 3);
        CHECK(FSOUND_IsPlaying(3) == 1);
        capture->Render(500);
        // Closed while playing: the library lets go of everything.
    }
    Library again;
    REQUIRE(again.ok);
    Expect("stream of an earlier start", FSOUND_Stream_Play(FSOUND_FREE, stream) == -1,
           FMOD_ERR_INVALID_PARAM);
    CHECK(FSOUND_IsPlaying(3) == 0);
}

// Data no decoder takes gives a null stream or song with the reason.
TEST(UndecodableDataFailsCleanly) {
    Library library;
    REQUIRE(library.ok);
    std::vector<uint8_t> noise(5000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
    std::string path = scratch.Write("noise.mp3", noise);
    Expect("noise stream", FSOUND_Stream_OpenFile(path.c_str(), 0x20051, 0) == nullptr,
           FMOD_ERR_FILE_FORMAT);
    Expect("noise song", FMUSIC_LoadSong(path.c_str()) == nullptr, FMOD_ERR_FILE_FORMAT);
    std::vector<uint8_t> cut = Wav(Pcm(100));
    cut.resize(30);
    Expect(
        "cut header",
        FSOUND_Stream_OpenFile(reinterpret_cast<const char*>(cut.data()), 0x28051, 30) == nullptr,
        FMOD_ERR_FILE_FORMAT);
}

// A song plays until stopped, stops at once, plays again, and is gone once freed.
TEST(SongsPlayUntilStopped) {
    std::string path = scratch.Write("tune.mid", songwriter::Midi(songwriter::Tune(2)));
    Library library;
    REQUIRE(library.ok);
    FMUSIC_MODULE* song = FMUSIC_LoadSong(path.c_str());
    REQUIRE(song != nullptr);
    CHECK(FMUSIC_IsPlaying(song) == 0);
    CHECK(FMUSIC_PlaySong(song) == 1);
    capture->Render(22050);
    CHECK(!Silent(0));
    CHECK(FMUSIC_IsPlaying(song) == 1);
    CHECK(FMUSIC_StopSong(song) == 1);
    CHECK(FMUSIC_IsPlaying(song) == 0);
    capture->Clear();
    capture->Render(4410);
    CHECK(Silent(0));
    CHECK(FMUSIC_PlaySong(song) == 1);
    capture->Render(22050);
    CHECK(!Silent(4410));
    CHECK(FMUSIC_FreeSong(song) == 1);
    Expect("freed song", FMUSIC_PlaySong(song) == 0, FMOD_ERR_INVALID_PARAM);
    capture->Clear();
    capture->Render(4410);
    CHECK(Silent(0));
}
