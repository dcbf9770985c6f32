// Plays sound files through fmod.dll, and checks recordings of what the sound card
// gave out against reference decodings. Driven by play-check, which records.
//   sound_play_check play <file> file|memory <surround 0|1> <stop after ms, 0: to the end>
//                    [spin: poll without pausing, as the sound player does]
//   sound_play_check twice <file>
//   sound_play_check match <recording.wav> <reference.raw> <surround 0|1>
//   sound_play_check stop <recording.wav> <reference.raw> <stopped after ms>
//   sound_play_check again <recording.wav> <reference.raw>
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound/api/fmod.h"
#include "tests/sound/Recording.h"

using namespace soundtest;

namespace {

const double kRate = 44100;
const double kMinSnr = 40;

double Milliseconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool ReadFile(const char* path, std::vector<char>* bytes) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        bytes->insert(bytes->end(), block, block + got);
    fclose(file);
    return true;
}

// One playing as the sound player does it; false with a word on stderr on failure.
bool PlayOnce(const char* path, bool memory, bool surround, int stopAfter, bool spin) {
    if (!FSOUND_Init(44100, 32, 0)) {
        fprintf(stderr, "FSOUND_Init failed: %d\n", FSOUND_GetError());
        return false;
    }
    std::vector<char> bytes;
    FSOUND_STREAM* stream;
    if (memory) {
        if (!ReadFile(path, &bytes)) return false;
        stream = FSOUND_Stream_OpenFile(bytes.data(), 0x28051, static_cast<int>(bytes.size()));
    } else {
        stream = FSOUND_Stream_OpenFile(path, 0x20051, 0);
    }
    if (!stream) {
        fprintf(stderr, "FSOUND_Stream_OpenFile failed: %d\n", FSOUND_GetError());
        FSOUND_Close();
        return false;
    }
    FSOUND_SetMixer(FSOUND_MIXER_QUALITY_AUTODETECT);
    // A new Wine process is busy for a while (its own start, the sound server's new
    // client); on a loaded machine that alone can break up the first second of sound.
    Sleep(500);
    printf("driver %s\n", FSOUND_GetDriverName(FSOUND_GetDriver()));
    double start = Milliseconds();
    int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    FSOUND_SetSurround(channel, surround ? 1 : 0);
    FSOUND_SetVolumeAbsolute(channel, 255);
    bool ok = channel >= 0;
    while (ok && FSOUND_IsPlaying(channel)) {
        if (spin) {
            MSG message;
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        } else {
            Sleep(5);
        }
        double now = Milliseconds() - start;
        if (stopAfter > 0 && now >= stopAfter) {
            FSOUND_Stream_Stop(stream);
            printf("stopped after %.1f ms\n", now);
            break;
        }
        if (now > 120000) ok = false;
    }
    printf("played for %.1f ms\n", Milliseconds() - start);
    FSOUND_Stream_Close(stream);
    FSOUND_Close();
    return ok;
}

bool LoadReference(const char* path, std::vector<int16_t>* frames) {
    std::vector<char> bytes;
    if (!ReadFile(path, &bytes) || bytes.size() < 4) return false;
    frames->resize(bytes.size() / 4 * 2);
    memcpy(frames->data(), bytes.data(), frames->size() * 2);
    return true;
}

struct Pair {
    std::vector<double> recLeft, recRight, refLeft, refRight;
};

bool Load(const char* recording, const char* reference, Pair* pair) {
    std::vector<int16_t> rec, ref;
    if (!ReadRecording(recording, &rec) || !LoadReference(reference, &ref)) {
        fprintf(stderr, "cannot read %s or %s\n", recording, reference);
        return false;
    }
    pair->recLeft = SideOf(rec, 0);
    pair->recRight = SideOf(rec, 1);
    pair->refLeft = SideOf(ref, 0);
    pair->refRight = SideOf(ref, 1);
    printf("recording %.2f s, reference %.2f s\n", pair->recLeft.size() / kRate,
           pair->refLeft.size() / kRate);
    return true;
}

