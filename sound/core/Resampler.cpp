/*
 * Converts a source's frame rate to the mixing rate. A windowed-sinc table is built for the rate
 * pair, and Render walks a 32.32 fixed-point read position through a buffer of source frames. At
 * each position it blends the two table rows around the fraction, or takes the nearest frame. Fill
 * tops up the buffer from the source and pads silence past its end; equal rates bypass all of
 * this.
 */
#include "sound/core/Resampler.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace sound {

namespace {

const double kPi = 3.14159265358979323846;
const size_t kChunk = 1024;  // frames asked of the source at a time
const double kBeta = 8.6;    // Kaiser window: about 90 dB stop band

// Modified Bessel function of order zero by its power series: each term is the last times
// (x/2k)^2, and the sum stops once a term no longer changes it, or after 39 terms.
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

}  // namespace

SincKernel::SincKernel(int sourceRate, int outputRate) {
    // The pass band ends a little below the lower of the two Nyquist rates, so the
    // transition band of a finite kernel stays clear of aliasing.
    double cutoff = 0.92 * std::min(1.0, static_cast<double>(outputRate) / sourceRate);
    // Lower cutoffs get wider kernels: 44100 to 22050 gives cutoff 0.46 and half 35 (70 taps),
    // while any upsampling gives cutoff 0.92 and half 18.
    half = static_cast<int>(ceil(16 / cutoff));
    // One extra row, so that Row(phase + 1) at phase 255 exists; row 256 is offset 1.0.
    table.resize(static_cast<size_t>(Phases + 1) * 2 * half);
    double norm = BesselI0(kBeta);
    for (int phase = 0; phase <= Phases; ++phase) {
        double offset = static_cast<double>(phase) / Phases;
        float* row = &table[static_cast<size_t>(phase) * 2 * half];
        double sum = 0;
        for (int k = 0; k < 2 * half; ++k) {
            double d = (k - half + 1) - offset;  // distance from the position, in inputs
            double x = d / half;
            double window = fabs(x) >= 1 ? 0 : BesselI0(kBeta * sqrt(1 - x * x)) / norm;
            double arg = kPi * cutoff * d;
            double sinc = arg == 0 ? 1 : sin(arg) / arg;
            row[k] = static_cast<float>(cutoff * sinc * window);
            sum += row[k];
        }
        // Unity gain at every phase: a constant input stays constant.
        for (int k = 0; k < 2 * half; ++k) row[k] = static_cast<float>(row[k] / sum);
    }
}

Resampler::Resampler(std::shared_ptr<Source> source_, int outputRate) : source(std::move(source_)) {
    int rate = source->Rate();
    same = rate == outputRate;
    // 22050 to 44100 gives 2^31, half a source frame per output frame.
    step = (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(outputRate);
    if (same) return;
    kernel.reset(new SincKernel(rate, outputRate));
    // Silence before the first frame, so the kernel has inputs on its left.
    position = kernel->Half();
    filled = position;
    buffer.assign(filled * 2, 0.0f);
}

void Resampler::Fill(size_t last) {
    while (filled <= last) {
        // At least kChunk frames per pass; once the end is known nothing more is read and the
        // whole request is silence.
        size_t want = std::max(kChunk, last + 1 - filled);
        buffer.resize((filled + want) * 2);
        size_t got = 0;
        if (end == SIZE_MAX) {
            got = source->Read(&buffer[filled * 2], want);
            if (got > want) got = want;
            if (got < want) end = filled + got;
        }
        memset(&buffer[(filled + got) * 2], 0, (want - got) * 2 * sizeof(float));
        filled += want;
    }
}

size_t Resampler::Render(float* out, size_t frames, bool interpolate) {
    if (same) {
        // end 0 marks a source already ended, so it is never read again.
        if (end != SIZE_MAX) return 0;
        size_t got = source->Read(out, frames);
        if (got > frames) got = frames;
        if (got < frames) end = 0;
        return got;
    }
    int half = kernel->Half();
    size_t done = 0;
    for (; done < frames; ++done) {
        if (position >= end) break;
        if (interpolate) {
            Fill(position + half);
            // Fill may just have found the end.
            if (position >= end) break;
            // The top 8 bits of fraction pick the row and the low 24 the blend toward the next:
            // fraction 0xC0000000 gives phase 192 and t 0.
            int phase = static_cast<int>(fraction >> 24);
            float t = static_cast<float>(fraction & 0xFFFFFF) / 16777216.0f;
            const float* a = kernel->Row(phase);
            const float* b = kernel->Row(phase + 1);
            const float* in = &buffer[(position + 1 - half) * 2];
            float left = 0, right = 0;
            for (int k = 0; k < 2 * half; ++k) {
                float w = a[k] + t * (b[k] - a[k]);
                left += w * in[2 * k];
                right += w * in[2 * k + 1];
            }
            out[2 * done] = left;
            out[2 * done + 1] = right;
        } else {
            // Rounds to the later frame when the fraction is one half or more.
            size_t index = position + (fraction >= 0x80000000u ? 1 : 0);
            Fill(index);
            if (position >= end) break;
            out[2 * done] = buffer[index * 2];
            out[2 * done + 1] = buffer[index * 2 + 1];
        }
        uint64_t next = fraction + step;
        position += static_cast<size_t>(next >> 32);
        fraction = static_cast<uint32_t>(next);
    }
    // Drop what the kernel no longer reaches, now and then.
    size_t keep = static_cast<size_t>(half);
    // Trims only once more than 8 chunks lie behind the taps, keeping half frames before position;
    // every index into the buffer then shifts down by drop.
    if (position > keep + 8 * kChunk) {
        size_t drop = position - keep;
        buffer.erase(buffer.begin(), buffer.begin() + drop * 2);
        position -= drop;
        filled -= drop;
        if (end != SIZE_MAX) end -= drop;
    }
    return done;
}

}  // namespace sound
