// Writes Allods I and II ".res" archives for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ResItem {
    std::string Name;  // up to 16 bytes; exactly 16 leaves no NUL
    std::vector<uint8_t> Data;
    uint32_t Kind = 0;  // 0 for a file; other kinds are not listed
};

struct ResArchive {
    std::vector<uint8_t> Bytes;
    uint32_t TableOffset = 0;
};

const uint32_t ResHeaderSize = 24;
const uint32_t ResRecordSize = 32;

// The 24-byte header, the items' data in order, then the table of 32-byte records.
ResArchive WriteRes(const std::vector<ResItem>& items);
