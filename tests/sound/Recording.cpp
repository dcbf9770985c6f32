/*
 * Reads a stereo WAV recording and measures how well a reference decoding appears in it.
 * ReadRecording yields interleaved 16-bit samples, SideOf turns one side into doubles in -1..1,
 * BestLag finds the offset of the reference in the recording by FFT cross-correlation, and
 * AlignedSnr scores the match at that offset. LastLoud and FirstLoud locate where sound begins and
 * ends against a threshold.
 */
#include "tests/sound/Recording.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <complex>

namespace soundtest {

namespace {

typedef std::complex<double> Complex;

// In-place iterative radix-2 transform; the size must be a power of two, which BestLag guarantees.
// The inverse is not divided by n, which does not matter to BestLag because it only compares
// values.
void Fft(std::vector<Complex>& a, bool inverse) {
    size_t n = a.size();
    // Bit-reversal reordering: j is the bit-reversed i, advanced by adding one from the top bit
    // down. For n = 8, i = 1 gives j = 4 and i = 3 gives j = 6.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        // The sign of the angle is the only difference between the forward and the inverse
        // transform.
        double angle = 2 * 3.14159265358979323846 / static_cast<double>(len) * (inverse ? 1 : -1);
        Complex unit(cos(angle), sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= unit;
            }
        }
    }
}

uint32_t Le32(const uint8_t* p) {
    // The top byte is widened to uint32_t before its shift so it never shifts into the sign bit of
    // an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool ReadRecording(const std::string& path, std::vector<int16_t>* frames) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    fclose(file);
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) || memcmp(&bytes[8], "WAVE", 4))
        return false;
    size_t at = 12;
    bool format = false;
    while (at + 8 <= bytes.size()) {
        uint32_t size = Le32(&bytes[at + 4]);
        // At least 16 format bytes must lie inside the file before f[0..15] is read.
        if (!memcmp(&bytes[at], "fmt ", 4) && size >= 16 && at + 24 <= bytes.size()) {
            const uint8_t* f = &bytes[at + 8];
            // 16-bit PCM, two channels, 44100 Hz.
            format = (f[0] | (f[1] << 8)) == 1 && (f[2] | (f[3] << 8)) == 2 &&
                     Le32(f + 4) == 44100 && (f[14] | (f[15] << 8)) == 16;
        } else if (!memcmp(&bytes[at], "data", 4)) {
            if (!format) return false;
            size_t start = at + 8;
            size_t length = bytes.size() - start;  // the size may not be filled in
            if (size < length) length = size;
            // A trailing partial frame is dropped: 10 data bytes give 2 frames, so 4 samples and 8
            // bytes copied.
            frames->resize(length / 4 * 2);
            memcpy(frames->data(), &bytes[start], frames->size() * 2);
            return true;
        }
        // Chunks are padded to an even size, so an odd size skips one extra byte.
        at += 8 + size + (size & 1);
    }
    // No data chunk, or one before a valid fmt chunk, gives false.
    return false;
}

std::vector<double> SideOf(const std::vector<int16_t>& frames, int side) {
    std::vector<double> out;
    out.reserve(frames.size() / 2);
    for (size_t i = static_cast<size_t>(side); i < frames.size(); i += 2)
        out.push_back(frames[i] / 32768.0);
    return out;
}

long BestLag(const std::vector<double>& recording, const std::vector<double>& reference) {
    size_t n = 1;
    while (n < recording.size() + reference.size()) n <<= 1;
    std::vector<Complex> a(n), b(n);
    for (size_t i = 0; i < recording.size(); ++i) a[i] = recording[i];
    for (size_t i = 0; i < reference.size(); ++i) b[i] = reference[i];
    Fft(a, false);
    Fft(b, false);
    // Multiplying by the reference's conjugate turns the inverse transform into a
    // cross-correlation rather than a convolution.
    for (size_t i = 0; i < n; ++i) a[i] *= std::conj(b[i]);
    Fft(a, true);
    // a[k] is the correlation at lag k (k < n/2) or k - n.
    long best = 0;
    double bestValue = -1e300;
    for (size_t k = 0; k < n; ++k) {
        // For n = 2048, k = 2040 stands for a lag of -8.
        long lag = k < n / 2 ? static_cast<long>(k) : static_cast<long>(k) - static_cast<long>(n);
        // The comparison is strict, so among equal peaks the earliest k wins.
        if (a[k].real() > bestValue) {
            bestValue = a[k].real();
            best = lag;
        }
    }
    return best;
}

double AlignedSnr(const std::vector<double>& recording, const std::vector<double>& reference,
                  long lag, size_t* overlap) {
    double signal = 0, noise = 0;
    size_t count = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        long at = static_cast<long>(i) + lag;
        // Frames shifted outside the recording are skipped, so a partial overlap is scored only on
        // what both hold.
        if (at < 0 || at >= static_cast<long>(recording.size())) continue;
        double want = reference[i], got = recording[static_cast<size_t>(at)];
        signal += want * want;
        noise += (want - got) * (want - got);
        ++count;
    }
    if (overlap) *overlap = count;
    // A silent reference gives -200 and an exact match gives 200, so log10 never sees zero.
    if (signal == 0) return -200;
    if (noise == 0) return 200;
    return 10 * log10(signal / noise);
}

long LastLoud(const std::vector<double>& side, size_t from, size_t to, double threshold) {
    long last = -1;
    for (size_t i = from; i < to && i < side.size(); ++i)
        if (fabs(side[i]) > threshold) last = static_cast<long>(i);
    return last;
}

long FirstLoud(const std::vector<double>& side, size_t from, double threshold) {
    for (size_t i = from; i < side.size(); ++i)
        if (fabs(side[i]) > threshold) return static_cast<long>(i);
    return -1;
}

}  // namespace soundtest
