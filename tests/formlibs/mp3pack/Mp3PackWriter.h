// Writes MP3 packs (".pak") for tests, seeds and samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Mp3PackItem {
    std::string Name;
    std::vector<uint8_t> Data;
    bool Terminated = true;  // the name's L bytes end with a NUL
};

const uint32_t Mp3PackFirstEntry = 12;
const uint32_t Mp3PackHeadSize = 60;  // 56 ignored bytes and the name length

// Signature, count, then each item's head, name, size and data. When starts is
// given it receives the offset of each entry.
std::vector<uint8_t> WriteMp3Pack(const std::vector<Mp3PackItem>& items,
                                  std::vector<size_t>* starts = nullptr);
