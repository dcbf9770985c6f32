// Writes Zanzarah ".pak" archives for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ZanzarahItem {
    std::string Name;  // stored as it is, e.g. "..\\Data\\Models\\tree.msh"
    std::vector<uint8_t> Data;
};

// 4 bytes, the count, the records, 4 bytes, then the items' data in order.
std::vector<uint8_t> WriteZanzarah(const std::vector<ZanzarahItem>& items);

// Where the data area of such an archive starts.
uint32_t ZanzarahDataStart(const std::vector<ZanzarahItem>& items);
