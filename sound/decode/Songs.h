// The song adapters behind OpenSong, each over a file already read into memory.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "sound/decode/Decode.h"

namespace sound {

// Plays repeats more times after the first (-1: for ever).
const int RepeatForever = -1;

// A standard MIDI file (or RIFF RMID) rewritten in the plain form the
// synthesizer's reader can be trusted with; false when it is not one.
bool CleanMidi(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// A standard MIDI file or a RIFF RMID file through the synthesizer.
std::unique_ptr<Source> OpenMidiSong(std::vector<uint8_t> midi, int repeats, OpenError* error);
// A tracker module through libopenmpt.
std::unique_ptr<Source> OpenModuleSong(const std::vector<uint8_t>& data, OpenError* error);
// True when libopenmpt's probe does not rule the data out.
bool LooksLikeModule(const std::vector<uint8_t>& data);

// A DirectMusic segment's notes, controllers and tempo as a standard MIDI file,
// and how often the segment repeats. False when it has no sequence track or is
// damaged.
bool SegmentToMidi(const uint8_t* data, size_t size, std::vector<uint8_t>* midi, int* repeats);

}  // namespace sound
