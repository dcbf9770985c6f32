// Writes Heroes IV ".h4r" archives for tests, seeds and samples. Compressed
// entries are gzip members around raw deflate data made by zlib.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum class H4rKind { Stored, Compressed, Skipped };

// Flags of a gzip member header.
const uint8_t GzipHeaderCrc = 0x02;
const uint8_t GzipExtra = 0x04;
const uint8_t GzipName = 0x08;
const uint8_t GzipComment = 0x10;

struct H4rItem {
    std::string Name;  // stored without a terminator
    std::vector<uint8_t> Data;
    H4rKind Kind = H4rKind::Stored;
    uint8_t Method = 0;      // storage method of a stored record (3 is written as compressed)
    uint8_t GzipFlags = 0;   // optional fields written into the gzip member header
    int Level = 9;           // zlib compression level
    int Strategy = 0;        // zlib strategy (Z_DEFAULT_STRATEGY, Z_FIXED, ...)
    std::string Ignored;     // the L bytes of the record's tail
    uint32_t ZeroField = 0;  // a skipped record's zero field: 0 offset, 4 stored, 8 unpacked
};

struct H4rImage {
    std::vector<uint8_t> Bytes;
    std::vector<size_t> Records;  // offset of each record (0 offset, 4 stored, 8 unpacked)
    uint32_t DirectoryOffset = 0;
};

const uint32_t H4rHeadSize = 18;

// A stored item (method 0 unless given) and a compressed one.
H4rItem H4rStored(const std::string& name, const std::vector<uint8_t>& data, uint8_t method = 0);
H4rItem H4rCompressed(const std::string& name, const std::vector<uint8_t>& data,
                      uint8_t gzipFlags = 0);

// Header, the items' data, then the directory.
H4rImage WriteH4r(const std::vector<H4rItem>& items);

// Raw deflate data (no zlib header or trailer).
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data, int level, int strategy);
// A gzip member: the 10-byte header, the optional fields flags asks for, the raw
// deflate data, CRC-32 and size.
std::vector<uint8_t> GzipMember(const std::vector<uint8_t>& data, uint8_t flags, int level,
                                int strategy);
