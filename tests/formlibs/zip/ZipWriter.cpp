/*
 * Builds ZIP archive bytes in memory for tests. Items are made stored, as hand-built stored-block
 * deflate, or by zlib. WriteZip then lays out, in order, each local header followed by its data,
 * the central directory with one record per item pointing back at its header, and the end records.
 * Stored items get their CRC and unpacked size from Data when written; other items carry theirs in
 * Crc and UnpackedSize. The returned ZipArchive keeps the offsets of each part, so tests can patch
 * or cut the bytes.
 */
#include "ZipWriter.h"

#include <zlib.h>

#include "tests/support/ByteWriter.h"

namespace {

const uint32_t DosTime = 0x2A212043;  // 2001-01-01 04:02:06

// Stored items are checksummed from Data on every call, so a test that edits Data after StoredItem
// still gets a matching CRC; other methods trust the Crc field as set.
uint32_t Crc(const ZipItem& item) {
    return item.Method == 0 ? ZipCrc32(item.Data.data(), item.Data.size()) : item.Crc;
}
uint32_t Unpacked(const ZipItem& item) {
    return item.Method == 0 ? static_cast<uint32_t>(item.Data.size()) : item.UnpackedSize;
}
// Keeps only the low 16 bits: a 70000-byte name is written as 4464.
uint16_t Size16(size_t size) {
    return static_cast<uint16_t>(size);
}

}  // namespace

uint32_t ZipCrc32(const uint8_t* data, size_t size, uint32_t crc) {
    // The table is built on first use; table[1] is nonzero once filled, so zero marks the static's
    // untouched state.
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // 0xEDB88320 is the reflected CRC-32 polynomial that ZIP uses.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    // Inverting on entry and exit lets a returned value be passed back as crc to continue over
    // more data; crc 0 starts fresh.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

ZipItem StoredItem(const std::string& name, const std::vector<uint8_t>& data) {
    ZipItem item;
    item.Name = name;
    item.Data = data;
    return item;
}

ZipItem DeflatedItem(const std::string& name, const std::vector<uint8_t>& plain) {
    ZipItem item;
    item.Name = name;
    item.Method = 8;
    item.UnpackedSize = static_cast<uint32_t>(plain.size());
    item.Crc = ZipCrc32(plain.data(), plain.size());
    ByteWriter out;
    size_t at = 0;
    // A do-while so empty input still gets one final empty block of 5 bytes. For 70000 bytes: a
    // 65535-byte block with final 0, then a 4465-byte final block, 70010 bytes in all.
    do {
        size_t block = plain.size() - at > 0xFFFF ? 0xFFFF : plain.size() - at;
        bool final = at + block == plain.size();
        // The header byte holds only the final bit with block type 0 (stored); the length and its
        // ones' complement follow.
        out.U8(final ? 1 : 0).U16(block).U16(~block & 0xFFFF);
        out.Raw(plain.data() + at, block);
        at += block;
    } while (at < plain.size());
    item.Data = out.Bytes;
    return item;
}

ZipItem ZlibItem(const std::string& name, const std::vector<uint8_t>& plain, int level) {
    ZipItem item;
    item.Name = name;
    item.Method = 8;
    item.UnpackedSize = static_cast<uint32_t>(plain.size());
    item.Crc = ZipCrc32(plain.data(), plain.size());
    z_stream stream = {};
    // Negative window bits ask zlib for raw deflate with no zlib header or checksum, the form ZIP
    // method 8 stores; if init fails the item keeps empty Data.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return item;
    }
    // deflateBound is the largest output possible, so a single Z_FINISH call can finish; the
    // buffer is then trimmed to total_out.
    item.Data.resize(deflateBound(&stream, static_cast<uLong>(plain.size())));
    stream.next_in = const_cast<uint8_t*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = item.Data.data();
    stream.avail_out = static_cast<uInt>(item.Data.size());
    deflate(&stream, Z_FINISH);
    item.Data.resize(stream.total_out);
    deflateEnd(&stream);
    return item;
}

