// Reads a source at its own rate and gives frames at the mixing rate.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "sound/core/Source.h"

namespace sound {

// The windowed-sinc kernel for one rate ratio, shared by every channel that plays
// at that ratio; built once, read only afterwards.
class SincKernel {
public:
    SincKernel(int sourceRate, int outputRate);
    // Taps either side of the position.
    int Half() const { return half; }
    // Weights of the 2*Half() inputs around a position with fraction phase/Phases.
    const float* Row(int phase) const { return &table[static_cast<size_t>(phase) * 2 * half]; }
    static const int Phases = 256;

private:
    int half;
    std::vector<float> table;  // (Phases + 1) rows of 2*half weights
};

class Resampler {
public:
    Resampler(std::shared_ptr<Source> source, int outputRate);
    // Writes up to frames stereo frames at the output rate into out; returns how many,
    // fewer only at the end of the source. interpolate picks the sinc kernel over the
    // nearest sample.
    size_t Render(float* out, size_t frames, bool interpolate);
    const std::shared_ptr<Source>& Owner() const { return source; }

private:
    // Makes frames up to index last (relative to the buffer) readable; past the end
    // of the source they read as silence.
    void Fill(size_t last);

    std::shared_ptr<Source> source;
    std::unique_ptr<SincKernel> kernel;
    bool same;                  // source at the output rate: frames pass through untouched
    uint64_t step;              // source frames per output frame, 32.32 fixed point
    std::vector<float> buffer;  // stereo frames; index 0 is the oldest kept
    size_t filled = 0;          // frames in buffer
    size_t position = 0;        // integer part of the read position, in buffer
    uint32_t fraction = 0;
    size_t end = SIZE_MAX;  // buffer index where the source ended
};

}  // namespace sound
