/*
 * Builds Homeworld archive images for tests. Items come from HomeworldPlain or HomeworldPacked;
 * HomeworldPacked runs HomeworldCompress and keeps the result only when it is smaller.
 * WriteHomeworld then emits a 15-byte header and one 32-byte descriptor per item, and after those,
 * in the same order, each scrambled name, a zero byte and the stored bytes. HomeworldCompress
 * finds matches through hash chains keyed on byte pairs. It writes its tokens through
 * HomeworldStream, which packs flag bits and fields into a BitWriter.
 */
#include "HomeworldWriter.h"

#include "tests/support/ByteWriter.h"

HomeworldItem HomeworldPlain(const std::string& name, const std::vector<uint8_t>& data) {
    HomeworldItem item;
    item.Name = name;
    item.Stored = data;
    item.UnpackedSize = static_cast<uint32_t>(data.size());
    return item;
}

HomeworldItem HomeworldPacked(const std::string& name, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> packed = HomeworldCompress(data);
    // Empty input packs to just the 17-bit end token, which is 3 bytes, and one byte packs to 9 +
    // 17 bits, which is 4 bytes, so both stay plain.
    if (packed.size() >= data.size()) return HomeworldPlain(name, data);
    HomeworldItem item;
    item.Name = name;
    item.Stored = packed;
    item.UnpackedSize = static_cast<uint32_t>(data.size());
    return item;
}

std::vector<uint8_t> ScrambleHomeworldName(const std::string& name) {
    std::vector<uint8_t> out;
    uint8_t previous = 0xD5;
    for (char c : name) {
        // Each output byte uses the previous plain character, not the previous output byte, so
        // "ab" gives 'a' ^ 0xD5 and then 'b' ^ 'a'.
        out.push_back(static_cast<uint8_t>(c) ^ previous);
        previous = static_cast<uint8_t>(c);
    }
    return out;
}

std::vector<uint8_t> WriteHomeworld(const std::vector<HomeworldItem>& items) {
    ByteWriter out;
    // The 7 signature bytes plus two 32-bit words make up the 15 bytes of HomeworldHeaderSize.
    out.Raw("RBF1.23", 7).U32(static_cast<uint32_t>(items.size())).U32(0);
    // Data begins after all the descriptors: with two items the first name lands at 15 + 2 * 32 =
    // 79.
    uint32_t position =
        HomeworldHeaderSize + static_cast<uint32_t>(items.size()) * HomeworldDescriptorSize;
    for (const HomeworldItem& item : items) {
        // The first 8 bytes are not read; real archives keep a checksum there.
        out.U32(0x12345678).U32(0).U32(static_cast<uint32_t>(item.Name.size()));
        out.U32(static_cast<uint32_t>(item.Stored.size())).U32(item.UnpackedSize);
        out.U32(position).U32(0).U32(0);
        // The recorded offset points at the name, so it advances past the name, its zero byte and
        // the stored bytes, in the order the second loop writes them.
        position += static_cast<uint32_t>(item.Name.size() + 1 + item.Stored.size());
    }
    for (const HomeworldItem& item : items) {
        out.Raw(ScrambleHomeworldName(item.Name)).U8(0).Raw(item.Stored);
    }
    return out.Bytes;
}

HomeworldStream& HomeworldStream::Literal(uint8_t byte) {
    bits.Put(1, 1).Put(byte, 8);
    return *this;
}

HomeworldStream& HomeworldStream::Match(uint32_t position, uint32_t m) {
    // The 16-bit field has room only for a position below 4096 and an m below 16; Match(5, 3), for
    // example, writes 0x0053.
    bits.Put(0, 1).Put((position << 4) | m, 16);
    return *this;
}

std::vector<uint8_t> HomeworldStream::Bytes() const {
    return bits.Bytes;
}

std::vector<uint8_t> HomeworldCompress(const std::vector<uint8_t>& data) {
    const size_t n = data.size();
    const int MaxDepth = 16;
    // head maps each two-byte key to the newest position that starts with it, and previous links
    // each position to the older one with the same key, so each chain runs newest first.
    std::vector<int32_t> head(1 << 16, -1), previous(n, -1);
    auto key = [&](size_t i) { return (data[i] << 8) | data[i + 1]; };
    auto insert = [&](size_t i) {
        // The last byte has no pair to form a key, so it is never a match source.
        if (i + 1 >= n) return;
        previous[i] = head[key(i)];
        head[key(i)] = static_cast<int32_t>(i);
    };
    HomeworldStream out;
    size_t q = 0;
    while (q < n) {
        size_t bestLength = 0, bestSource = 0;
        // 17 is the longest match that M can encode, 15 + 2.
        size_t longest = n - q < 17 ? n - q : 17;
        int32_t s = q + 1 < n ? head[key(q)] : -1;
        // Chains run newest first, so once a source lies more than 4095 bytes back, every later
        // one does too; MaxDepth caps the work spent per position.
        for (int depth = 0; s >= 0 && q - s <= 4095 && depth < MaxDepth; ++depth) {
            // A source at 4095 within its block would need P = 4096.
            if ((s & 4095) != 4095) {
                size_t length = 0;
                while (length < longest && data[s + length] == data[q + length]) ++length;
                // The strict comparison keeps the nearest source when several give equal lengths.
                if (length > bestLength) {
                    bestLength = length;
                    bestSource = static_cast<size_t>(s);
                    if (length == longest) break;
                }
            }
            s = previous[s];
        }
        if (bestLength >= 2) {
            // P is the source's place in a 4096-byte ring plus one, which leaves 0 free for the
            // end token: source 5000 gives 904 + 1 = 905, and a length of 5 gives M = 3.
            out.Match(static_cast<uint32_t>(bestSource & 4095) + 1,
                      static_cast<uint32_t>(bestLength - 2));
            // Every covered position goes into the chains, so later matches can start inside this
            // one.
            for (size_t k = 0; k < bestLength; ++k) insert(q + k);
            q += bestLength;
        } else {
            out.Literal(data[q]);
            insert(q);
            ++q;
        }
    }
    out.End();
    return out.Bytes();
}
