// What playing an MP3 through fmod.dll costs a small player that waits, not spins.
//   sound_play_bench cost <file> <seconds>: processor time and memory while playing
//   sound_play_bench start <file>: the time from FSOUND_Stream_Play to the first sound
//       heard on the default recording device (the sound server's monitor of the sink)
#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "sound/api/fmod.h"

namespace {

const int kBuffers = 50;
const DWORD kFrames = 441;  // 10 ms per recording buffer

double Now() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double ProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
}

// Memory in MiB: what the process has committed for itself, and its working set.
void Memory(double* committed, double* resident) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    *committed = counters.PagefileUsage / 1048576.0;
    *resident = counters.WorkingSetSize / 1048576.0;
}

// Records the default device in 10 ms buffers, noting when each came back.
struct Recorder {
    HWAVEIN device = nullptr;
    HANDLE event = nullptr;
    WAVEHDR headers[kBuffers] = {};
    std::vector<int16_t> memory[kBuffers];
    int next = 0;
    double firstLoudTime = 0;

    bool Open() {
        event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
        if (waveInOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0,
                       CALLBACK_EVENT) != MMSYSERR_NOERROR)
            return false;
        for (int i = 0; i < kBuffers; ++i) {
            memory[i].assign(kFrames * 2, 0);
            headers[i].lpData = reinterpret_cast<LPSTR>(memory[i].data());
            headers[i].dwBufferLength = kFrames * 4;
            waveInPrepareHeader(device, &headers[i], sizeof headers[i]);
            waveInAddBuffer(device, &headers[i], sizeof headers[i]);
        }
        return waveInStart(device) == MMSYSERR_NOERROR;
    }
    // Takes the buffers that came back; after since, notes when the first loud frame
    // was captured: now, less the frames received after it.
    void Poll(double since) {
        double now = Now();
        std::vector<int16_t> got;
        while (headers[next].dwFlags & WHDR_DONE) {
            WAVEHDR& header = headers[next];
            got.insert(got.end(), memory[next].begin(),
                       memory[next].begin() + header.dwBytesRecorded / 2);
            header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            waveInAddBuffer(device, &header, sizeof header);
            next = (next + 1) % kBuffers;
        }
        size_t count = got.size() / 2;
        for (size_t i = 0; i < count && since > 0 && firstLoudTime == 0; ++i) {
            if (abs(got[2 * i]) > 300 || abs(got[2 * i + 1]) > 300)
                firstLoudTime = now - static_cast<double>(count - i) / 44100;
        }
    }
    void Close() {
        waveInReset(device);
        for (WAVEHDR& header : headers) waveInUnprepareHeader(device, &header, sizeof header);
        waveInClose(device);
        CloseHandle(event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool cost = argc == 4 && !strcmp(argv[1], "cost");
    bool start = argc == 3 && !strcmp(argv[1], "start");
    if (!cost && !start) {
        fprintf(stderr, "usage: sound_play_bench cost <file> <seconds> | start <file>\n");
        return 2;
    }
    double seconds = cost ? atof(argv[3]) : 5;
    Recorder recorder;
    bool recording = start && recorder.Open();
    if (start && !recording) {
        fprintf(stderr, "no recording device\n");
        return 1;
    }
    double committedBefore, residentBefore;
    Memory(&committedBefore, &residentBefore);
    if (!FSOUND_Init(44100, 32, 0)) {
        fprintf(stderr, "FSOUND_Init failed: %d\n", FSOUND_GetError());
        return 1;
    }
    FSOUND_STREAM* stream = FSOUND_Stream_OpenFile(argv[2], 0x20051, 0);
    if (!stream) {
        fprintf(stderr, "FSOUND_Stream_OpenFile failed: %d\n", FSOUND_GetError());
        return 1;
    }
    // The recorder hears silence first.
    for (int i = 0; i < 30; ++i) {
        Sleep(10);
        if (recording) recorder.Poll(0);
    }
    double begin = Now();
    int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    FSOUND_SetVolumeAbsolute(channel, 255);
    double processorStart = ProcessorSeconds();
    double committedPeak = 0, residentPeak = 0;
    int polls = 0;
    // The player's loop: wait, look, and take a measurement.
    while (FSOUND_IsPlaying(channel) && Now() - begin < seconds) {
        if (recording) {
            WaitForSingleObject(recorder.event, 5);
            recorder.Poll(begin);
            if (recorder.firstLoudTime != 0) break;
        } else {
            Sleep(20);
        }
        // Memory now and then: asking costs processor time too.
        if (++polls % 25 == 0) {
            double committed, resident;
            Memory(&committed, &resident);
            if (committed > committedPeak) committedPeak = committed;
            if (resident > residentPeak) residentPeak = resident;
        }
    }
    double wall = Now() - begin;
    double processor = ProcessorSeconds() - processorStart;
    if (start) {
        if (recorder.firstLoudTime != 0)
            printf("first sound heard %.1f ms after FSOUND_Stream_Play\n",
                   (recorder.firstLoudTime - begin) * 1000);
        else
            printf("no sound heard\n");
        recorder.Close();
    } else {
        printf("played %.1f s: processor %.2f s, %.2f %% of one core\n", wall, processor,
               100 * processor / wall);
        printf(
            "committed memory: %.1f MiB before FSOUND_Init, at most %.1f MiB while playing: "
            "+%.1f MiB\n",
            committedBefore, committedPeak, committedPeak - committedBefore);
        printf(
            "working set: %.1f MiB before FSOUND_Init, at most %.1f MiB while playing: "
            "+%.1f MiB\n",
            residentBefore, residentPeak, residentPeak - residentBefore);
    }
    FSOUND_Stream_Close(stream);
    FSOUND_Close();
    return 0;
}
