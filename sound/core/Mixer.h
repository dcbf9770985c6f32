// The software mixer: channels of sources mixed into 16-bit stereo at one rate.
// The caller's thread changes channels through short calls under a lock; the
// output's thread mixes in small blocks under the same lock, so a call waits at
// most for one block. Whether a channel plays is read without the lock.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <memory>
#include <vector>

#include "sound/core/Resampler.h"
#include "sound/core/Source.h"
#include "sound/core/Threads.h"

namespace sound {

class Mixer {
public:
    Mixer(int rate, int channels);

    int Rate() const { return rate; }
    int Channels() const { return static_cast<int>(channels.size()); }

    // Starts source on channel (any channel that has nothing audible left when
    // channel is negative), replacing what it played. Returns the channel, or -1
    // when none is free or channel is out of range.
    int Play(int channel, std::shared_ptr<Source> source);
    // Silences the channel at once and lets go of its source.
    void Stop(int channel);
    // False for a channel out of range.
    bool SetVolume(int channel, int volume);  // 0..255
    bool SetSurround(int channel, bool on);
    void SetInterpolate(bool on);
    // True from Play until the last frame of the source has been played out by the
    // device (not only mixed), or until Stop.
    bool IsPlaying(int channel) const;
    // The source on the channel, null when none.
    std::shared_ptr<Source> SourceOf(int channel) const;

    // Output side. Mixes the next frames into out (interleaved 16-bit stereo).
    void Mix(int16_t* out, size_t frames);
    // Frames the device has played so far, counted like Mix's frames.
    void SetPlayed(uint64_t frames) { played.store(frames); }
    // Whether a sound has been mixed to its end and waits to be played out: only then
    // does the played count matter, and the output need not ask the device for it.
    bool WaitsForDevice() const;
    // An output that can drop what it has queued asks for flushes: after a start or
    // stop that leaves nothing else sounding, TakeFlush is true once, and until then
    // Mix gives silence (it would be dropped), so the change is heard at once.
    // wake(context) is called when a flush is asked for, so the output need not wait
    // for its next buffer to act on it.
    void EnableFlush(void (*wake_)(void*), void* context) {
        flushing = true;
        wake = wake_;
        wakeContext = context;
    }
    bool TakeFlush() { return flush.exchange(false); }

private:
    static const uint64_t kPlaying = UINT64_MAX;
    struct Channel {
        std::unique_ptr<Resampler> resampler;  // null when nothing plays
        int volume = 255;
        bool surround = false;
        // Also read without the lock, so a caller that asks whether a channel plays
        // over and over never holds up the mixing.
        std::atomic<bool> active{false};  // resampler is set
        // Mixed frames after the last frame of the source; kPlaying before its end.
        std::atomic<uint64_t> endFrame{kPlaying};
    };
    bool Busy(const Channel& channel) const;
    bool OthersBusy(int except) const;
    void MixBlock(int16_t* out, size_t frames);

    const int rate;
    mutable Lock lock;
    std::vector<Channel> channels;
    bool interpolate = true;
    uint64_t mixed = 0;
    std::atomic<uint64_t> played{0};
    bool flushing = false;
    void (*wake)(void*) = nullptr;
    void* wakeContext = nullptr;
    void AskFlush();
    std::atomic<bool> flush{false};
    std::vector<float> sum, scratch;
};

}  // namespace sound
