// What the mixer plays: a stream or a song, decoded on demand.
#pragma once

#include <stddef.h>

namespace sound {

// A decoded sound: interleaved stereo float frames (left, right; nominally
// -1..1) at the source's own rate. Read is called from the mixing thread only.
class Source {
public:
    virtual ~Source() {}
    // Sample rate of the frames Read gives, in Hz (1000..384000).
    virtual int Rate() const = 0;
    // Writes up to frames stereo frames into out and returns how many it wrote;
    // fewer than asked only when the sound has ended (0 from then on). A song
    // that loops as its file says never ends.
    virtual size_t Read(float* out, size_t frames) = 0;
};

}  // namespace sound
