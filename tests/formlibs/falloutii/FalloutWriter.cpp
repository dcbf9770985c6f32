/*
 * Builds Fallout II test archives. Each item's data comes first, at offsets counted from zero,
 * then the tree of entry count and records, then the tree size and the file size. ZlibStream wraps
 * zlib's compress2 at a chosen level, and FalloutCompressed pairs such a stream with type 1 and
 * the plain size.
 */
#include "FalloutWriter.h"

#include <zlib.h>

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> ZlibStream(const std::vector<uint8_t>& data, int level) {
    // compressBound gives the worst-case output size; the vector is cut to the real size after
    // compressing.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK) {
        // When compression fails, an empty vector is returned.
        return {};
    }
    out.resize(size);
    return out;
}

FalloutItem FalloutCompressed(const std::string& path, const std::vector<uint8_t>& plain,
                              int level) {
    return {path, ZlibStream(plain, level), 1, static_cast<int64_t>(plain.size())};
}

std::vector<uint8_t> WriteFallout(const std::vector<FalloutItem>& items, int64_t count) {
    ByteWriter out;
    std::vector<uint32_t> offsets;
    for (const FalloutItem& item : items) {
        offsets.push_back(static_cast<uint32_t>(out.Size()));
        out.Raw(item.Data);
    }
    size_t treeStart = out.Size();
    // A non-negative count replaces the real number of records; the records written stay the same.
    out.U32(count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const FalloutItem& item = items[i];
        uint32_t size = static_cast<uint32_t>(item.Data.size());
        out.U32(static_cast<uint32_t>(item.Path.size())).Raw(item.Path.data(), item.Path.size());
        out.U8(item.Type).U32(item.Unpacked >= 0 ? static_cast<uint32_t>(item.Unpacked) : size);
        out.U32(size).U32(offsets[i]);
    }
    // The tree size counts the entry count and the records, not this field itself, so the tree
    // starts at F - 8 - Z.
    out.U32(static_cast<uint32_t>(out.Size() - treeStart));
    // The file size adds the 4 bytes of this field, which is the last one written.
    out.U32(static_cast<uint32_t>(out.Size() + 4));
    return out.Bytes;
}
