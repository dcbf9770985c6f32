// Writes Celtic Kings ".pak" archives for tests, seeds, samples and the
// benchmark: HMMSYS packs, and LZSS containers that hold a pack in chunks.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/ByteWriter.h"

struct PakItem {
    std::string Path;  // up to 255 characters
    std::vector<uint8_t> Data;
};

const uint32_t PakHeaderSize = 40;
const uint32_t PakChunkSize = 32768;
const uint16_t PakMethod = 196;

// Signature, count, directory size, records (each path front-compressed against
// the one before), then the data of every item in order.
std::vector<uint8_t> WriteHmmsys(const std::vector<PakItem>& items);

// A directory record as written: L, K, the L - K new characters, offset, size.
std::vector<uint8_t> HmmsysRecord(uint8_t l, uint8_t k, const std::string& added, uint32_t offset,
                                  uint32_t size);
// A pack with the records given verbatim (count, directory, and data after it).
std::vector<uint8_t> WriteHmmsysRaw(uint32_t count, const std::vector<uint8_t>& directory,
                                    const std::vector<uint8_t>& data);

// The pack cut into 32768-byte chunks (the last one padded with zeros), each
// compressed, or stored as its 32768 bytes when compression gains nothing.
std::vector<uint8_t> WriteLzssContainer(const std::vector<uint8_t>& pack,
                                        uint16_t method = PakMethod);
// A container of the chunks given as they are stored.
std::vector<uint8_t> WriteLzssChunks(const std::vector<std::vector<uint8_t>>& chunks,
                                     uint16_t method = PakMethod);

// Tokens of a chunk's bit stream, most significant bit first.
class PakStream {
public:
    PakStream& Literal(uint8_t byte);
    // M + 2 bytes from 4096 - P back; P = 0 skips them.
    PakStream& Match(uint32_t position, uint32_t m);
    std::vector<uint8_t> Bytes() const { return bits.Bytes; }

private:
    BitWriter bits;
};

// Greedy LZSS of one chunk's bytes (at most 32768): matches of 2 to 17 bytes
// from 1 to 4095 back within the chunk.
std::vector<uint8_t> CompressPakChunk(const uint8_t* data, size_t size);
