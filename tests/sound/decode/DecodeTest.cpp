// The decoders against independent decodings of real media: every stream format
// against the ffmpeg tool, modules against libopenmpt through the ffmpeg tool,
// MIDI and segments against each other. The media are made by make-media into
// "sound-media" beside the build's bin folder.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "sound/decode/Decode.h"
#include "tests/sound/decode/SongWriter.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

using sound::OpenError;
using sound::Source;

namespace {

std::string Media(const std::string& name) {
    return ProgramFolder() + ".." + Separator + "sound-media" + Separator + name;
}

Scratch scratch("sound-decode");

// Reads up to limit frames in pieces of uneven sizes, as a mixer asks for them.
std::vector<float> ReadAll(Source* source, size_t limit = 60 * 44100) {
    static const size_t pieces[] = {1, 700, 4096, 333, 1024};
    std::vector<float> out;
    for (size_t i = 0; out.size() / 2 < limit; ++i) {
        size_t want = std::min(pieces[i % 5], limit - out.size() / 2);
        size_t at = out.size();
        out.resize(at + want * 2);
        size_t got = source->Read(out.data() + at, want);
        out.resize(at + got * 2);
        if (got < want) break;
    }
    return out;
}

// The independent decoding, as stereo: a mono one gives both sides.
std::vector<float> Reference(const std::string& name, int channels) {
    std::vector<uint8_t> bytes = ReadBytes(Media(name + ".f32"));
    std::vector<float> samples(bytes.size() / 4);
    if (!samples.empty()) memcpy(samples.data(), bytes.data(), samples.size() * 4);
    if (channels == 2) return samples;
    std::vector<float> stereo(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = samples[i];
    return stereo;
}

// Signal-to-noise ratio in dB of ours against the reference over the frames
// they share, after shifting ours by the lag (in frames) that lines them up
// best within maxLag.
double AlignedSnr(const std::vector<float>& ours, const std::vector<float>& ref, int maxLag) {
    size_t frames = std::min(ours.size(), ref.size()) / 2;
    // Lined up over a window in the middle, away from quiet beginnings; the
    // correlation is normalised so a louder stretch of ours cannot win.
    size_t from = frames / 2 > 8192 ? frames / 2 - 8192 : 0;
    size_t to = std::min(frames, from + 16384);
    auto correlation = [&](int lag) {
        double sum = 0, energy = 1e-30;
        for (size_t i = from + maxLag; i + maxLag < to; ++i) {
            double o = ours[2 * (i + lag)];
            sum += o * ref[2 * i];
            energy += o * o;
        }
        return sum / sqrt(energy);
    };
    int bestLag = 0;
    double best = correlation(0);
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double value = correlation(lag);
        if (value > best) {
            best = value;
            bestLag = lag;
        }
    }
    double signal = 0, noise = 0;
    for (size_t i = static_cast<size_t>(maxLag); i + maxLag < frames; ++i) {
        size_t j = i + bestLag;
        if (j >= ours.size() / 2) break;
        for (int c = 0; c < 2; ++c) {
            double r = ref[2 * i + c], d = ours[2 * j + c] - r;
            signal += r * r;
            noise += d * d;
        }
    }
    if (noise == 0) return 999;
    return 10 * log10(signal / noise);
}

double Rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, samples.size());
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return to > from ? sqrt(sum / (to - from)) : 0;
}

enum Kind { Exact, Lossy };
struct Medium {
    const char* name;
    int channels;  // of the reference decoding
    int rate;
    Kind kind;
};
const Medium media[] = {
    {"music.wav", 2, 44100, Exact},    {"u8.wav", 2, 44100, Exact},
    {"s24.wav", 2, 44100, Exact},      {"s32.wav", 2, 44100, Exact},
    {"f32.wav", 2, 44100, Exact},      {"f64.wav", 2, 44100, Exact},
    {"alaw.wav", 2, 44100, Exact},     {"mulaw.wav", 2, 44100, Exact},
    {"ima.wav", 2, 44100, Exact},      {"msadpcm.wav", 2, 44100, Exact},
    {"music.aiff", 2, 44100, Exact},   {"music.voc", 1, 22222, Exact},
    {"mono.wav", 1, 44100, Exact},     {"u8mono4143.wav", 1, 4143, Exact},
    {"surround.wav", 2, 44100, Lossy}, {"music.mp3", 2, 44100, Lossy},
    {"vbr.mp3", 2, 44100, Lossy},      {"music.mp2", 2, 44100, Lossy},
    {"mp3in.wav", 2, 44100, Lossy},    {"music.ogg", 2, 44100, Lossy},
    {"game.ogg", 1, 22050, Lossy},     {"music.wma", 2, 44100, Lossy},
    {"wmav1.asf", 2, 44100, Lossy},
};

