/*
 * Builds an Allods I, II ".res" image in memory. The 24-byte header holds the magic, 1, two zeros,
 * the table offset and the record count. The table offset is only known once all the data is
 * written, so a zero is put at byte 16 and patched afterwards.
 */
#include "AllodsWriter.h"

#include "tests/support/ByteWriter.h"

ResArchive WriteRes(const std::vector<ResItem>& items) {
    ByteWriter out;
    out.U32(0x31415926).U32(1).U32(0).U32(0);
    out.U32(0).U32(static_cast<uint32_t>(items.size()));  // the table offset, patched below
    std::vector<uint32_t> offsets;
    for (const ResItem& item : items) {
        offsets.push_back(static_cast<uint32_t>(out.Size()));
        out.Raw(item.Data);
    }
    ResArchive res;
    res.TableOffset = static_cast<uint32_t>(out.Size());
    out.Patch32(16, res.TableOffset);
    for (size_t i = 0; i < items.size(); ++i) {
        // Each 32-byte record is 0x1234, the data offset, the size, the kind, and the name in a
        // 16-byte field.
        out.U32(0x1234).U32(offsets[i]).U32(static_cast<uint32_t>(items[i].Data.size()));
        out.U32(items[i].Kind).Text(items[i].Name.c_str(), 16);
    }
    res.Bytes = out.Bytes;
    return res;
}
