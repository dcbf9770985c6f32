#include "AllodsWriter.h"

#include "formlibs/frame/Bytes.h"
#include "tests/support/ByteWriter.h"

// Builds an Allods III ".res" image. It has a 16-byte header of magic, count, table offset and
// names length, the items' data back to back, one 22-byte record per item, then a names block with
// no terminators. Names are appended from the last item to the first, so for "a.txt", "bb.txt" the
// block is "bb.txta.txt" with positions 6 and 0.
std::vector<uint8_t> WriteAllods(const std::vector<AllodsItem>& items) {
    uint32_t count = static_cast<uint32_t>(items.size());
    std::vector<uint32_t> namePositions(count);
    std::string names;
    for (uint32_t i = count; i-- > 0;) {
        namePositions[i] = static_cast<uint32_t>(names.size());
        names += items[i].Name;
    }
    uint32_t dataSize = 0;
    for (const AllodsItem& item : items) dataSize += static_cast<uint32_t>(item.Data.size());

    ByteWriter out;
    uint32_t tableOffset = AllodsHeaderSize + dataSize;
    out.U32(0x019CE23C).U32(count).U32(tableOffset).U32(static_cast<uint32_t>(names.size()));
    for (const AllodsItem& item : items) out.Raw(item.Data);
    uint32_t position = AllodsHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = static_cast<uint32_t>(items[i].Data.size());
        // Each record holds a magic, the size, the data offset, the item index, a 16-bit name
        // length and the name position: 4+4+4+4+2+4 = 22 bytes.
        out.U32(0xA110D503).U32(size).U32(position).U32(i);
        out.U16(static_cast<uint32_t>(items[i].Name.size())).U32(namePositions[i]);
        position += size;
    }
    out.Raw(names.data(), names.size());
    return out.Bytes;
}

size_t AllodsRecord(const std::vector<uint8_t>& archive, uint32_t i) {
    // The table offset is read back from header byte 8, where WriteAllods put it.
    return Le32(archive.data() + 8) + i * AllodsRecordSize;
}