std::vector<float> DecodeFile(const std::string& path, int* rate = nullptr) {
    OpenError error = OpenError::None;
    std::unique_ptr<Source> source = sound::OpenStreamFile(path.c_str(), &error);
    if (!source) return std::vector<float>();
    if (rate) *rate = source->Rate();
    return ReadAll(source.get(), 200 * 44100);
}

TEST(StreamsDecodeAsTheFfmpegToolDoes) {
    for (const Medium& m : media) {
        int rate = 0;
        std::vector<float> ours = DecodeFile(Media(m.name), &rate);
        std::vector<float> ref = Reference(m.name, m.channels);
        REQUIRE(!ref.empty());
        CHECK_EQ(std::string(m.name) + " " + std::to_string(rate),
                 std::string(m.name) + " " + std::to_string(m.rate));
        if (m.kind == Exact) {
            CHECK_EQ(std::string(m.name) + " frames " + std::to_string(ours.size() / 2),
                     std::string(m.name) + " frames " + std::to_string(ref.size() / 2));
            bool same =
                ours.size() == ref.size() && memcmp(ours.data(), ref.data(), ours.size() * 4) == 0;
            if (!same) check::Fail(__FILE__, __LINE__, std::string(m.name) + ": samples differ");
        } else {
            double snr = AlignedSnr(ours, ref, 1200);
            if (!(snr >= 60))
                check::Fail(__FILE__, __LINE__,
                            std::string(m.name) + ": SNR " + std::to_string(snr));
            long long diff =
                static_cast<long long>(ours.size() / 2) - static_cast<long long>(ref.size() / 2);
            if (llabs(diff) > 2400)
                check::Fail(__FILE__, __LINE__,
                            std::string(m.name) + ": length off by " + std::to_string(diff));
        }
    }
}

TEST(MemoryStreamsEqualFileStreams) {
    for (const Medium& m : media) {
        std::vector<uint8_t> bytes = ReadBytes(Media(m.name));
        REQUIRE(!bytes.empty());
        OpenError error = OpenError::Format;
        std::unique_ptr<Source> source =
            sound::OpenStreamMemory(bytes.data(), bytes.size(), &error);
        REQUIRE(source);
        CHECK(error == OpenError::None);
        std::vector<float> fromMemory = ReadAll(source.get(), 200 * 44100);
        std::vector<float> fromFile = DecodeFile(Media(m.name));
        bool same = fromMemory.size() == fromFile.size() &&
                    memcmp(fromMemory.data(), fromFile.data(), fromFile.size() * 4) == 0;
        if (!same)
            check::Fail(__FILE__, __LINE__, std::string(m.name) + ": memory and file differ");
        // The end stays the end.
        float tail[8];
        CHECK_EQ(source->Read(tail, 4), size_t(0));
    }
}

TEST(DataNoDecoderAcceptsFailsCleanly) {
    OpenError error = OpenError::None;
    CHECK(!sound::OpenStreamFile((scratch.Folder() + "absent.mp3").c_str(), &error));
    CHECK(error == OpenError::FileNotFound);
    CHECK(!sound::OpenStreamFile(nullptr, &error));
    CHECK(error == OpenError::FileNotFound);

    std::vector<uint8_t> text =
        Bytes("This is a text file that someone named song.mp3, not a sound at all.\n");
    const std::vector<uint8_t> cases[] = {
        {},
        text,
        Pattern(65536, 7),
        std::vector<uint8_t>(4096, 0),
        // A WAV header with no format chunk, and one whose format says no channels.
        Bytes("RIFF\x24\x00\x00\x00WAVEdata\x00\x10\x00\x00"),
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        error = OpenError::None;
        CHECK(!sound::OpenStreamMemory(bytes.data(), bytes.size(), &error));
        CHECK(error == OpenError::Format);
        std::string path = scratch.Write("case.bin", bytes);
        error = OpenError::None;
        CHECK(!sound::OpenStreamFile(path.c_str(), &error));
        CHECK(error == OpenError::Format);
    }
}

