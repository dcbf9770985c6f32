/*
 * Builds the pack in memory. It writes a 14-byte header (signature, version 1, key, count), then
 * an 81-byte record per item holding the complement of its running data position, then the items'
 * bytes, XORed with the key's high byte where scrambled.
 */
#include "GscWriter.h"

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> WriteGsc(const std::vector<GscItem>& items, uint16_t key) {
    ByteWriter out;
    out.Raw("GSCfmt", 6).U16(1).U16(key).U32(static_cast<uint32_t>(items.size()));
    uint8_t scramble = static_cast<uint8_t>(key >> 8);
    uint32_t position = 0;
    for (const GscItem& item : items) {
        out.U32(0).Text(item.Path.c_str(), 64);
        out.U32(~position).U32(static_cast<uint32_t>(item.Data.size())).U32(0);
        out.U8(item.Scrambled ? 1 : 0);
        position += static_cast<uint32_t>(item.Data.size());
    }
    for (const GscItem& item : items) {
        for (uint8_t byte : item.Data) out.U8(item.Scrambled ? byte ^ scramble : byte);
    }
    return out.Bytes;
}
