/*
 * Serialises items as a Zanzarah pak: four fixed bytes, the count, then per item the name length
 * and name, its data position counted from the data area, and its size; then a zero word and all
 * data in order. ZanzarahDataStart sums 8, then 12 plus each name length, then 4.
 */
#include "ZanzarahWriter.h"

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> WriteZanzarah(const std::vector<ZanzarahItem>& items) {
    ByteWriter out;
    out.U32(0x5A414E5A).U32(static_cast<uint32_t>(items.size()));
    uint32_t position = 0;
    for (const ZanzarahItem& item : items) {
        out.U32(static_cast<uint32_t>(item.Name.size())).Raw(item.Name.data(), item.Name.size());
        out.U32(position).U32(static_cast<uint32_t>(item.Data.size()));
        position += static_cast<uint32_t>(item.Data.size());
    }
    out.U32(0);
    for (const ZanzarahItem& item : items) out.Raw(item.Data);
    return out.Bytes;
}

uint32_t ZanzarahDataStart(const std::vector<ZanzarahItem>& items) {
    uint32_t position = 8;
    for (const ZanzarahItem& item : items) position += 12 + static_cast<uint32_t>(item.Name.size());
    return position + 4;
}