// The reference found in the recording, starting near lag, both sides at kMinSnr or
// better. It is compared in 100 ms pieces, each lined up on its own: a loaded
// machine's sound server may drop or delay a few milliseconds, which shifts all
// that follows and would count as noise under one lag for the whole. Nine pieces
// in ten must match, and the last; a fault in the samples themselves spoils them all.
bool Matches(const Pair& pair, long lag, bool surround) {
    const size_t piece = 4410;
    const long reach = 2205;
    std::vector<double> right = pair.refRight;
    if (surround)
        for (double& value : right) value = -value;
    int sounding = 0, found = 0, clean = 0;
    double signal = 0, noise = 0;
    long shift = lag, lowest = lag, highest = lag;
    // Whole pieces from the start, and one more that ends with the sound's last frame:
    // a tail cut short must show.
    std::vector<size_t> starts;
    for (size_t start = 0; start + piece <= pair.refLeft.size(); start += piece)
        starts.push_back(start);
    if (pair.refLeft.size() % piece != 0 && pair.refLeft.size() > piece)
        starts.push_back(pair.refLeft.size() - piece);
    bool tail = false;
    for (size_t start : starts) {
        std::vector<double> left(pair.refLeft.begin() + start,
                                 pair.refLeft.begin() + start + piece);
        double energy = 0;
        for (double value : left) energy += value * value;
        if (energy < piece * 1e-6) continue;  // silence lines up with anything
        ++sounding;
        long from = static_cast<long>(start) + shift - reach;
        if (from < 0 ||
            from + static_cast<long>(piece) + 2 * reach > static_cast<long>(pair.recLeft.size()))
            continue;
        ++found;
        std::vector<double> window(pair.recLeft.begin() + from,
                                   pair.recLeft.begin() + from + piece + 2 * reach);
        long at = from + BestLag(window, left);
        std::vector<double> other(right.begin() + start, right.begin() + start + piece);
        double leftSnr = AlignedSnr(pair.recLeft, left, at, nullptr);
        double rightSnr = AlignedSnr(pair.recRight, other, at, nullptr);
        if (leftSnr < kMinSnr || rightSnr < kMinSnr) continue;
        ++clean;
        if (start == starts.back()) tail = true;
        shift = at - static_cast<long>(start);
        lowest = std::min(lowest, shift);
        highest = std::max(highest, shift);
        for (size_t k = 0; k < piece; ++k) {
            double l = pair.recLeft[static_cast<size_t>(at) + k],
                   r = pair.recRight[static_cast<size_t>(at) + k];
            signal += left[k] * left[k] + other[k] * other[k];
            noise += (left[k] - l) * (left[k] - l) + (other[k] - r) * (other[k] - r);
        }
    }
    double snr = signal == 0 ? -200 : noise > 0 ? 10 * log10(signal / noise) : 200;
    printf(
        "%d sounding pieces of 100 ms, %d in the recording, %d matching at %.1f dB%s; "
        "lag %ld..%ld\n",
        sounding, found, clean, snr, tail ? "" : ", not the last", lowest, highest);
    return sounding > 0 && found * 10 >= sounding * 9 && clean * 10 >= found * 9 &&
           snr >= kMinSnr && tail;
}

int Match(const char* recording, const char* reference, bool surround) {
    Pair pair;
    if (!Load(recording, reference, &pair)) return 1;
    long lag = BestLag(pair.recLeft, pair.refLeft);
    // Nearly all of the sound must be in the recording.
    return Matches(pair, lag, surround) ? 0 : 1;
}

int Stop(const char* recording, const char* reference, double stoppedAfter) {
    Pair pair;
    if (!Load(recording, reference, &pair)) return 1;
    // Line up on what was heard before the stop; the start of a sound reaches the
    // sink some 50 ms later than a stop does.
    size_t played = static_cast<size_t>((stoppedAfter - 150) / 1000 * kRate);
    std::vector<double> head(pair.refLeft.begin(),
                             pair.refLeft.begin() + std::min(played, pair.refLeft.size()));
    long lag = BestLag(pair.recLeft, head);
    Pair cut = pair;
    cut.refLeft = head;
    cut.refRight.resize(head.size());
    if (!Matches(cut, lag, false)) return 1;
    long last =
        LastLoud(pair.recLeft, static_cast<size_t>(std::max(lag, 0L)), pair.recLeft.size(), 0.003);
    // The first frame of the reference that is not silence, and how long the
    // recording sounds after it, against how long the player let it play.
    long first = FirstLoud(pair.refLeft, 0, 0.003);
    double heard = (last - (lag + first)) / kRate * 1000;
    double after = heard - (stoppedAfter - first / kRate * 1000);
    printf("heard %.1f ms from the first sound, stopped %.1f ms after it: %.1f ms after the stop\n",
           heard, stoppedAfter - first / kRate * 1000, after);
    return after <= 100 ? 0 : 1;
}

int Again(const char* recording, const char* reference) {
    Pair pair;
    if (!Load(recording, reference, &pair)) return 1;
    long first = BestLag(pair.recLeft, pair.refLeft);
    if (!Matches(pair, first, false)) return 1;
    // Silence the first playing and look for the second.
    Pair rest = pair;
    for (size_t i = 0; i < pair.refLeft.size(); ++i) {
        long at = first + static_cast<long>(i);
        if (at >= 0 && at < static_cast<long>(rest.recLeft.size()))
            rest.recLeft[static_cast<size_t>(at)] = 0;
    }
    long second = BestLag(rest.recLeft, pair.refLeft);
    printf("second playing %.2f s after the first\n", (second - first) / kRate);
    if (labs(second - first) < static_cast<long>(pair.refLeft.size())) return 1;
    return Matches(pair, second, false) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::string command = argc > 1 ? argv[1] : "";
    bool spin = argc == 7 && !strcmp(argv[6], "spin");
    if (command == "play" && (argc == 6 || spin))
        return PlayOnce(argv[2], !strcmp(argv[3], "memory"), atoi(argv[4]) != 0, atoi(argv[5]),
                        spin)
                   ? 0
                   : 1;
    if (command == "twice" && argc == 3) {
        bool first = PlayOnce(argv[2], false, false, 0, false);
        return first && PlayOnce(argv[2], false, false, 0, false) ? 0 : 1;
    }
    if (command == "match" && argc == 5) return Match(argv[2], argv[3], atoi(argv[4]) != 0);
    if (command == "stop" && argc == 5) return Stop(argv[2], argv[3], atof(argv[4]));
    if (command == "again" && argc == 4) return Again(argv[2], argv[3]);
    fprintf(stderr, "usage: see the head of PlayCheck.cpp\n");
    return 2;
}
