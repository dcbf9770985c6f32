/*
 * Mixes each channel's resampler into interleaved 16-bit stereo, one block of at most kBlock
 * frames per hold of the lock. Play and Stop swap a channel's resampler under that lock and let
 * the old one be destroyed after it. A channel stays audible until the device's played count
 * reaches its endFrame, and both are read without the lock. With flushing on, a start or stop that
 * leaves nothing else sounding sets flush, which keeps blocks silent until the output takes it.
 */
#include "sound/core/Mixer.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace sound {

namespace {

const size_t kBlock = 256;  // frames mixed under one hold of the lock

// Clips to 16 bits: 1.0 scales to 32768 and gives 32767, and -1.0 gives -32768.
int16_t Saturate(float value) {
    float scaled = value * 32768.0f;
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(lrintf(scaled));
}

}  // namespace

Mixer::Mixer(int rate_, int count) : rate(rate_), channels(static_cast<size_t>(count)) {
    sum.resize(kBlock * 2);
    scratch.resize(kBlock * 2);
}

// Busy while still rendering (kPlaying) or until the device has played endFrame frames: endFrame
// 5220 with played 5000 is still heard.
bool Mixer::Busy(const Channel& channel) const {
    if (!channel.active.load()) return false;
    uint64_t end = channel.endFrame.load();
    return end == kPlaying || played.load() < end;
}

bool Mixer::OthersBusy(int except) const {
    for (size_t i = 0; i < channels.size(); ++i)
        if (static_cast<int>(i) != except && Busy(channels[i])) return true;
    return false;
}

int Mixer::Play(int channel, std::shared_ptr<Source> source) {
    if (!source || channel >= Channels()) return -1;
    // The kernel is built here, on the caller's thread, not under the lock.
    std::unique_ptr<Resampler> resampler(new Resampler(std::move(source), rate));
    // Declared outside the locked block, so the replaced resampler is destroyed after the lock is
    // left.
    std::unique_ptr<Resampler> old;
    {
        Guard hold(lock);
        // Takes the lowest channel that is not busy, including one whose sound was fully played
        // out.
        if (channel < 0) {
            for (size_t i = 0; i < channels.size(); ++i) {
                if (!Busy(channels[i])) {
                    channel = static_cast<int>(i);
                    break;
                }
            }
            if (channel < 0) return -1;
        }
        Channel& target = channels[static_cast<size_t>(channel)];
        old = std::move(target.resampler);
        target.resampler = std::move(resampler);
        target.volume = 255;
        target.surround = false;
        // endFrame is reset before active is set, so a lock-free reader never pairs the new
        // channel with the old end.
        target.endFrame.store(kPlaying);
        target.active.store(true);
        if (flushing && !OthersBusy(channel)) AskFlush();
    }
    return channel;
}

void Mixer::AskFlush() {
    flush.store(true);
    if (wake) wake(wakeContext);
}

void Mixer::Stop(int channel) {
    if (channel < 0 || channel >= Channels()) return;
    std::unique_ptr<Resampler> old;
    {
        Guard hold(lock);
        Channel& target = channels[static_cast<size_t>(channel)];
        if (!target.resampler) return;
        // Read before active is cleared, which would make Busy false.
        bool sounding = Busy(target);
        target.active.store(false);
        old = std::move(target.resampler);
        if (flushing && sounding && !OthersBusy(channel)) AskFlush();
    }
    // old's source, if no one else holds it, closes here, outside the lock.
}

bool Mixer::SetVolume(int channel, int volume) {
    if (channel < 0 || channel >= Channels() || volume < 0 || volume > 255) return false;
    Guard hold(lock);
    channels[static_cast<size_t>(channel)].volume = volume;
    return true;
}

bool Mixer::SetSurround(int channel, bool on) {
    if (channel < 0 || channel >= Channels()) return false;
    Guard hold(lock);
    channels[static_cast<size_t>(channel)].surround = on;
    return true;
}

void Mixer::SetInterpolate(bool on) {
    Guard hold(lock);
    interpolate = on;
}

bool Mixer::IsPlaying(int channel) const {
    if (channel < 0 || channel >= Channels()) return false;
    return Busy(channels[static_cast<size_t>(channel)]);
}

bool Mixer::WaitsForDevice() const {
    for (const Channel& channel : channels) {
        uint64_t end = channel.endFrame.load();
        if (channel.active.load() && end != kPlaying && played.load() < end) return true;
    }
    return false;
}

std::shared_ptr<Source> Mixer::SourceOf(int channel) const {
    if (channel < 0 || channel >= Channels()) return nullptr;
    Guard hold(lock);
    const Channel& target = channels[static_cast<size_t>(channel)];
    return target.resampler ? target.resampler->Owner() : nullptr;
}

void Mixer::Mix(int16_t* out, size_t frames) {
    while (frames > 0) {
        // 600 frames are mixed as 256, 256 and 88, so Play or Stop wait for one block at most.
        size_t block = std::min(frames, kBlock);
        {
            Guard hold(lock);
            MixBlock(out, block);
        }
        out += block * 2;
        frames -= block;
    }
}

void Mixer::MixBlock(int16_t* out, size_t frames) {
    std::fill(sum.begin(), sum.begin() + frames * 2, 0.0f);
    for (Channel& channel : channels) {
        // While a flush waits, no channel is rendered, so the block is silent and no source
        // advances.
        if (flush.load()) break;
        if (!channel.resampler || channel.endFrame.load() != kPlaying) continue;
        size_t got = channel.resampler->Render(scratch.data(), frames, interpolate);
        if (got < frames) {
            // mixed 5120 and got 100 give endFrame 5220.
            channel.endFrame.store(mixed + got);
        }
        // Volume 255 is unit gain; 128 is about 0.5.
        float gain = static_cast<float>(channel.volume) / 255.0f;
        // Surround: the right side in opposite phase, which a matrix decoder sends
        // to the rear.
        float right = channel.surround ? -gain : gain;
        for (size_t i = 0; i < got; ++i) {
            sum[2 * i] += scratch[2 * i] * gain;
            sum[2 * i + 1] += scratch[2 * i + 1] * right;
        }
    }
    for (size_t i = 0; i < frames * 2; ++i) out[i] = Saturate(sum[i]);
    // Silent blocks count too, in the frame units the output passes to SetPlayed.
    mixed += frames;
}

}  // namespace sound
