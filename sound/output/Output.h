// Where the mixed sound goes: the sound card, nowhere, or memory for tests.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "sound/core/Mixer.h"

namespace sound {

class Output {
public:
    virtual ~Output() {}
    // The device's own name (Windows-1251).
    virtual const std::string& Name() const = 0;
};

// The sound card through waveOut, fed by a mixing thread of its own with about
// 100 ms queued. Null when there is no device or it will not open (not on Windows).
std::unique_ptr<Output> OpenWaveOut(Mixer& mixer);
// A thread that mixes in real time and drops the result.
std::unique_ptr<Output> OpenNoSound(Mixer& mixer);
// Names of the waveOut devices, in driver order (empty where there is none).
std::vector<std::string> WaveOutDevices();

// Mixes only when told, into memory: the tests' device.
class CaptureOutput : public Output {
public:
    explicit CaptureOutput(Mixer& mixer_) : mixer(mixer_) {}
    const std::string& Name() const override { return name; }
    // Mixes frames more and appends them to Samples(); with played true the device
    // counts them as played at once, otherwise they wait for Play.
    void Render(size_t frames, bool played = true);
    // The device plays frames of what was rendered.
    void Play(size_t frames);
    const std::vector<int16_t>& Samples() const { return samples; }
    void Clear() { samples.clear(); }

private:
    Mixer& mixer;
    std::string name = "Capture";
    std::vector<int16_t> samples;
    uint64_t rendered = 0, playedFrames = 0;
};

}  // namespace sound
