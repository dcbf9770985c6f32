// Writes Giants ".gzp" archives for tests, seeds, samples and the benchmark, and
// encodes and decodes the format's LZSS.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct GzpItem {
    std::string Path;             // up to 254 bytes; written with its NUL, counted in n
    uint8_t Type = 2;             // 2 stored, anything else LZSS
    std::vector<uint8_t> Stored;  // the bytes after the 16-byte block header
    uint32_t UnpackedSize = 0;
};

const uint32_t GzpBlockHeaderSize = 16;
const uint32_t GzpRecordFixedSize = 18;

GzpItem GzpStored(const std::string& path, const std::vector<uint8_t>& data);
GzpItem GzpPacked(const std::string& path, const std::vector<uint8_t>& data);

// Header, each item's block header and stored bytes, then the directory.
std::vector<uint8_t> WriteGzp(const std::vector<GzpItem>& items);
// Where the directory records of a written archive start, and record i.
uint32_t GzpDirectoryOffset(const std::vector<uint8_t>& bytes);
size_t GzpRecordAt(const std::vector<uint8_t>& bytes, uint32_t index);

// Greedy LZSS with hash chains: literals and matches of 3 to 18 bytes from up to
// 4096 bytes back (a distance of 4096 is the ring position about to be written).
// It never refers to the window's initial spaces.
std::vector<uint8_t> LzssEncode(const std::vector<uint8_t>& data, int chainLimit = 64);
// The decoding steps as the format gives them: a ring window of spaces written from
// 0xFEE, whole groups of eight tokens, bytes past the stream read as zero, output
// not reached left zero.
std::vector<uint8_t> LzssDecodeReference(const std::vector<uint8_t>& stream, uint32_t size);
