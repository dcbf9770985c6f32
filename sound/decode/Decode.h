// Opening streams and songs: the adapters over the decoding libraries.
#pragma once

#include <stddef.h>
#include <memory>

#include "sound/core/Source.h"

namespace sound {

// Why an open failed, for FSOUND_GetError.
enum class OpenError { None, FileNotFound, Format, Memory };

// A stream from a file (Windows-1251 path), read and decoded while it plays; the
// file is never read whole. Null with the reason in error when it cannot be played.
std::unique_ptr<Source> OpenStreamFile(const char* path, OpenError* error);
// A stream over size bytes at data; the block must outlive the source.
std::unique_ptr<Source> OpenStreamMemory(const void* data, size_t size, OpenError* error);
// A song from a file: a tracker module (mod, s3m, xm, it), MIDI (mid, rmi) or a
// DirectMusic segment (sgt), told apart by content. Null when none accepts it.
std::unique_ptr<Source> OpenSong(const char* path, OpenError* error);

// The folder of the MIDI instrument patches and their timidity.cfg; by default
// "freepats" beside the module (DLL or program) that holds this code.
void SetPatchFolder(const char* folder);

}  // namespace sound
