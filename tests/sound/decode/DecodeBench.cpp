// Decoding speed on one core, as times real time: streams (MP3, Vorbis, WMA and
// the others), modules and MIDI. Media from make-media:
//   sound_decode_bench [<media folder>]
// Without a folder it uses sound-media beside bin, made there first natively.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "sound/decode/Decode.h"
#include "tests/sound/decode/SongWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/TestFiles.h"

namespace {

// Frames of sound a source gives, up to limit.
size_t Drain(sound::Source* source, size_t limit) {
    // One buffer of 4096 stereo frames, shared by every call.
    static float buffer[4096 * 2];
    size_t total = 0;
    while (total < limit) {
        size_t got = source->Read(buffer, 4096);
        total += got;
        // A short read marks the end. A full read can carry the total past limit by up to 4095
        // frames, since limit is only checked between reads.
        if (got < 4096) break;
    }
    return total;
}

// Times real time is seconds of sound over processor seconds: 120 s decoded in 0.5 s prints 240x.
void Report(const char* what, double seconds, double processor) {
    printf("%-22s %8.1f s of sound in %6.3f s of processor time: %7.0fx real time\n", what, seconds,
           processor, seconds / processor);
}

bool BenchStream(const std::string& folder, const char* name, const char* label) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(folder + name, &bytes)) {
        fprintf(stderr, "no %s in %s: run tests/sound/decode/make-media there\n", name,
                folder.c_str());
        return false;
    }
    double sound = 0;
    Stopwatch watch;
    // Whole decodes repeat until 2 s of processor time have passed, so a short file still gives a
    // steady figure. The last pass always finishes, so the measured time can exceed 2 s.
    while (watch.ProcessorSeconds() < 2.0) {
        std::unique_ptr<sound::Source> source =
            sound::OpenStreamMemory(bytes.data(), bytes.size(), nullptr);
        if (!source) return false;
        // Dividing frames by the source's own rate gives seconds whatever rate the file has.
        sound += static_cast<double>(Drain(source.get(), SIZE_MAX)) / source->Rate();
    }
    Report(label, sound, watch.ProcessorSeconds());
    return true;
}

bool BenchSong(const std::string& path, const char* label, double seconds) {
    double sound = 0;
    Stopwatch watch;
    while (watch.ProcessorSeconds() < 2.0) {
        std::unique_ptr<sound::Source> song = sound::OpenSong(path.c_str(), nullptr);
        if (!song) {
            fprintf(stderr, "cannot open %s\n", path.c_str());
            return false;
        }
        // Each pass stops after seconds of sound, since a song may play on past its end; frames
        // are counted as seconds at a fixed 44100.
        sound +=
            static_cast<double>(Drain(song.get(), static_cast<size_t>(seconds * 44100))) / 44100;
    }
    Report(label, sound, watch.ProcessorSeconds());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? FolderArgument(argv[1])
                                  : ProgramFolder() + ".." + Separator + "sound-media" + Separator;
#ifdef MAKE_MEDIA
    // Media are made only when no folder is given, and a failing make ends the run with 1.
    if (argc < 2 && system(("'" MAKE_MEDIA "' '" + folder + "'").c_str()) != 0) return 1;
#endif
    bool ok = true;
    const char* streams[][2] = {
        {"music.mp3", "MP3 192k"}, {"vbr.mp3", "MP3 VBR"},      {"music.mp2", "MP2"},
        {"music.ogg", "Vorbis"},   {"music.wma", "WMA v2"},     {"wmav1.asf", "WMA v1"},
        {"ima.wav", "IMA ADPCM"},  {"msadpcm.wav", "MS ADPCM"}, {"music.wav", "PCM 16-bit"},
    };
    // The bench runs before the && so every medium is measured even after one fails.
    for (const auto& s : streams) ok = BenchStream(folder, s[0], s[1]) && ok;
    const char* songs[][2] = {
        {"song.mod", "module MOD"}, {"song.s3m", "module S3M"}, {"song.xm", "module XM"},
        {"song.it", "module IT"},   {"song.mid", "MIDI"},
    };
    for (const auto& s : songs) ok = BenchSong(folder + s[0], s[1], 60) && ok;
    std::string segment = folder + "bench.sgt";
    // The segment is written afresh by songwriter on each run, rather than coming from make-media.
    WriteBytes(segment, songwriter::Segment(songwriter::Tune(16)));
    ok = BenchSong(segment, "segment", 60) && ok;
    return ok ? 0 : 1;
}
