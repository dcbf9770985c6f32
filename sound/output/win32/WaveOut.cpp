#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "platform/CodePage.h"
#include "sound/core/Threads.h"
#include "sound/output/Output.h"

namespace sound {

namespace {

const int kBuffers = 4;
const DWORD kBufferFrames = 1102;  // 25 ms at 44100 Hz: 100 ms queued in all
// The position waveOut reports can run ahead of what is heard (Wine hands frames to
// the sound server, which holds some 50 ms more): a sound counts as played out only
// this long after the reported position has passed it, so a caller that closes the
// library as soon as a sound ends does not cut its tail.
const uint64_t kHiddenMilliseconds = 100;

std::string DeviceName(UINT id) {
    WAVEOUTCAPSW caps = {};
    if (waveOutGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return std::string();
    char name[sizeof caps.szPname];
    if (!platform::Cp1251FromUtf16(reinterpret_cast<const char16_t*>(caps.szPname), name,
                                   sizeof name))
        return "?";
    return name;
}

class WaveOutput : public Output {
public:
    explicit WaveOutput(Mixer& mixer_) : mixer(mixer_) {}
    ~WaveOutput() override {
        quit.store(true);
        if (event) SetEvent(event);
        thread.Join();
        if (device) {
            waveOutReset(device);
            for (WAVEHDR& header : headers)
                if (header.dwFlags & WHDR_PREPARED)
                    waveOutUnprepareHeader(device, &header, sizeof header);
            waveOutClose(device);
        }
        if (event) CloseHandle(event);
    }
    const std::string& Name() const override { return name; }

    bool Open() {
        if (waveOutGetNumDevs() == 0) return false;
        name = DeviceName(0);
        event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event) return false;
        mixer.EnableFlush(Wake, event);
        WAVEFORMATEX format = {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = static_cast<DWORD>(mixer.Rate());
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = format.nSamplesPerSec * 4;
        if (waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(event), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            device = nullptr;
            return false;
        }
        for (int i = 0; i < kBuffers; ++i) {
            memory[i].assign(kBufferFrames * 2, 0);
            WAVEHDR& header = headers[i];
            header.lpData = reinterpret_cast<LPSTR>(memory[i].data());
            header.dwBufferLength = kBufferFrames * 4;
            if (waveOutPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR)
                return false;
        }
        Feed();
        return thread.Start(Run, this);
    }

private:
    static void Wake(void* event) { SetEvent(static_cast<HANDLE>(event)); }
    static void Run(void* context) {
        WaveOutput& self = *static_cast<WaveOutput*>(context);
        // Late buffers are heard as gaps; mixing a buffer takes a fraction of its time.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        while (!self.quit.load()) {
            WaitForSingleObject(self.event, 50);
            if (self.quit.load()) break;
            if (self.mixer.TakeFlush()) {
                // Drop what is queued so a start or stop is heard at once; the
                // device's position starts again from zero.
                waveOutReset(self.device);
                self.base = self.submitted;
            }
            self.Feed();
        }
    }

    // Tells the mixer how far the device has played when that matters, then refills
    // every buffer that came back, in queue order.
    void Feed() {
        // Asking the position is a round trip to the system's own audio thread.
        MMTIME time = {};
        time.wType = TIME_SAMPLES;
        if (mixer.WaitsForDevice() &&
            waveOutGetPosition(device, &time, sizeof time) == MMSYSERR_NOERROR &&
            time.wType == TIME_SAMPLES) {
            uint64_t position = base + time.u.sample;
            uint64_t hidden = kHiddenMilliseconds * static_cast<uint64_t>(mixer.Rate()) / 1000;
            mixer.SetPlayed(position > hidden ? position - hidden : 0);
        }
        for (int i = 0; i < kBuffers; ++i) {
            WAVEHDR& header = headers[next];
            if (header.dwFlags & WHDR_INQUEUE) break;
            mixer.Mix(memory[next].data(), kBufferFrames);
            header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            if (waveOutWrite(device, &header, sizeof header) != MMSYSERR_NOERROR) break;
            submitted += kBufferFrames;
            next = (next + 1) % kBuffers;
        }
    }

    Mixer& mixer;
    std::string name;
    HANDLE event = nullptr;
    HWAVEOUT device = nullptr;
    WAVEHDR headers[kBuffers] = {};
    std::vector<int16_t> memory[kBuffers];
    int next = 0;
    uint64_t submitted = 0, base = 0;
    std::atomic<bool> quit{false};
    Thread thread;
};

}  // namespace

std::unique_ptr<Output> OpenWaveOut(Mixer& mixer) {
    std::unique_ptr<WaveOutput> output(new WaveOutput(mixer));
    if (!output->Open()) return nullptr;
    return std::unique_ptr<Output>(output.release());
}

std::vector<std::string> WaveOutDevices() {
    std::vector<std::string> names;
    UINT count = waveOutGetNumDevs();
    for (UINT id = 0; id < count; ++id) names.push_back(DeviceName(id));
    return names;
}

}  // namespace sound
