#include "GzpWriter.h"

#include "formlibs/frame/Bytes.h"
#include "tests/support/ByteWriter.h"

namespace {

const uint32_t WindowSize = 4096;
const uint32_t RingStart = 0xFEE;
const uint32_t MinMatch = 3;
const uint32_t MaxMatch = 18;

uint32_t Hash3(const uint8_t* p) {
    return ((p[0] | p[1] << 8 | p[2] << 16) * 2654435761u) >> 16;
}

}  // namespace

GzpItem GzpStored(const std::string& path, const std::vector<uint8_t>& data) {
    return {path, 2, data, static_cast<uint32_t>(data.size())};
}

GzpItem GzpPacked(const std::string& path, const std::vector<uint8_t>& data) {
    return {path, 1, LzssEncode(data), static_cast<uint32_t>(data.size())};
}

std::vector<uint8_t> WriteGzp(const std::vector<GzpItem>& items) {
    ByteWriter out;
    out.U32(0x6608F101).U32(0);
    std::vector<uint32_t> blocks;
    for (const GzpItem& item : items) {
        blocks.push_back(static_cast<uint32_t>(out.Size()));
        // The block header is not examined by the reader.
        out.U32(static_cast<uint32_t>(item.Stored.size())).U32(item.UnpackedSize).Zeros(8);
        out.Raw(item.Stored);
    }
    out.Patch32(4, static_cast<uint32_t>(out.Size()));
    out.U32(0).U32(static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const GzpItem& item = items[i];
        out.U32(GzpBlockHeaderSize + static_cast<uint32_t>(item.Stored.size()));
        out.U32(item.UnpackedSize).U32(0x3C4D5E6F).U32(blocks[i]);
        out.U8(item.Type).U8(static_cast<uint32_t>(item.Path.size() + 1));
        out.Raw(item.Path.c_str(), item.Path.size() + 1);
    }
    return out.Bytes;
}

uint32_t GzpDirectoryOffset(const std::vector<uint8_t>& bytes) {
    return Le32(&bytes[4]);
}

size_t GzpRecordAt(const std::vector<uint8_t>& bytes, uint32_t index) {
    size_t p = GzpDirectoryOffset(bytes) + 8;
    for (uint32_t i = 0; i < index; ++i) p += GzpRecordFixedSize + bytes[p + 17];
    return p;
}

std::vector<uint8_t> LzssEncode(const std::vector<uint8_t>& data, int chainLimit) {
    const size_t n = data.size();
    std::vector<int64_t> head(1 << 16, -1);
    std::vector<int64_t> previous(WindowSize, -1);
    auto insert = [&](size_t at) {
        if (n - at < MinMatch) return;
        uint32_t h = Hash3(&data[at]);
        previous[at % WindowSize] = head[h];
        head[h] = static_cast<int64_t>(at);
    };

    std::vector<uint8_t> out;
    size_t flagAt = 0;
    int bit = 8;
    size_t q = 0;
    while (q < n) {
        if (bit == 8) {
            flagAt = out.size();
            out.push_back(0);
            bit = 0;
        }
        size_t bestLength = 0, bestDistance = 0;
        if (n - q >= MinMatch) {
            size_t limit = n - q < MaxMatch ? n - q : MaxMatch;
            int64_t candidate = head[Hash3(&data[q])];
            for (int depth = 0; candidate >= 0 && depth < chainLimit; ++depth) {
                size_t c = static_cast<size_t>(candidate);
                if (q - c > WindowSize) break;
                size_t length = 0;
                while (length < limit && data[c + length] == data[q + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = q - c;
                    if (length == limit) break;
                }
                candidate = previous[c % WindowSize];
            }
        }
        if (bestLength >= MinMatch) {
            uint32_t p = static_cast<uint32_t>(RingStart + q - bestDistance) % WindowSize;
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (bestLength - MinMatch)));
            for (size_t k = 0; k < bestLength; ++k) insert(q + k);
            q += bestLength;
        } else {
            out[flagAt] |= static_cast<uint8_t>(1 << bit);
            out.push_back(data[q]);
            insert(q);
            ++q;
        }
        ++bit;
    }
    return out;
}

std::vector<uint8_t> LzssDecodeReference(const std::vector<uint8_t>& stream, uint32_t size) {
    std::vector<uint8_t> window(WindowSize, ' ');
    std::vector<uint8_t> out(static_cast<size_t>(size) + 4095, 0);
    const size_t m = stream.size();
    auto at = [&](size_t k) -> uint8_t { return k < m ? stream[k] : 0; };
    size_t i = 0, q = 0;
    uint32_t r = RingStart;
    if (m == 0) return std::vector<uint8_t>(size, 0);
    do {
        uint32_t flags = at(i++);
        for (int bit = 0; bit < 8; ++bit) {
            if ((flags >> bit) & 1) {
                out[q++] = window[r] = at(i++);
                r = (r + 1) % WindowSize;
                continue;
            }
            uint32_t b1 = at(i), b2 = at(i + 1);
            i += 2;
            uint32_t p = b1 + 256 * (b2 >> 4);
            for (uint32_t k = 0; k < (b2 & 0x0F) + 3; ++k) {
                out[q++] = window[r] = window[p];
                r = (r + 1) % WindowSize;
                p = (p + 1) % WindowSize;
            }
        }
    } while (q < size && i < m);
    out.resize(size);
    return out;
}