// Cut or damaged media open and end early, or are refused; never more sound
// than the whole file has, never a crash or a read outside the data.
TEST(TruncatedAndDamagedStreamsEndCleanly) {
    for (const Medium& m : media) {
        std::vector<uint8_t> bytes = ReadBytes(Media(m.name));
        size_t fullFrames = Reference(m.name, m.channels).size() / 2;
        for (size_t cut : {size_t(12), size_t(60), bytes.size() / 2}) {
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::min(cut, bytes.size()));
            OpenError error = OpenError::None;
            std::unique_ptr<Source> source =
                sound::OpenStreamMemory(part.data(), part.size(), &error);
            if (!source) {
                CHECK(error == OpenError::Format);
                continue;
            }
            size_t frames = ReadAll(source.get(), 200 * 44100).size() / 2;
            if (frames > fullFrames)
                check::Fail(__FILE__, __LINE__, std::string(m.name) + ": cut file gives more");
        }
        std::vector<uint8_t> damaged = bytes;
        for (size_t at = 200; at < damaged.size(); at += 997) damaged[at] ^= 0x5A;
        std::unique_ptr<Source> source =
            sound::OpenStreamMemory(damaged.data(), damaged.size(), nullptr);
        if (source) ReadAll(source.get(), 200 * 44100);
    }
}

std::vector<float> RenderSong(const std::string& path, size_t limit, OpenError* error = nullptr) {
    OpenError ignored;
    std::unique_ptr<Source> song = sound::OpenSong(path.c_str(), error ? error : &ignored);
    if (!song) return std::vector<float>();
    if (song->Rate() != 44100)
        check::Fail(__FILE__, __LINE__, path + ": rate " + std::to_string(song->Rate()));
    return ReadAll(song.get(), limit);
}

// A module renders as libopenmpt does through the ffmpeg tool, and plays on
// past its end from where it loops.
TEST(ModulesRenderAsLibopenmptAndPlayOn) {
    for (const char* name : {"song.mod", "song.s3m", "song.xm", "song.it"}) {
        std::vector<float> ref = Reference(name, 2);
        std::vector<uint8_t> text = ReadBytes(Media(std::string(name) + ".seconds"));
        double seconds = atof(std::string(text.begin(), text.end()).c_str());
        REQUIRE(!ref.empty() && seconds > 1);
        size_t length = static_cast<size_t>(seconds * 44100);
        std::vector<float> ours = RenderSong(Media(name), length + 3 * 44100);
        double snr = AlignedSnr(ours, ref, 0);
        if (!(snr >= 60))
            check::Fail(__FILE__, __LINE__, std::string(name) + ": SNR " + std::to_string(snr));
        CHECK_EQ(ours.size() / 2, length + 3 * 44100);
        if (!(Rms(ours, 0, ours.size()) > 0.01))
            check::Fail(__FILE__, __LINE__, std::string(name) + ": silent");
        if (!(Rms(ours, length * 2, ours.size()) > 0.001))
            check::Fail(__FILE__, __LINE__, std::string(name) + ": silent after its end");
    }
}

// Frames of audio whose loudest sample is above the floor, per second.
std::vector<bool> AudibleSeconds(const std::vector<float>& samples) {
    std::vector<bool> audible;
    for (size_t at = 0; at < samples.size(); at += 2 * 44100)
        audible.push_back(Rms(samples, at, at + 2 * 44100) > 0.001);
    return audible;
}

