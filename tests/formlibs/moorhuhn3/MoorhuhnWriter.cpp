/*
 * Lays out a Moorhuhn III archive as 64-byte blocks: a header, one record per item (48-byte name,
 * data offset, size and two filler words), an end record starting with four asterisks, then all
 * data back to back.
 */
#include "MoorhuhnWriter.h"

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> WriteMoorhuhn(const std::vector<MoorhuhnItem>& items) {
    ByteWriter out;
    out.Text("MH3 V1.0 demo archive", MoorhuhnBlockSize);
    // Data starts after the header, the records and the end record, so two items give 64 * 4 =
    // 256.
    uint32_t position = MoorhuhnBlockSize * static_cast<uint32_t>(items.size() + 2);
    for (const MoorhuhnItem& item : items) {
        uint32_t size = static_cast<uint32_t>(item.Data.size());
        out.Text(item.Name.c_str(), 48).U32(position).U32(size).U32(0x12345678).U32(0);
        position += size;
    }
    out.Text("****", MoorhuhnBlockSize);
    for (const MoorhuhnItem& item : items) out.Raw(item.Data);
    return out.Bytes;
}
