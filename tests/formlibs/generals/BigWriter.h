// Writes C&C Generals ".big" archives for tests, seeds, samples and the benchmark.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct BigItem {
    std::string Path;  // written with a NUL after it
    std::vector<uint8_t> Data;
};

const uint32_t BigHeaderSize = 16;

// Header, records, the 8-byte trailer of the game's own files when gameTrailer is
// set (other packers leave it out), then the items' data in order.
std::vector<uint8_t> WriteBig(const std::vector<BigItem>& items, bool gameTrailer = true);

// Where record i of a written archive starts: its data offset field.
size_t BigRecordAt(const std::vector<uint8_t>& bytes, uint32_t index);
