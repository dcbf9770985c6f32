/*
 * Lays out a DRS file in one pass by working out every offset first: a 64-byte header, a 12-byte
 * entry per table, each table's 12-byte resource records, then all resource data in table order.
 */
#include "DrsWriter.h"

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> WriteDrs(const std::vector<DrsTable>& tables) {
    ByteWriter out;
    out.Raw("Copyright (c) 1997 Ensemble Studios.", 36).U32(26).Raw("1.00", 4);
    out.Text("tribe", 12).U32(static_cast<uint32_t>(tables.size())).U32(0);
    // Resource lists start after the table entries. For example, two tables put the first list at
    // 64 + 2 * 12 = 88.
    uint32_t list = DrsHeaderSize + DrsTableSize * static_cast<uint32_t>(tables.size());
    uint32_t data = list;
    for (const DrsTable& table : tables) data += 12 * static_cast<uint32_t>(table.Resources.size());
    for (const DrsTable& table : tables) {
        const std::string& e = table.Extension;
        // The type is a space followed by the extension reversed, so "bin" becomes " nib", and any
        // missing character becomes 0.
        out.U8(' ')
            .U8(e.size() > 2 ? e[2] : 0)
            .U8(e.size() > 1 ? e[1] : 0)
            .U8(e.empty() ? 0 : e[0]);
        out.U32(list).U32(static_cast<uint32_t>(table.Resources.size()));
        list += 12 * static_cast<uint32_t>(table.Resources.size());
    }
    for (const DrsTable& table : tables) {
        for (const DrsResource& resource : table.Resources) {
            out.U32(static_cast<uint32_t>(resource.Number)).U32(data);
            out.U32(static_cast<uint32_t>(resource.Data.size()));
            data += static_cast<uint32_t>(resource.Data.size());
        }
    }
    for (const DrsTable& table : tables) {
        for (const DrsResource& resource : table.Resources) out.Raw(resource.Data);
    }
    return out.Bytes;
}
