// Writes the seed corpus of one sound fuzz target into the folder named on the
// command line: small real files from Debian's game packages, short clips of
// them encoded by the ffmpeg tool, and our own MIDI and segment fixtures.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tests/sound/decode/SongWriter.h"
#include "tests/support/TestFiles.h"

namespace {

const char* Games = "/usr/share/games/";

// Reads the whole file, then cuts it to limit bytes so each seed stays small; if the file cannot
// be read, nothing is written and no error is shown, so seeds from packages that are not installed
// are just absent.
void Copy(const std::string& from, const std::string& to, size_t limit) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(from, &bytes)) return;
    if (bytes.size() > limit) bytes.resize(limit);
    WriteBytes(to, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string out = std::string(argv[1]) + "/";
    // SEED_KIND is fixed at build time and picks which target's corpus to write; any kind other
    // than stream, module or midi falls to the last branch and writes segments.
    std::string kind = SEED_KIND;
    // Two bars give a length of 2 * 4 * 768 = 6144 ticks; Tune adds the third program change only
    // when bars > 2, so this tune has two.
    songwriter::Song tune = songwriter::Tune(2);
    if (kind == "stream") {
        std::string clip = std::string(Games) + "pingus/data/sounds/letsgo.wav";
        Copy(clip, out + "pcm.wav", 1 << 20);
        Copy(std::string(Games) + "tecnoballz/sounds/ralarm.wav", out + "u8.wav", 1 << 20);
        // Each row holds the ffmpeg codec options and the output name; the -f wav row puts MP3
        // data inside a WAV container.
        const char* encodings[][2] = {
            {"-c:a libmp3lame", "clip.mp3"},
            {"-c:a mp2", "clip.mp2"},
            {"-c:a libvorbis", "clip.ogg"},
            {"-c:a wmav2", "clip.wma"},
            {"-c:a wmav1", "clip1.asf"},
            {"-c:a adpcm_ima_wav", "ima.wav"},
            {"-c:a adpcm_ms", "ms.wav"},
            {"-c:a pcm_alaw", "alaw.wav"},
            {"-c:a libmp3lame -f wav", "mp3in.wav"},
            {"-c:a pcm_s16be", "clip.aiff"},
        };
        for (const auto& e : encodings) {
            // -t 0.2 keeps each clip to a fifth of a second, -y overwrites an earlier corpus and
            // -nostdin stops ffmpeg from waiting on the terminal.
            std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + clip + "' -t 0.2 " +
                                  e[0] + " '" + out + e[1] + "'";
            // A failed encoding is only reported; the other seeds are still written and main still
            // returns 0.
            if (system(command.c_str()) != 0) fprintf(stderr, "seeds: %s failed\n", e[1]);
        }
    } else if (kind == "module") {
        Copy(std::string(Games) + "tecnoballz/musics/high-score.mod", out + "a.mod", 1 << 20);
        Copy(std::string(Games) + "njam/data/ritam.s3m", out + "a.s3m", 1 << 20);
        Copy(std::string(Games) + "njam/data/dali.xm", out + "a.xm", 1 << 20);
        Copy(std::string(Games) + "pingus/data/music/the_big_march_in_space.it", out + "a.it",
             1 << 20);
    } else if (kind == "midi") {
        Copy(std::string(Games) + "openttd/baseset/openmsx/5432gone_redfarn.mid", out + "real.mid",
             1 << 20);
        WriteBytes(out + "tune.mid", songwriter::Midi(tune));
    } else {
        WriteBytes(out + "tune.sgt", songwriter::Segment(tune));
        // Repeats goes into the first field of the segment header, so this seed differs from
        // tune.sgt only there.
        tune.repeats = 2;
        WriteBytes(out + "repeats.sgt", songwriter::Segment(tune));
        WriteBytes(out + "style.sgt", songwriter::StyleSegment(tune));
    }
    return 0;
}
