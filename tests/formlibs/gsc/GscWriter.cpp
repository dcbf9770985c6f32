#include "GscWriter.h"

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> WriteGsc(const std::vector<GscItem>& items) {
    ByteWriter out;
    out.Raw("GSCfmt", 6).U32(0x00010000).U32(static_cast<uint32_t>(items.size()));
    uint32_t position = 0;
    for (const GscItem& item : items) {
        out.U32(0).Text(item.Path.c_str(), 64);
        out.U32(~position).U32(static_cast<uint32_t>(item.Data.size())).U32(0);
        out.U8(item.Scrambled ? 1 : 0);
        position += static_cast<uint32_t>(item.Data.size());
    }
    for (const GscItem& item : items) {
        for (uint8_t byte : item.Data) out.U8(item.Scrambled ? byte ^ 0x78 : byte);
    }
    return out.Bytes;
}
