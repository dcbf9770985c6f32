// Builds archive images byte by byte for fixtures.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

// Sets the 32-bit field at `at` of an archive image, little- or big-endian. A field
// outside the image is a mistake in the test: at() stops it there.
inline void Put32(std::vector<uint8_t>* bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes->at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put32Be(std::vector<uint8_t>* bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes->at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// A copy of the image with the little-endian 32-bit field at `at` set to v.
inline std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t v) {
    Put32(&bytes, at, v);
    return bytes;
}

struct ByteWriter {
    std::vector<uint8_t> Bytes;

    size_t Size() const { return Bytes.size(); }
    ByteWriter& U8(uint32_t v) {
        Bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ByteWriter& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    ByteWriter& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    ByteWriter& U16Be(uint32_t v) { return U8(v >> 8).U8(v); }
    ByteWriter& U32Be(uint32_t v) { return U16Be(v >> 16).U16Be(v); }
    ByteWriter& Raw(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        Bytes.insert(Bytes.end(), p, p + size);
        return *this;
    }
    ByteWriter& Raw(const std::vector<uint8_t>& data) { return Raw(data.data(), data.size()); }
    // A text in a field of width bytes, cut or padded with NULs.
    ByteWriter& Text(const char* text, size_t width) {
        size_t n = strlen(text);
        for (size_t i = 0; i < width; ++i) U8(i < n ? static_cast<uint8_t>(text[i]) : 0);
        return *this;
    }
    ByteWriter& Zeros(size_t count) {
        Bytes.insert(Bytes.end(), count, 0);
        return *this;
    }
    void Patch32(size_t at, uint32_t v) { Put32(&Bytes, at, v); }
};

// Builds a bit stream, most significant bit first; the last byte is padded with zeros.
struct BitWriter {
    std::vector<uint8_t> Bytes;
    uint64_t Count = 0;  // bits written

    BitWriter& Put(uint32_t value, int bits) {
        for (int k = bits - 1; k >= 0; --k) {
            if (Count % 8 == 0) Bytes.push_back(0);
            if ((value >> k) & 1) Bytes.back() |= static_cast<uint8_t>(0x80 >> (Count % 8));
            ++Count;
        }
        return *this;
    }
};
