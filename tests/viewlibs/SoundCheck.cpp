// The players with the real fmod.dll, for the recording check (sound-check):
//   viewlibs_sound_check play <TEZV_name> <memory|file> <path> [stop after ms]
//       views the file through the player; prints what Show returned and took
//   viewlibs_sound_check compare <recording.wav> <reference.raw> <min SNR dB>
//       lines the reference (16-bit stereo 44100 Hz) up with the recording by
//       cross-correlation and compares them
//   viewlibs_sound_check loud <recording.wav> <min level>
//       the loudest tenth of a second of the recording, RMS of full scale
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "contracts/ViewLib.h"
#include "platform/System.h"
#include "tests/support/TestFiles.h"

namespace {

DWORD StopAfter = 0;

void CALLBACK PressStop(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND window = FindWindowW(L"#32770", L"Ver Ediva Player");
    if (!window) window = FindWindowW(L"#32770", L"Vaz Adedi Player");
    if (!window) return;
    KillTimer(nullptr, timer);
    PostMessageW(window, WM_COMMAND, 1001, 0);
}

int Play(const char* dll, const char* mode, const char* path) {
    std::string module = ProgramFolder() + "Plug\\" + dll + ".dll";
    platform::Module library = platform::OpenModule(module.c_str());
    if (!library) {
        printf("cannot load %s\n", module.c_str());
        return 1;
    }
    auto init =
        reinterpret_cast<ViewMainInitsFn>(platform::FindExport(library, VIEW_MAIN_INITS_EXPORT));
    auto done =
        reinterpret_cast<ViewDeleteAllFn>(platform::FindExport(library, VIEW_DELETE_ALL_EXPORT));
    ViewOps ops = {};
    std::string folder = ScratchFolder("viewlibs-sound");
    if (!init || !done || !init(folder.c_str(), &ops)) {
        printf("cannot bind %s\n", dll);
        return 1;
    }
    std::vector<uint8_t> data = ReadBytes(path);
    bool set = strcmp(mode, "memory") == 0
                   ? ops.SetSource(1, static_cast<uint32_t>(data.size()), data.data(), path, "")
                   : ops.SetSource(2, static_cast<uint32_t>(data.size()), nullptr, path, "");
    if (!set) {
        printf("SetSource: %s\n", ops.GetMessageText());
        return 1;
    }
    if (StopAfter) SetTimer(nullptr, 0, StopAfter, PressStop);
    DWORD start = GetTickCount();
    bool shown = ops.Show(static_cast<HINSTANCE>(library), nullptr);
    printf("Show: %d after %lu ms; message %s\n", shown, GetTickCount() - start,
           ops.GetMessageText());
    done();
    platform::CloseModule(library);
    return shown ? 0 : 1;
}

// Interleaved 16-bit stereo frames of a WAV file as parecord writes it.
bool ReadWave(const char* path, std::vector<int16_t>* samples) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size;
        memcpy(&size, &bytes[at + 4], 4);
        if (memcmp(&bytes[at], "data", 4) == 0) {
            size_t count = (bytes.size() - at - 8) / 2;
            samples->resize(count);
            memcpy(samples->data(), &bytes[at + 8], count * 2);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

std::vector<double> Left(const std::vector<int16_t>& samples) {
    std::vector<double> side(samples.size() / 2);
    for (size_t i = 0; i < side.size(); ++i) side[i] = samples[2 * i] / 32768.0;
    return side;
}

// The offset of reference's first frame in recording where they line up best:
// coarsely on sums of 32 frames, then on the frames around that.
long BestLag(const std::vector<double>& recording, const std::vector<double>& reference) {
    auto sums = [](const std::vector<double>& side) {
        std::vector<double> out(side.size() / 32);
        for (size_t i = 0; i < out.size(); ++i) {
            for (size_t j = 0; j < 32; ++j) out[i] += fabs(side[i * 32 + j]);
        }
        return out;
    };
    std::vector<double> r = sums(recording), f = sums(reference);
    auto score = [](const std::vector<double>& a, const std::vector<double>& b, long lag,
                    size_t step) {
        double total = 0;
        for (size_t i = 0; i < b.size(); i += step) {
            long j = lag + static_cast<long>(i);
            if (j >= 0 && j < static_cast<long>(a.size())) total += a[j] * b[i];
        }
        return total;
    };
    long coarse = 0;
    double best = -1;
    for (long lag = -static_cast<long>(f.size()); lag < static_cast<long>(r.size()); ++lag) {
        double s = score(r, f, lag, 1);
        if (s > best) best = s, coarse = lag;
    }
    // The envelope only narrows it down: the sound itself, every other frame over
    // a tenth of a second each way, then every frame close by.
    long wide = coarse * 32;
    best = -1e300;
    for (long lag = coarse * 32 - 4410; lag <= coarse * 32 + 4410; ++lag) {
        double s = score(recording, reference, lag, 2);
        if (s > best) best = s, wide = lag;
    }
    long fine = wide;
    best = -1e300;
    for (long lag = wide - 4; lag <= wide + 4; ++lag) {
        double s = score(recording, reference, lag, 1);
        if (s > best) best = s, fine = lag;
    }
    return fine;
}

// Recording and output may each drop or repeat a few milliseconds under load, so
// the reference is compared a tenth of a second at a time, each piece lined up
// near the overall lag by itself. Pieces of silence in the reference are skipped.
int Compare(const char* recordingPath, const char* referencePath, double minSnr) {
    std::vector<int16_t> recorded, reference;
    if (!ReadWave(recordingPath, &recorded)) {
        printf("no recording in %s\n", recordingPath);
        return 1;
    }
    std::vector<uint8_t> raw = ReadBytes(referencePath);
    reference.resize(raw.size() / 2);
    memcpy(reference.data(), raw.data(), reference.size() * 2);
    std::vector<double> r = Left(recorded), f = Left(reference);
    long lag = BestLag(r, f);
    const size_t piece = 4410;
    const long reach = 1024;
    int loud = 0, matching = 0;
    std::vector<double> snrs;
    for (size_t start = 0; start + piece <= f.size(); start += piece) {
        double signal = 0;
        for (size_t i = start; i < start + piece; ++i) signal += f[i] * f[i];
        if (signal / piece < 1e-4) continue;
        ++loud;
        double best = 0;
        for (long shift = lag - reach; shift <= lag + reach; ++shift) {
            long first = shift + static_cast<long>(start);
            if (first < 0 || first + static_cast<long>(piece) > static_cast<long>(r.size())) {
                continue;
            }
            double noise = 0;
            for (size_t i = 0; i < piece && noise < signal; ++i) {
                double d = r[first + i] - f[start + i];
                noise += d * d;
            }
            double snr = noise > 0 ? 10 * log10(signal / noise) : 200;
            if (snr > best) best = snr;
        }
        snrs.push_back(best);
        if (best >= minSnr) ++matching;
    }
    printf("lag %ld frames; %d of %d sounding tenths of a second match at %.0f dB or more\n", lag,
           matching, loud, minSnr);
    return loud > 0 && matching * 10 >= loud * 9 ? 0 : 1;
}

int Loud(const char* recordingPath, double minLevel) {
    std::vector<int16_t> recorded;
    if (!ReadWave(recordingPath, &recorded)) {
        printf("no recording in %s\n", recordingPath);
        return 1;
    }
    std::vector<double> r = Left(recorded);
    double loudest = 0;
    for (size_t start = 0; start + 4410 <= r.size(); start += 2205) {
        double sum = 0;
        for (size_t i = start; i < start + 4410; ++i) sum += r[i] * r[i];
        loudest = fmax(loudest, sqrt(sum / 4410));
    }
    printf("loudest 0.1 s: RMS %.4f of full scale, %.1f s recorded\n", loudest, r.size() / 44100.0);
    return loudest >= minLevel ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && strcmp(argv[1], "play") == 0) {
        if (argc > 5) StopAfter = static_cast<DWORD>(atoi(argv[5]));
        return Play(argv[2], argv[3], argv[4]);
    }
    if (argc >= 5 && strcmp(argv[1], "compare") == 0)
        return Compare(argv[2], argv[3], atof(argv[4]));
    if (argc >= 4 && strcmp(argv[1], "loud") == 0) return Loud(argv[2], atof(argv[3]));
    printf("usage: see the top of SoundCheck.cpp\n");
    return 2;
}
