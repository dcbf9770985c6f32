// The mixer driven by formula sources into the capture output.
#include <math.h>
#include <stdio.h>

#include <memory>

#include "sound/core/Mixer.h"
#include "sound/output/Output.h"
#include "tests/sound/Synthetic.h"
#include "tests/support/Check.h"

using namespace sound;
using namespace soundtest;

namespace {

const int kRate = 44100;

std::shared_ptr<Source> MakeTone(int rate, double hz, double amplitude, size_t frames,
                                 bool square = false, double rightSign = 1) {
    return std::make_shared<Tone>(rate, hz, amplitude, frames, square, rightSign);
}

int16_t Expected(double value) {
    double scaled = value * 32768;
    if (scaled >= 32767) return 32767;
    if (scaled <= -32768) return -32768;
    return static_cast<int16_t>(lrint(scaled));
}

// Frames of one side (0 left, 1 right) of what was captured.
std::vector<double> Side(const std::vector<int16_t>& samples, int side) {
    std::vector<double> out;
    for (size_t i = side; i < samples.size(); i += 2) out.push_back(samples[i] / 32768.0);
    return out;
}

}  // namespace

// At the mixing rate, both mixer kinds pass frames through untouched; volume scales
// each side by volume/255, surround inverts only the right side.
TEST(VolumeAndSurroundScaleExactly) {
    struct Case {
        int volume;
        bool surround;
        bool interpolate;
    } cases[] = {{255, false, true}, {255, false, false}, {128, false, true}, {1, false, false},
                 {0, false, true},   {255, true, true},   {77, true, false}};
    for (const Case& c : cases) {
        Mixer mixer(kRate, 4);
        CaptureOutput output(mixer);
        mixer.SetInterpolate(c.interpolate);
        Tone reference(kRate, 997, 0.7, 4000, false, 0.5);
        int channel = mixer.Play(2, MakeTone(kRate, 997, 0.7, 4000, false, 0.5));
        CHECK_EQ(channel, 2);
        CHECK(mixer.SetVolume(channel, c.volume));
        CHECK(mixer.SetSurround(channel, c.surround));
        output.Render(4100);
        const std::vector<int16_t>& got = output.Samples();
        int wrong = 0;
        for (size_t i = 0; i < 4100; ++i) {
            float source = static_cast<float>(reference.At(static_cast<double>(i)));
            if (i >= 4000) source = 0;
            float gain = c.volume / 255.0f;
            int16_t left = Expected(source * gain);
            int16_t right =
                Expected(static_cast<float>(source * 0.5f) * (c.surround ? -gain : gain));
            if (abs(got[2 * i] - left) > 1 || abs(got[2 * i + 1] - right) > 1) ++wrong;
        }
        if (wrong)
            printf("    volume %d surround %d interpolate %d\n", c.volume, c.surround,
                   c.interpolate);
        CHECK_EQ(wrong, 0);
    }
}

// Channels add up; a sum beyond full scale stays at the limit of its own sign.
TEST(ChannelsAddAndSaturate) {
    Mixer mixer(kRate, 8);
    CaptureOutput output(mixer);
    for (int i = 0; i < 3; ++i) CHECK_EQ(mixer.Play(-1, MakeTone(kRate, 430, 0.6, 2000, true)), i);
    mixer.Play(-1, MakeTone(kRate, 441, 0.1, 2000));
    output.Render(2000);
    const std::vector<int16_t>& got = output.Samples();
    // 430 Hz: no frame falls on a zero crossing, where rounding could pick the sign.
    Tone square(kRate, 430, 1, 2000, true);
    int wrong = 0;
    for (size_t i = 0; i < 2000; ++i) {
        int16_t want = square.At(static_cast<double>(i)) > 0 ? 32767 : -32768;
        if (got[2 * i] != want || got[2 * i + 1] != want) ++wrong;
    }
    CHECK_EQ(wrong, 0);

    Mixer quiet(kRate, 2);
    CaptureOutput quietOutput(quiet);
    quiet.Play(-1, MakeTone(kRate, 441, 0.25, 1000));
    quiet.Play(-1, MakeTone(kRate, 441, 0.25, 1000));
    quietOutput.Render(1000);
    Tone half(kRate, 441, 0.5, 1000);
    int off = 0;
    for (size_t i = 0; i < 1000; ++i)
        if (abs(quietOutput.Samples()[2 * i] - Expected(half.At(static_cast<double>(i)))) > 1)
            ++off;
    CHECK_EQ(off, 0);
}

