// One fuzz target per kind of sound data, chosen at build time: stream bytes
// through the memory path, a module, a MIDI file, a DirectMusic segment. Each
// input is opened and a few seconds of it rendered.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "sound/decode/Decode.h"
#include "sound/decode/Songs.h"

namespace {

void Render(sound::Source* source, size_t frames) {
    static float buffer[4096 * 2];
    while (frames > 0) {
        size_t want = frames < 4096 ? frames : 4096;
        size_t got = source->Read(buffer, want);
        if (got < want) break;
        frames -= got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound::OpenError error;
    std::unique_ptr<sound::Source> source;
#if defined(FUZZ_KIND_stream)
    source = sound::OpenStreamMemory(data, size, &error);
#elif defined(FUZZ_KIND_module)
    source = sound::OpenModuleSong(std::vector<uint8_t>(data, data + size), &error);
#elif defined(FUZZ_KIND_midi)
    source = sound::OpenMidiSong(std::vector<uint8_t>(data, data + size), 0, &error);
#else
    std::vector<uint8_t> midi;
    int repeats = 0;
    if (sound::SegmentToMidi(data, size, &midi, &repeats))
        source = sound::OpenMidiSong(std::move(midi), repeats ? 1 : 0, &error);
#endif
    if (source) Render(source.get(), 2 * 44100);
    return 0;
}
