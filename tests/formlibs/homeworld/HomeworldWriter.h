// Writes Homeworld ".big" archives for tests, seeds, samples and the benchmark,
// with the LZSS bit-stream encoder of their compressed entries.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/ByteWriter.h"

struct HomeworldItem {
    std::string Name;
    std::vector<uint8_t> Stored;  // the bytes as they lie in the archive
    uint32_t UnpackedSize = 0;    // differs from Stored.size() for a compressed entry
};

const uint32_t HomeworldHeaderSize = 15;
const uint32_t HomeworldDescriptorSize = 32;

// An entry stored whole.
HomeworldItem HomeworldPlain(const std::string& name, const std::vector<uint8_t>& data);
// An entry compressed by HomeworldCompress; stored whole when that gains nothing,
// as equal sizes would mark it uncompressed.
HomeworldItem HomeworldPacked(const std::string& name, const std::vector<uint8_t>& data);

// Header, descriptors, then per item its scrambled name, a zero byte and its bytes.
std::vector<uint8_t> WriteHomeworld(const std::vector<HomeworldItem>& items);

// Offset of descriptor i's field (8 name length, 12 stored, 16 unpacked, 20 name offset).
inline size_t HomeworldField(uint32_t i, uint32_t fieldOffset) {
    return HomeworldHeaderSize + i * HomeworldDescriptorSize + fieldOffset;
}

// Each character XOR-ed with the plain character before it, the first with 0xD5.
std::vector<uint8_t> ScrambleHomeworldName(const std::string& name);

// Tokens of the bit stream, most significant bit first, for hand-made streams.
class HomeworldStream {
public:
    HomeworldStream& Literal(uint8_t byte);
    // A match: 12-bit window position P (0 ends the stream), M + 2 bytes.
    HomeworldStream& Match(uint32_t position, uint32_t m);
    HomeworldStream& End() { return Match(0, 0); }
    // The stream padded with zero bits to whole bytes.
    std::vector<uint8_t> Bytes() const;

private:
    BitWriter bits;
};

// Greedy LZSS over a 4096-byte window: matches of 2 to 17 bytes, ended by P = 0.
std::vector<uint8_t> HomeworldCompress(const std::vector<uint8_t>& data);
