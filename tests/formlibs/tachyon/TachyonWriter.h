// Writes Tachyon ".pff" archives (PFF3) for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct PffItem {
    std::string Name;  // up to 16 bytes; exactly 16 leaves no NUL
    std::vector<uint8_t> Data;
};

struct PffArchive {
    std::vector<uint8_t> Bytes;
    uint32_t TableOffset = 0;
};

const uint32_t PffHeaderSize = 20;

// The 20-byte header, the items' data in order, then the table of records of
// recordSize bytes (36, or 32 without the trailing time).
PffArchive WritePff(const std::vector<PffItem>& items, uint32_t recordSize = 36);
