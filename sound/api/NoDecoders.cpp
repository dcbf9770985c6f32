// Used only while the decoders are not in the build: every open fails cleanly.
#include "sound/decode/Decode.h"

namespace sound {

std::unique_ptr<Source> OpenStreamFile(const char*, OpenError* error) {
    *error = OpenError::Format;
    return nullptr;
}

std::unique_ptr<Source> OpenStreamMemory(const void*, size_t, OpenError* error) {
    *error = OpenError::Format;
    return nullptr;
}

std::unique_ptr<Source> OpenSong(const char*, OpenError* error) {
    *error = OpenError::Format;
    return nullptr;
}

}  // namespace sound