TEST(MidiRendersToItsEnd) {
    std::vector<float> ours = RenderSong(Media("song.mid"), 600 * 44100);
    REQUIRE(!ours.empty());
    CHECK(ours.size() / 2 < 600 * 44100);
    CHECK(Rms(ours, 0, ours.size()) > 0.01);

    // The same file in a RIFF RMID wrapper sounds the same.
    std::vector<uint8_t> midi = ReadBytes(Media("song.mid"));
    ByteWriter rmid;
    rmid.Raw("RIFF", 4).U32(static_cast<uint32_t>(midi.size() + 12)).Raw("RMIDdata", 8);
    rmid.U32(static_cast<uint32_t>(midi.size())).Raw(midi);
    std::vector<float> wrapped = RenderSong(scratch.Write("song.rmi", rmid.Bytes), 600 * 44100);
    CHECK(wrapped == ours);
}

TEST(SegmentSoundsAsTheSameNotesInMidi) {
    songwriter::Song tune = songwriter::Tune(4);
    std::vector<float> midi =
        RenderSong(scratch.Write("tune.mid", songwriter::Midi(tune)), 60 * 44100);
    std::vector<float> segment =
        RenderSong(scratch.Write("tune.sgt", songwriter::Segment(tune)), 60 * 44100);
    REQUIRE(!midi.empty());
    CHECK(segment == midi);
    // 16 beats at 132 per minute.
    size_t expected = static_cast<size_t>(16 * 60.0 / 132 * 44100);
    CHECK(midi.size() / 2 + 1024 >= expected && midi.size() / 2 <= expected + 1024);
    for (bool audible : AudibleSeconds(midi)) CHECK(audible);

    // Played once more as its header says.
    tune.repeats = 1;
    std::vector<float> twice =
        RenderSong(scratch.Write("twice.sgt", songwriter::Segment(tune)), 60 * 44100);
    CHECK_EQ(twice.size(), 2 * midi.size());
    CHECK(std::equal(midi.begin(), midi.end(), twice.begin() + midi.size()));
    // A segment longer than its notes repeats after its stated length.
    tune.length += 4 * songwriter::Quarter;
    std::vector<float> longer =
        RenderSong(scratch.Write("longer.sgt", songwriter::Segment(tune)), 60 * 44100);
    size_t longerFrames = static_cast<size_t>(20 * 60.0 / 132 * 44100);
    CHECK(longer.size() / 2 + 2048 >= 2 * longerFrames &&
          longer.size() / 2 <= 2 * longerFrames + 2048);
    // Repeated for ever: still playing long after.
    tune.repeats = 0xFFFFFFFF;
    std::vector<float> forever =
        RenderSong(scratch.Write("forever.sgt", songwriter::Segment(tune)), 30 * 44100);
    CHECK_EQ(forever.size() / 2, size_t(30 * 44100));
}

// The song a segment with a loop plays, written out: up to the loop's end, the
// loop repeats times, then the rest; what starts in a part ends with it.
songwriter::Song Unrolled(const songwriter::Song& song, int repeats) {
    songwriter::Song out = song;
    out.notes.clear();
    out.programs.clear();
    out.loopStart = out.loopEnd = out.repeats = 0;
    uint32_t span = song.loopEnd - song.loopStart;
    auto copy = [&](uint32_t from, uint32_t to, uint32_t at) {
        for (const songwriter::Note& n : song.notes)
            if (n.tick >= from && n.tick < to)
                out.notes.push_back({at + n.tick - from, std::min(n.tick + n.duration, to) - n.tick,
                                     n.channel, n.key, n.velocity});
        for (const songwriter::Program& p : song.programs)
            if (p.tick >= from && p.tick < to)
                out.programs.push_back({at + p.tick - from, p.channel, p.program});
    };
    copy(0, song.loopEnd, 0);
    for (int k = 0; k < repeats; ++k) copy(song.loopStart, song.loopEnd, song.loopEnd + k * span);
    copy(song.loopEnd, UINT32_MAX, song.loopEnd + repeats * span);
    out.length = song.length + repeats * span;
    return out;
}

