// Writes Age of Empires II ".drs" resource files for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct DrsResource {
    int32_t Number;
    std::vector<uint8_t> Data;
};

struct DrsTable {
    std::string Extension;  // three characters, stored reversed after a space
    std::vector<DrsResource> Resources;
};

const uint32_t DrsHeaderSize = 64;
const uint32_t DrsTableSize = 12;

// Header, table headers, each table's resource list, then all data in order.
std::vector<uint8_t> WriteDrs(const std::vector<DrsTable>& tables);

// Offset of table t's field (0 type, 4 list offset, 8 resource count).
inline size_t DrsTableField(uint32_t t, uint32_t fieldOffset) {
    return DrsHeaderSize + t * DrsTableSize + fieldOffset;
}