// A 1 kHz sine at each source rate, in both mixer kinds. The interpolating kind is
// measured against the analytic sine at the mixing rate; the nearest-sample kind
// must give exactly the source frame nearest to each output instant.
TEST(ResamplesFromOtherRates) {
    const int rates[] = {8000, 11025, 22050, 48000};
    for (int rate : rates) {
        const size_t frames = static_cast<size_t>(rate);  // one second
        const size_t outFrames = static_cast<size_t>(kRate);
        for (int interpolate = 0; interpolate < 2; ++interpolate) {
            Mixer mixer(kRate, 1);
            CaptureOutput output(mixer);
            mixer.SetInterpolate(interpolate != 0);
            mixer.Play(0, MakeTone(rate, 1000, 0.5, frames));
            output.Render(outFrames + 2000);
            std::vector<double> left = Side(output.Samples(), 0);
            std::vector<double> right = Side(output.Samples(), 1);
            // Length: the sound ends where the source does, within a frame.
            size_t last = 0;
            for (size_t i = 0; i < left.size(); ++i)
                if (left[i] != 0) last = i;
            CHECK(last + 1 >= outFrames - 3 && last + 1 <= outFrames + 1);

            Tone tone(rate, 1000, 0.5, frames);
            std::vector<double> analytic(outFrames), nearest(outFrames);
            for (size_t n = 0; n < outFrames; ++n) {
                double at = static_cast<double>(n) * rate / kRate;
                analytic[n] = tone.At(at);
                double index = floor(at + 0.5);
                nearest[n] = index < frames ? static_cast<float>(tone.At(index)) : 0;
                nearest[n] = Expected(nearest[n]) / 32768.0;
            }
            // Away from the edges, where the kernel meets the silence around the sound.
            size_t from = 2000, to = outFrames - 2000;
            double snr = Snr(analytic, left, from, to);
            printf("    %5d Hz %-11s SNR %.1f dB against the analytic sine\n", rate,
                   interpolate ? "interpolate" : "nearest", snr);
            CHECK(Snr(left, right, 0, left.size()) >= 199);
            if (interpolate) {
                CHECK(snr >= 70);
            } else {
                CHECK(Snr(nearest, left, 0, outFrames) >= 199);
            }
        }
    }
}

// The sound counts as playing until the device has played its last frame, not
// only until it was mixed; Stop silences at once and frees the channel.
TEST(PlayingUntilPlayedOutAndStopSilences) {
    Mixer mixer(kRate, 2);
    CaptureOutput output(mixer);
    int channel = mixer.Play(-1, MakeTone(22050, 500, 0.5, 2205));  // 0.1 s
    REQUIRE(channel == 0);
    output.Render(4410 + 1000, false);  // mixed to its end, nothing played yet
    CHECK(mixer.IsPlaying(channel));
    output.Play(4000);
    CHECK(mixer.IsPlaying(channel));
    output.Play(500);
    CHECK(!mixer.IsPlaying(channel));

    int other = mixer.Play(-1, MakeTone(kRate, 500, 0.5, 100000));
    CHECK_EQ(other, 0);  // the played-out channel is free again
    output.Clear();
    output.Render(1000);
    mixer.Stop(other);
    CHECK(!mixer.IsPlaying(other));
    CHECK(mixer.SourceOf(other) == nullptr);
    output.Render(1000);
    int sound = 0;
    for (size_t i = 2000; i < 4000; ++i)
        if (output.Samples()[i] != 0) ++sound;
    CHECK_EQ(sound, 0);
}

// Channel choice: any free channel for a negative number, none when all play,
// a named channel replaced; out-of-range numbers refused.
TEST(ChannelsAreChosenAndChecked) {
    Mixer mixer(kRate, 2);
    CaptureOutput output(mixer);
    CHECK_EQ(mixer.Play(-1, MakeTone(kRate, 500, 0.5, 100000)), 0);
    CHECK_EQ(mixer.Play(-1, MakeTone(kRate, 500, 0.5, 100000)), 1);
    CHECK_EQ(mixer.Play(-1, MakeTone(kRate, 500, 0.5, 100000)), -1);
    std::shared_ptr<Source> replacement = MakeTone(kRate, 500, 0.5, 100000);
    CHECK_EQ(mixer.Play(1, replacement), 1);
    CHECK(mixer.SourceOf(1) == replacement);
    CHECK_EQ(mixer.Play(2, MakeTone(kRate, 500, 0.5, 10)), -1);
    CHECK_EQ(mixer.Play(0, nullptr), -1);
    CHECK(!mixer.SetVolume(2, 100));
    CHECK(!mixer.SetVolume(0, 256));
    CHECK(!mixer.SetVolume(0, -1));
    CHECK(!mixer.SetSurround(-1, true));
    CHECK(!mixer.IsPlaying(5));
    mixer.Stop(7);
}
