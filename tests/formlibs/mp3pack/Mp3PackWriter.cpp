/*
 * Serialises items as an MP3 pack: the eight bytes of "MP3PACK" with its NUL, a 32-bit count, then
 * per item 56 filler bytes, the name length, the name, the data size and the data.
 */
#include "Mp3PackWriter.h"

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> WriteMp3Pack(const std::vector<Mp3PackItem>& items,
                                  std::vector<size_t>* starts) {
    ByteWriter out;
    out.Raw("MP3PACK", 8).U32(static_cast<uint32_t>(items.size()));
    if (starts) starts->clear();
    for (const Mp3PackItem& item : items) {
        if (starts) starts->push_back(out.Size());
        for (uint32_t i = 0; i < 56; ++i) out.U8(0xA0 + i);
        uint32_t length = static_cast<uint32_t>(item.Name.size()) + (item.Terminated ? 1 : 0);
        // c_str() supplies the NUL byte that length counts when Terminated is set.
        out.U32(length).Raw(item.Name.c_str(), length);
        out.U32(static_cast<uint32_t>(item.Data.size())).Raw(item.Data);
    }
    return out.Bytes;
}
