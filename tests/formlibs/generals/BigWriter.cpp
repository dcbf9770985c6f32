/*
 * Lays out BIG archives in one pass. The record sizes are summed first, so the data start and the
 * total size are known before the header is written. Records with big-endian offsets and sizes
 * follow, then the optional trailer and the data. BigRecordAt walks those records by their
 * NUL-ended paths.
 */
#include "BigWriter.h"

#include <string.h>

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> WriteBig(const std::vector<BigItem>& items, bool gameTrailer) {
    uint32_t directory = 0;
    // Each record takes 8 bytes of offset and size, the path and its NUL.
    for (const BigItem& item : items) directory += 8 + static_cast<uint32_t>(item.Path.size()) + 1;
    uint32_t dataStart = BigHeaderSize + directory + (gameTrailer ? 8 : 0);
    uint32_t total = dataStart;
    for (const BigItem& item : items) total += static_cast<uint32_t>(item.Data.size());

    ByteWriter out;
    // The total size is little-endian, while the count and the data start are big-endian.
    out.Raw("BIGF", 4).U32(total).U32Be(static_cast<uint32_t>(items.size())).U32Be(dataStart);
    uint32_t offset = dataStart;
    for (const BigItem& item : items) {
        out.U32Be(offset).U32Be(static_cast<uint32_t>(item.Data.size()));
        out.Raw(item.Path.c_str(), item.Path.size() + 1);
        offset += static_cast<uint32_t>(item.Data.size());
    }
    if (gameTrailer) out.Raw("L253", 4).U32(0);
    for (const BigItem& item : items) out.Raw(item.Data);
    return out.Bytes;
}

size_t BigRecordAt(const std::vector<uint8_t>& bytes, uint32_t index) {
    size_t p = BigHeaderSize;
    for (uint32_t i = 0; i < index; ++i) {
        // The loop skips the offset and size, then steps past the path's NUL.
        p += 8;
        while (bytes[p] != 0) ++p;
        ++p;
    }
    return p;
}
