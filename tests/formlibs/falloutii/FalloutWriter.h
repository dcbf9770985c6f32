// Writes Fallout II ".dat" archives for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct FalloutItem {
    std::string Path;           // written as it is, without a NUL; any length
    std::vector<uint8_t> Data;  // the stored bytes, compressed or not
    uint8_t Type = 0;           // 0 stored, anything else compressed
    int64_t Unpacked = -1;      // the unpacked size field; -1 for the size of Data
};

// The items' data in order, then the tree (entry count and records), then the tree
// size and the file size. count overrides the entry count when not negative.
std::vector<uint8_t> WriteFallout(const std::vector<FalloutItem>& items, int64_t count = -1);
