// Writes Fallout II ".dat" archives for tests, seeds and samples; compressed
// entries are zlib streams made by zlib.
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

// A zlib stream of data (header, deflate data, Adler-32) made by zlib at that level.
std::vector<uint8_t> ZlibStream(const std::vector<uint8_t>& data, int level = 9);
// An item of type 1 holding the zlib stream of plain.
FalloutItem FalloutCompressed(const std::string& path, const std::vector<uint8_t>& plain,
                              int level = 9);

// The items' data in order, then the tree (entry count and records), then the tree
// size and the file size. count overrides the entry count when not negative.
std::vector<uint8_t> WriteFallout(const std::vector<FalloutItem>& items, int64_t count = -1);
