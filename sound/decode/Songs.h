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
// The pieces of a MIDI file: a variable-length number (7 bits a byte, at most
// four bytes) and a big-endian 32-bit number.
void PutMidiNumber(std::vector<uint8_t>* out, uint32_t value);
void PutBe32(std::vector<uint8_t>* out, uint32_t value);

// A standard MIDI file or a RIFF RMID file through the synthesizer. A repeat
// starts again loopMs milliseconds in (0: from the beginning).
std::unique_ptr<Source> OpenMidiSong(std::vector<uint8_t> midi, int repeats, uint32_t loopMs,
                                     OpenError* error);
// A tracker module through libopenmpt.
std::unique_ptr<Source> OpenModuleSong(const std::vector<uint8_t>& data, OpenError* error);
// True when libopenmpt's probe does not rule the data out.
bool LooksLikeModule(const std::vector<uint8_t>& data);

// A DirectMusic segment's notes, controllers and tempo as a standard MIDI file,
// with its loop written out when it repeats a set number of times; for ever,
// repeats is RepeatForever and loopMs where each repeat starts. False when it
// has no sequence track or is damaged.
bool SegmentToMidi(const uint8_t* data, size_t size, std::vector<uint8_t>* midi, int* repeats,
                   uint32_t* loopMs);

}  // namespace sound
