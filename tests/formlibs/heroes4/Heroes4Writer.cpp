/*
 * Builds .h4r archive images in memory for tests. Each item's bytes follow an 8-byte header, and
 * after them comes a directory of per-item records whose start is patched back into the header.
 * Compressed items become a gzip member wrapped around RawDeflate output, with optional header
 * fields chosen by flags. Skipped items add no data; their records get 1 in all but one offset or
 * size field. H4rStored and H4rCompressed fill in H4rItem values for WriteH4r, which returns the
 * bytes along with each record's offset so tests can patch fields afterwards.
 */
#include "Heroes4Writer.h"

#include <zlib.h>

#include "tests/support/ByteWriter.h"

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data, int level, int strategy) {
    z_stream stream = {};
    std::vector<uint8_t> out;
    // Negative window bits ask zlib for raw deflate with no zlib header or trailer; if
    // initialisation fails, an empty vector comes back.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) != Z_OK) return out;
    // deflateBound leaves room for the whole output, so one Z_FINISH call can complete; anything
    // short of Z_STREAM_END gives an empty result.
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(result == Z_STREAM_END ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
}

std::vector<uint8_t> GzipMember(const std::vector<uint8_t>& data, uint8_t flags, int level,
                                int strategy) {
    ByteWriter out;
    // Fixed gzip header: the magic bytes, method 8 (deflate), the flags, a constant modification
    // time, then the extra-flags and OS bytes.
    out.U8(0x1F).U8(0x8B).U8(8).U8(flags).U32(0x5F000000).U8(2).U8(0);
    // The extra field is a 16-bit length, 6, followed by six bytes.
    if (flags & GzipExtra) out.U16(6).Raw("H4\2\0ok", 6);
    // The lengths 14 and 10 include each literal's terminating zero, which gzip needs after the
    // name and the comment.
    if (flags & GzipName) out.Raw("original.name", 14);
    if (flags & GzipComment) out.Raw("a comment", 10);
    // The header CRC is the low 16 bits of CRC-32 over every header byte written so far, so it has
    // to come after the other optional fields.
    if (flags & GzipHeaderCrc) {
        out.U16(crc32(0, out.Bytes.data(), static_cast<uInt>(out.Size())) & 0xFFFF);
    }
    out.Raw(RawDeflate(data, level, strategy));
    // The trailer holds the CRC-32 and length of the uncompressed data, as gzip requires.
    out.U32(crc32(0, data.data(), static_cast<uInt>(data.size())));
    out.U32(static_cast<uint32_t>(data.size()));
    return out.Bytes;
}

namespace {

// Skipped items store nothing, so their records point at zero bytes.
std::vector<uint8_t> Stored(const H4rItem& item) {
    if (item.Kind == H4rKind::Compressed) {
        return GzipMember(item.Data, item.GzipFlags, item.Level, item.Strategy);
    }
    return item.Kind == H4rKind::Stored ? item.Data : std::vector<uint8_t>();
}

}  // namespace

H4rItem H4rStored(const std::string& name, const std::vector<uint8_t>& data, uint8_t method) {
    H4rItem item;
    item.Name = name;
    item.Data = data;
    item.Method = method;
    return item;
}

H4rItem H4rCompressed(const std::string& name, const std::vector<uint8_t>& data,
                      uint8_t gzipFlags) {
    H4rItem item;
    item.Name = name;
    item.Data = data;
    item.Kind = H4rKind::Compressed;
    item.GzipFlags = gzipFlags;
    return item;
}

H4rImage WriteH4r(const std::vector<H4rItem>& items) {
    ByteWriter out;
    // Placeholder for the directory offset, patched once all data is written; for example, a
    // single stored 3-byte item lands at 8 and the directory at 11.
    out.Raw("H4R\5", 4).U32(0);
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> sizes;
    for (const H4rItem& item : items) {
        std::vector<uint8_t> stored = Stored(item);
        offsets.push_back(static_cast<uint32_t>(out.Size()));
        sizes.push_back(static_cast<uint32_t>(stored.size()));
        out.Raw(stored);
    }
    H4rImage image;
    image.DirectoryOffset = static_cast<uint32_t>(out.Size());
    out.Patch32(4, image.DirectoryOffset);
    out.U32(static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const H4rItem& item = items[i];
        image.Records.push_back(out.Size());
        // The third field is always the uncompressed length, even for gzip items.
        uint32_t fields[3] = {offsets[i], sizes[i], static_cast<uint32_t>(item.Data.size())};
        if (item.Kind == H4rKind::Skipped) {
            fields[0] = fields[1] = fields[2] = 1;
            // ZeroField 0, 4 or 8 picks field 0, 1 or 2 to zero, while the other two stay 1.
            fields[item.ZeroField / 4] = 0;
        }
        // These 16 bytes plus the 16-bit name length make up the 18-byte head before the name.
        out.U32(fields[0]).U32(fields[1]).U32(fields[2]).U32(0xC0FFEE00 + i);
        out.U16(static_cast<uint32_t>(item.Name.size())).Raw(item.Name.data(), item.Name.size());
        uint32_t ignored = static_cast<uint32_t>(item.Ignored.size());
        if (item.Kind == H4rKind::Skipped) {
            out.U16(0xBEEF).U16(ignored).Raw(item.Ignored.data(), ignored).U32(0xDEADBEEF);
        } else {
            // Compressed items always carry method 3 whatever Method holds; the method is the
            // third of the six trailing bytes.
            uint8_t method = item.Kind == H4rKind::Compressed ? 3 : item.Method;
            out.U16(ignored).Raw(item.Ignored.data(), ignored);
            out.U8(0x11).U8(0x22).U8(method).U8(0x33).U8(0x44).U8(0x55);
        }
    }
    image.Bytes = out.Bytes;
    return image;
}
