// Writes Moorhuhn III ".dat" archives for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct MoorhuhnItem {
    std::string Name;  // up to 48 bytes; exactly 48 leaves no NUL
    std::vector<uint8_t> Data;
};

const uint32_t MoorhuhnBlockSize = 64;

// Header block, one record per item, the end record, then the items' data in order.
std::vector<uint8_t> WriteMoorhuhn(const std::vector<MoorhuhnItem>& items);

// Offset of record i (the end record is record items.size()).
inline size_t MoorhuhnRecord(uint32_t i) {
    return MoorhuhnBlockSize * (i + 1);
}
