/*
 * Builds HMMSYS packs and LZSS containers for the tests. A pack is a 40-byte header (a 32-byte
 * signature field, the entry count and the directory size), then front-compressed directory
 * records, then all entry data in order. A container splits a pack into 32768-byte chunks,
 * compresses each one with CompressPakChunk into PakStream tokens, or keeps it raw when that is no
 * smaller. It then writes "LZSS", the method and a table of chunk offsets ahead of the chunks.
 */
#include "CelticKingsWriter.h"

#include "tests/support/ByteWriter.h"

namespace {

// Characters a path shares with the one before it (at most 255).
size_t Kept(const std::string& previous, const std::string& path) {
    // The cap of 255 comes from K being stored in one byte.
    size_t kept = 0;
    while (kept < previous.size() && kept < path.size() && kept < 255 &&
           previous[kept] == path[kept]) {
        ++kept;
    }
    return kept;
}

void Header(ByteWriter* out, uint32_t count, uint32_t directorySize) {
    // The literal is shorter than 32 bytes, so the rest is filled with zeros, and all 32 bytes are
    // written.
    const char signature[32] = "HMMSYS PackFile\n\x1A";
    out->Raw(signature, sizeof signature).U32(count).U32(directorySize);
}

}  // namespace

std::vector<uint8_t> HmmsysRecord(uint8_t l, uint8_t k, const std::string& added, uint32_t offset,
                                  uint32_t size) {
    ByteWriter out;
    out.U8(l).U8(k).Raw(added.data(), added.size()).U32(offset).U32(size);
    return out.Bytes;
}

std::vector<uint8_t> WriteHmmsysRaw(uint32_t count, const std::vector<uint8_t>& directory,
                                    const std::vector<uint8_t>& data) {
    ByteWriter out;
    Header(&out, count, static_cast<uint32_t>(directory.size()));
    out.Raw(directory).Raw(data);
    return out.Bytes;
}

std::vector<uint8_t> WriteHmmsys(const std::vector<PakItem>& items) {
    size_t directorySize = 0;
    std::string previous;
    for (const PakItem& item : items) {
        // A record is L and K, the characters after the shared prefix, then offset and size.
        // "data/b.txt" after "data/a.txt" takes 2 + 5 + 8 = 15 bytes.
        directorySize += 2 + item.Path.size() - Kept(previous, item.Path) + 8;
        previous = item.Path;
    }
    // Data starts right after the directory, so the sizes are summed in a first pass before any
    // offset is known.
    uint32_t offset = PakHeaderSize + static_cast<uint32_t>(directorySize);
    ByteWriter directory, data;
    previous.clear();
    for (const PakItem& item : items) {
        size_t kept = Kept(previous, item.Path);
        directory.Raw(HmmsysRecord(static_cast<uint8_t>(item.Path.size()),
                                   static_cast<uint8_t>(kept), item.Path.substr(kept), offset,
                                   static_cast<uint32_t>(item.Data.size())));
        offset += static_cast<uint32_t>(item.Data.size());
        previous = item.Path;
        data.Raw(item.Data);
    }
    return WriteHmmsysRaw(static_cast<uint32_t>(items.size()), directory.Bytes, data.Bytes);
}

std::vector<uint8_t> WriteLzssChunks(const std::vector<std::vector<uint8_t>>& chunks,
                                     uint16_t method) {
    ByteWriter out;
    out.Raw("LZSS", 4).U32(0).U32(0).U16(method);
    // The 14-byte container header is followed by one 4-byte offset per chunk. With two chunks,
    // the first starts at 14 + 8 = 22.
    uint32_t offset = 14 + 4 * static_cast<uint32_t>(chunks.size());
    for (const std::vector<uint8_t>& chunk : chunks) {
        out.U32(offset);
        offset += static_cast<uint32_t>(chunk.size());
    }
    for (const std::vector<uint8_t>& chunk : chunks) out.Raw(chunk);
    return out.Bytes;
}

std::vector<uint8_t> WriteLzssContainer(const std::vector<uint8_t>& pack, uint16_t method) {
    std::vector<std::vector<uint8_t>> chunks;
    for (size_t at = 0; at < pack.size(); at += PakChunkSize) {
        // Only the last chunk can be shorter than 32768 bytes.
        size_t size = pack.size() - at < PakChunkSize ? pack.size() - at : PakChunkSize;
        std::vector<uint8_t> packed = CompressPakChunk(pack.data() + at, size);
        // Exactly 32768 bytes means stored, so anything as long is stored instead.
        if (packed.size() >= PakChunkSize) {
            packed.assign(pack.begin() + at, pack.begin() + at + size);
            // A stored chunk is padded to the full 32768 bytes, so a short last chunk unpacks with
            // trailing zeros.
            packed.resize(PakChunkSize, 0);
        }
        chunks.push_back(packed);
    }
    return WriteLzssChunks(chunks, method);
}

PakStream& PakStream::Literal(uint8_t byte) {
    // A literal is a 1 flag bit followed by the 8 bits of the byte.
    bits.Put(1, 1).Put(byte, 8);
    return *this;
}

PakStream& PakStream::Match(uint32_t position, uint32_t m) {
    // A match is a 0 flag bit, then 16 bits with a 12-bit position above the 4-bit m. The
    // compressor sets position = 4096 - distance and m = length - 2.
    bits.Put(0, 1).Put((position << 4) | m, 16);
    return *this;
}

std::vector<uint8_t> CompressPakChunk(const uint8_t* data, size_t size) {
    const int MaxDepth = 16;
    // head holds the latest position for each 2-byte key, and previous chains back to earlier
    // positions with the same key.
    std::vector<int32_t> head(1 << 16, -1), previous(size, -1);
    auto key = [&](size_t i) { return (data[i] << 8) | data[i + 1]; };
    auto insert = [&](size_t i) {
        // The key reads two bytes, so the last byte is never inserted.
        if (i + 1 >= size) return;
        previous[i] = head[key(i)];
        head[key(i)] = static_cast<int32_t>(i);
    };
    PakStream out;
    size_t q = 0;
    while (q < size) {
        size_t bestLength = 0, bestDistance = 0;
        // The 4-bit m encodes lengths 2 to 17.
        size_t longest = size - q < 17 ? size - q : 17;
        // A key needs a byte after q, so the last byte never gets a search and is always a
        // literal.
        int32_t s = q + 1 < size ? head[key(q)] : -1;
        // Stopping at distance 4095 keeps the position 4096 - distance at 1 or more, since a
        // position of 0 is decoded as a skip. At most 16 candidates are tried.
        for (int depth = 0; s >= 0 && q - s <= 4095 && depth < MaxDepth; ++depth) {
            size_t length = 0;
            while (length < longest && data[s + length] == data[q + length]) ++length;
            if (length > bestLength) {
                bestLength = length;
                bestDistance = q - s;
                // No longer match can be encoded, so the search stops early.
                if (length == longest) break;
            }
            s = previous[s];
        }
        if (bestLength >= 2) {
            // For example, a 5-byte match 1 byte back becomes Match(4095, 3).
            out.Match(static_cast<uint32_t>(4096 - bestDistance),
                      static_cast<uint32_t>(bestLength - 2));
            // Every covered position is inserted so that later searches can find matches inside
            // this one.
            for (size_t k = 0; k < bestLength; ++k) insert(q + k);
            q += bestLength;
        } else {
            out.Literal(data[q]);
            insert(q);
            ++q;
        }
    }
    return out.Bytes();
}
