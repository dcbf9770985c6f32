// Writes Allods III ".res" archives for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct AllodsItem {
    std::string Name;  // stored without a terminator
    std::vector<uint8_t> Data;
};

const uint32_t AllodsHeaderSize = 16;
const uint32_t AllodsRecordSize = 22;

// Header, the items' data, then the table and the names block. The names are
// stored in reverse order, so each record's name position matters.
std::vector<uint8_t> WriteAllods(const std::vector<AllodsItem>& items);

// Offset of record i in an archive written by WriteAllods (4 size, 8 offset,
// 16 name length, 18 name position).
size_t AllodsRecord(const std::vector<uint8_t>& archive, uint32_t i);
