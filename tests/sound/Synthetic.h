// Sources made of formulas, to drive the mixer without decoders.
#pragma once

#include <math.h>
#include <stddef.h>

#include <vector>

#include "sound/core/Source.h"

namespace soundtest {

const double kPi = 3.14159265358979323846;

// A sine (or, with square, its sign) of frequency hz and the given amplitude, the
// same on both sides unless rightSign flips the right; frames long.
class Tone : public sound::Source {
public:
    Tone(int rate_, double hz_, double amplitude_, size_t frames_, bool square_ = false,
         double rightSign_ = 1)
        : rate(rate_),
          hz(hz_),
          amplitude(amplitude_),
          frames(frames_),
          square(square_),
          rightSign(rightSign_) {}
    int Rate() const override { return rate; }
    size_t Read(float* out, size_t count) override {
        size_t done = 0;
        for (; done < count && position < frames; ++done, ++position) {
            float value = static_cast<float>(At(position));
            out[2 * done] = value;
            out[2 * done + 1] = static_cast<float>(value * rightSign);
        }
        return done;
    }
    // The value of frame index (any real time, in source frames).
    double At(double index) const {
        double s = sin(2 * kPi * hz * index / rate);
        if (square) s = s >= 0 ? 1 : -1;
        return amplitude * s;
    }

private:
    int rate;
    double hz, amplitude;
    size_t frames;
    bool square;
    double rightSign;
    size_t position = 0;
};

// Signal-to-noise ratio in dB of got against want over [from, to).
inline double Snr(const std::vector<double>& want, const std::vector<double>& got, size_t from,
                  size_t to) {
    double signal = 0, noise = 0;
    for (size_t i = from; i < to && i < want.size() && i < got.size(); ++i) {
        signal += want[i] * want[i];
        noise += (want[i] - got[i]) * (want[i] - got[i]);
    }
    if (noise == 0) return 200;
    return 10 * log10(signal / noise);
}

}  // namespace soundtest
