// Drives one format reader over fuzzer input the way the host would.
#pragma once

#include <stddef.h>
#include <stdint.h>

class CFormReader;

// Writes data to a scratch file, then opens it, reads header and directory, and
// extracts every entry in memory (into a buffer of exactly UnpackedSize bytes, so
// any overrun is caught) and to a file in small chunks.
int FuzzFormReader(CFormReader* reader, const uint8_t* data, size_t size);