std::vector<uint8_t> ZipLocalHeader(const ZipItem& item) {
    // LocalName lets the local header disagree with the central record, which always uses Name.
    const std::string& name = item.LocalName.empty() ? item.Name : item.LocalName;
    ByteWriter out;
    out.Raw("PK\3\4", 4).U16(item.Method ? 20 : 10).U16(item.Flags).U16(item.Method);
    out.U32(DosTime).U32(Crc(item)).U32(item.Data.size()).U32(Unpacked(item));
    out.U16(Size16(name.size())).U16(Size16(item.LocalExtra.size()));
    out.Raw(name.data(), name.size()).Raw(item.LocalExtra);
    return out.Bytes;
}

std::vector<uint8_t> ZipCentralRecord(const ZipItem& item, uint32_t localOffset) {
    ByteWriter out;
    out.Raw("PK\1\2", 4).U16(0x031E).U16(item.Method ? 20 : 10).U16(item.Flags);
    out.U16(item.Method).U32(DosTime).U32(Crc(item)).U32(item.Data.size()).U32(Unpacked(item));
    out.U16(Size16(item.Name.size())).U16(Size16(item.CentralExtra.size()));
    // Disk number and both attribute fields are zero; the last field points the record at its
    // local header.
    out.U16(Size16(item.Comment.size())).U16(0).U16(0).U32(0).U32(localOffset);
    out.Raw(item.Name.data(), item.Name.size()).Raw(item.CentralExtra);
    out.Raw(item.Comment.data(), item.Comment.size());
    return out.Bytes;
}

std::vector<uint8_t> ZipEndRecords(uint32_t count, uint32_t directoryOffset, uint32_t directorySize,
                                   const std::string& comment, bool zip64) {
    ByteWriter out;
    uint32_t shortCount = count;
    // A count of 0xFFFF or more also switches to ZIP64, and the 16-bit counts then hold 0xFFFF.
    if (zip64 || count >= 0xFFFF) {
        shortCount = 0xFFFF;
        uint32_t at = directoryOffset + directorySize;
        // The ZIP64 record starts where the directory ends; 44 is its size after the size field,
        // and each 64-bit value is written as its low half plus a zero high half.
        out.Raw("PK\6\6", 4).U32(44).U32(0).U16(45).U16(45).U32(0).U32(0);
        out.U32(count).U32(0).U32(count).U32(0);
        out.U32(directorySize).U32(0).U32(directoryOffset).U32(0);
        // The locator gives disk 0, the ZIP64 record's offset and a total of one disk.
        out.Raw("PK\6\7", 4).U32(0).U32(at).U32(0).U32(1);
    }
    out.Raw("PK\5\6", 4).U16(0).U16(0).U16(shortCount).U16(shortCount);
    out.U32(directorySize).U32(directoryOffset).U16(Size16(comment.size()));
    out.Raw(comment.data(), comment.size());
    return out.Bytes;
}

ZipArchive WriteZip(const std::vector<ZipItem>& items, const std::string& comment, bool zip64) {
    ZipArchive zip;
    ByteWriter out;
    for (const ZipItem& item : items) {
        // Offsets are taken before each part is appended, so LocalOffsets[i] and DataOffsets[i]
        // mark where item i's header and data begin.
        zip.LocalOffsets.push_back(static_cast<uint32_t>(out.Size()));
        out.Raw(ZipLocalHeader(item));
        zip.DataOffsets.push_back(static_cast<uint32_t>(out.Size()));
        out.Raw(item.Data);
    }
    zip.DirectoryOffset = static_cast<uint32_t>(out.Size());
    for (size_t i = 0; i < items.size(); ++i) {
        out.Raw(ZipCentralRecord(items[i], zip.LocalOffsets[i]));
    }
    zip.DirectorySize = static_cast<uint32_t>(out.Size()) - zip.DirectoryOffset;
    out.Raw(ZipEndRecords(static_cast<uint32_t>(items.size()), zip.DirectoryOffset,
                          zip.DirectorySize, comment, zip64));
    // The classic end record comes last, followed only by the comment, so it begins 22 plus the
    // comment's length before the end, behind any ZIP64 records.
    zip.EndRecord = static_cast<uint32_t>(out.Size() - ZipEndRecordSize - comment.size());
    zip.Bytes = out.Bytes;
    return zip;
}
