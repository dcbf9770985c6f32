/*
 * Serialises items as a PFF3 archive: a 20-byte header of its own size, "PFF3", the count, the
 * record size and the table offset, then the data in item order, then one record per item. The
 * table offset is known only after the data, so it is patched into byte 16.
 */
#include "TachyonWriter.h"

#include "tests/support/ByteWriter.h"

PffArchive WritePff(const std::vector<PffItem>& items, uint32_t recordSize) {
    ByteWriter out;
    out.U32(PffHeaderSize).Raw("PFF3", 4).U32(static_cast<uint32_t>(items.size()));
    out.U32(recordSize).U32(0);  // the table offset, patched below
    std::vector<uint32_t> offsets;
    for (const PffItem& item : items) {
        offsets.push_back(static_cast<uint32_t>(out.Size()));
        out.Raw(item.Data);
    }
    PffArchive pff;
    pff.TableOffset = static_cast<uint32_t>(out.Size());
    out.Patch32(16, pff.TableOffset);
    for (size_t i = 0; i < items.size(); ++i) {
        // Each record holds a zero word, the data offset, the size, a fixed word and the name in a
        // 16-byte field.
        out.U32(0).U32(offsets[i]).U32(static_cast<uint32_t>(items[i].Data.size()));
        out.U32(0x3A2B1C0Du).Text(items[i].Name.c_str(), 16);
        if (recordSize == 36) out.U32(0x5F5E1000u);  // the time
    }
    pff.Bytes = out.Bytes;
    return pff;
}
