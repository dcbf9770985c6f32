// Comparing a recording of the sound card with a reference decoding.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace soundtest {

// Interleaved 16-bit stereo frames of a WAV file as parecord writes it (its sizes
// may be left unset); false when it is not such a file.
bool ReadRecording(const std::string& path, std::vector<int16_t>* frames);

// Where reference (one side, from) best lines up in recording: the offset of its
// first frame in the recording, by cross-correlation (may be negative).
long BestLag(const std::vector<double>& recording, const std::vector<double>& reference);

// Side side (0 left, 1 right) of interleaved stereo, scaled to -1..1.
std::vector<double> SideOf(const std::vector<int16_t>& frames, int side);

// Signal-to-noise ratio in dB of recording against reference shifted by lag, over the
// reference frames the recording holds; frames compared in *overlap.
double AlignedSnr(const std::vector<double>& recording, const std::vector<double>& reference,
                  long lag, size_t* overlap);

// Index of the last frame louder than threshold (0..1) in [from, to); -1 when none.
long LastLoud(const std::vector<double>& side, size_t from, size_t to, double threshold);
long FirstLoud(const std::vector<double>& side, size_t from, double threshold);

}  // namespace soundtest