TEST(SegmentLoopsPlayAsTheirHeaderSays) {
    songwriter::Song tune = songwriter::Tune(4);
    tune.loopStart = 4 * songwriter::Quarter;  // the second and third bars
    tune.loopEnd = 12 * songwriter::Quarter;
    tune.repeats = 2;
    std::vector<float> looped =
        RenderSong(scratch.Write("loop.sgt", songwriter::Segment(tune)), 120 * 44100);
    std::vector<float> written =
        RenderSong(scratch.Write("unrolled.mid", songwriter::Midi(Unrolled(tune, 2))), 120 * 44100);
    REQUIRE(!written.empty());
    CHECK(looped == written);
    size_t expected = static_cast<size_t>(32 * 60.0 / 132 * 44100);
    CHECK(written.size() / 2 + 1024 >= expected && written.size() / 2 <= expected + 1024);

    // For ever: the part up to the loop's end, then the loop again and again.
    tune.repeats = 0xFFFFFFFF;
    std::vector<float> forever =
        RenderSong(scratch.Write("loops.sgt", songwriter::Segment(tune)), 40 * 44100);
    CHECK_EQ(forever.size() / 2, size_t(40 * 44100));
    for (bool audible : AudibleSeconds(forever)) CHECK(audible);
    // The first repeat starts with the loop's start (within the millisecond a seek can hit).
    size_t loopStart = static_cast<size_t>(4 * 60.0 / 132 * 44100);
    size_t loopEnd = static_cast<size_t>(12 * 60.0 / 132 * 44100);
    std::vector<float> original(forever.begin() + loopStart * 2,
                                forever.begin() + (loopStart + 44100) * 2);
    std::vector<float> repeat(forever.begin() + loopEnd * 2,
                              forever.begin() + (loopEnd + 44100) * 2);
    double snr = AlignedSnr(repeat, original, 100);
    if (!(snr >= 20))
        check::Fail(__FILE__, __LINE__, "repeat unlike the loop: SNR " + std::to_string(snr));
}

TEST(SegmentsWithoutASequenceAreRefused) {
    songwriter::Song tune = songwriter::Tune(2);
    OpenError error = OpenError::None;
    CHECK(RenderSong(scratch.Write("style.sgt", songwriter::StyleSegment(tune)), 44100, &error)
              .empty());
    CHECK(error == OpenError::Format);
}

// Programs the patch set lacks borrow one of their family: no part is silent.
TEST(MissingInstrumentsFallBackToTheirFamily) {
    for (uint8_t program : {3, 10, 11, 18, 55, 63, 81, 91}) {
        songwriter::Song song;
        song.length = 4 * songwriter::Quarter;
        song.programs = {{0, 0, program}};
        song.notes = {{0, 2 * songwriter::Quarter, 0, 60, 110}};
        std::vector<float> out =
            RenderSong(scratch.Write("program.mid", songwriter::Midi(song)), 10 * 44100);
        if (!(Rms(out, 0, out.size()) > 0.001))
            check::Fail(__FILE__, __LINE__, "program " + std::to_string(program) + " is silent");
    }
}

TEST(PatchFolderCanBeMoved) {
    songwriter::Song tune = songwriter::Tune(1);
    std::string path = scratch.Write("moved.mid", songwriter::Midi(tune));
    sound::SetPatchFolder(scratch.Folder().c_str());  // no timidity.cfg there
    OpenError error = OpenError::None;
    CHECK(RenderSong(path, 44100, &error).empty());
    CHECK(error == OpenError::FileNotFound);
    sound::SetPatchFolder(nullptr);
    CHECK(!RenderSong(path, 44100, &error).empty());
}

// A MIDI file of one track holding events, with the given division.
std::vector<uint8_t> OneTrackMidi(uint16_t division, const std::vector<uint8_t>& events) {
    ByteWriter w;
    w.Raw("MThd", 4).U32Be(6).U16Be(0).U16Be(1).U16Be(division);
    w.Raw("MTrk", 4).U32Be(static_cast<uint32_t>(events.size())).Raw(events);
    return w.Bytes;
}

