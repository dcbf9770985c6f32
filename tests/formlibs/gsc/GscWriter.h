// Writes Cossacks ".gsc" packs for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct GscItem {
    std::string Path;           // up to 64 bytes; exactly 64 leaves no NUL
    std::vector<uint8_t> Data;  // the plain bytes; scrambled on write when Scrambled
    bool Scrambled = false;
};

const uint32_t GscHeaderSize = 14;
const uint32_t GscRecordSize = 81;

// Header, directory, then the items' data in order. Positions are stored as
// complements relative to the end of the directory. The header's 16-bit key at
// offset 8 is written as key, whose high byte scrambles the items that ask for it.
std::vector<uint8_t> WriteGsc(const std::vector<GscItem>& items, uint16_t key = 0x7800);

// Offset of record i's field at fieldOffset (4 path, 68 position, 72 size, 80 flag).
inline size_t GscRecordField(uint32_t i, uint32_t fieldOffset) {
    return GscHeaderSize + i * GscRecordSize + fieldOffset;
}
