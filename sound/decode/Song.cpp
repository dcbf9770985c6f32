// Songs are told apart by content: MIDI, RIFF-wrapped MIDI, DirectMusic
// segments, and whatever libopenmpt recognises as a module.
#include <string.h>

#include "sound/decode/ByteSource.h"
#include "sound/decode/Songs.h"

namespace sound {
namespace {

// Songs are read whole; nothing real comes near this.
const uint64_t MaxSongSize = 64u << 20;

// A RIFF file needs at least 12 bytes: "RIFF", a four-byte size and then the four-byte form type
// at offset 8, which is the only part compared with form.
bool IsRiff(const std::vector<uint8_t>& data, const char* form) {
    return data.size() >= 12 && memcmp(data.data(), "RIFF", 4) == 0 &&
           memcmp(data.data() + 8, form, 4) == 0;
}

// The reason is stored only when the caller passed somewhere to put it; the null result lets every
// failure path end in a single return Fail(...).
std::unique_ptr<Source> Fail(OpenError* error, OpenError why) {
    if (error) *error = why;
    return nullptr;
}

}  // namespace

std::unique_ptr<Source> OpenSong(const char* path, OpenError* error) {
    std::unique_ptr<ByteSource> bytes = OpenFileBytes(path);
    if (!bytes) return Fail(error, OpenError::FileNotFound);
    // The size is checked before the buffer is allocated, so anything over 64 MiB is refused as a
    // Memory error without reading it.
    if (bytes->Size() > MaxSongSize) return Fail(error, OpenError::Memory);
    std::vector<uint8_t> data(static_cast<size_t>(bytes->Size()));
    // An empty file skips the read, and a short read is reported as FileNotFound.
    if (!data.empty() &&
        bytes->ReadAt(0, data.data(), data.size()) != static_cast<int64_t>(data.size()))
        return Fail(error, OpenError::FileNotFound);
    // The file is released as soon as its bytes are in memory, because every adapter below works
    // on the buffer alone.
    bytes.reset();

    // The fixed signatures are tried first and the module probe last, since the probe only fails
    // to rule data out and could otherwise claim MIDI or segment files.
    if ((data.size() >= 4 && memcmp(data.data(), "MThd", 4) == 0) || IsRiff(data, "RMID"))
        return OpenMidiSong(std::move(data), 0, error);
    if (IsRiff(data, "DMSG")) {
        std::vector<uint8_t> midi;
        int repeats = 0;
        if (!SegmentToMidi(data.data(), data.size(), &midi, &repeats))
            return Fail(error, OpenError::Format);
        return OpenMidiSong(std::move(midi), repeats, error);
    }
    if (LooksLikeModule(data)) return OpenModuleSong(data, error);
    return Fail(error, OpenError::Format);
}

}  // namespace sound