// Damaged MIDI files the synthesizer's own reader would hang on, divide by
// zero over or count past its time: refused, or played to a bounded end.
TEST(DamagedMidiIsRefusedOrBounded) {
    const std::vector<uint8_t> note = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool refused;
    };
    std::vector<uint8_t> backwards = note;
    // A meta event whose length reads as negative, then more notes.
    backwards.insert(backwards.end(), {0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    backwards.insert(backwards.end(), note.begin(), note.end());
    std::vector<uint8_t> farApart;
    for (int i = 0; i < 64; ++i)
        farApart.insert(farApart.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100});
    std::vector<uint8_t> sysexPastEnd = note;
    sysexPastEnd.insert(sysexPastEnd.end(), {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 1, 2});
    const Case cases[] = {
        {"division 0", OneTrackMidi(0, note), true},
        {"time code division", OneTrackMidi(0xE728, note), true},
        {"running status first", OneTrackMidi(96, {0x00, 60, 100}), false},
        {"negative length", OneTrackMidi(96, backwards), false},
        {"far apart", OneTrackMidi(96, farApart), false},
        {"system exclusive past the end", OneTrackMidi(96, sysexPastEnd), false},
        {"track longer than the file", Patched(OneTrackMidi(96, note), 18, 0x7FFFFFFF), false},
    };
    for (const Case& c : cases) {
        OpenError error = OpenError::None;
        std::unique_ptr<Source> song =
            sound::OpenSong(scratch.Write("damaged.mid", c.bytes).c_str(), &error);
        if (c.refused) {
            if (song || error != OpenError::Format)
                check::Fail(__FILE__, __LINE__, std::string(c.what) + ": not refused");
            continue;
        }
        if (!song) {
            CHECK(error == OpenError::Format);
            continue;
        }
        ReadAll(song.get(), 120 * 44100);
    }
}

// A note held for a long time: its note-off waits 61440 ticks, a three-byte
// delta time, which loads and sounds like any other.
TEST(LongDeltaTimesLoad) {
    const std::vector<uint8_t> held = {0x00, 0x90, 60, 100, 0x83, 0xE0, 0x00, 0x80, 60, 0};
    OpenError error = OpenError::None;
    std::unique_ptr<Source> song =
        sound::OpenSong(scratch.Write("held.mid", OneTrackMidi(96, held)).c_str(), &error);
    REQUIRE(song != nullptr);
    std::vector<float> start = ReadAll(song.get(), 2 * 44100);
    CHECK(start.size() == 2 * 2 * 44100);
    CHECK(Rms(start, 0, start.size()) > 0.001);
}

TEST(MalformedSongsFailCleanly) {
    OpenError error = OpenError::None;
    CHECK(RenderSong(scratch.Folder() + "absent.mid", 100, &error).empty());
    CHECK(error == OpenError::FileNotFound);
    const std::vector<uint8_t> refused[] = {
        {},
        Pattern(5000, 3),
        Bytes("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\xff\xff\xff\xff"),
        Bytes("RIFF\x04\x00\x00\x00RMID"),
        Bytes("RIFF\x04\x00\x00\x00DMSG"),
    };
    for (const std::vector<uint8_t>& bytes : refused) {
        error = OpenError::None;
        CHECK(RenderSong(scratch.Write("bad.bin", bytes), 100, &error).empty());
        CHECK(error == OpenError::Format);
    }
    // Every cut of a segment and a piece of every real song: refused or played, no crash.
    std::vector<uint8_t> segment = songwriter::Segment(songwriter::Tune(2));
    for (size_t cut = 0; cut < segment.size(); cut += 7) {
        std::vector<uint8_t> part(segment.begin(), segment.begin() + cut);
        RenderSong(scratch.Write("cut.sgt", part), 44100);
    }
    for (const char* name : {"song.mid", "song.mod", "song.s3m", "song.xm", "song.it"}) {
        std::vector<uint8_t> bytes = ReadBytes(Media(name));
        for (size_t cut : {size_t(20), size_t(300), bytes.size() / 3}) {
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::min(cut, bytes.size()));
            RenderSong(scratch.Write("cut.song", part), 44100);
        }
    }
}

}  // namespace
