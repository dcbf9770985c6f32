// Writes ZIP archives for tests, seeds, samples and the benchmark, with the
// freedoms real tools take: extra fields and comments in the central records,
// local headers with other extra fields, archive comments, ZIP64 end records.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ZipItem {
    std::string Name;
    std::vector<uint8_t> Data;  // as stored
    uint32_t UnpackedSize = 0;  // used only when Method is not 0
    uint16_t Method = 0;        // 0 stored, 8 deflated
    uint16_t Flags = 0;
    uint32_t Crc = 0;  // used only when Method is not 0; stored data gets its own
    std::vector<uint8_t> LocalExtra;
    std::vector<uint8_t> CentralExtra;
    std::string Comment;    // the central record's comment
    std::string LocalName;  // the local header's name, when not Name
};

struct ZipArchive {
    std::vector<uint8_t> Bytes;
    std::vector<uint32_t> LocalOffsets;  // of each item's local header
    std::vector<uint32_t> DataOffsets;   // of each item's stored data
    uint32_t DirectoryOffset = 0;
    uint32_t DirectorySize = 0;
    uint32_t EndRecord = 0;  // offset of the 22-byte end record
};

const uint32_t ZipEndRecordSize = 22;

uint32_t ZipCrc32(const uint8_t* data, size_t size, uint32_t crc = 0);
// An item stored as it is (method 0).
ZipItem StoredItem(const std::string& name, const std::vector<uint8_t>& data);
// A valid deflate stream made of stored blocks: "compressed" and 5 bytes longer
// per 64 KiB block, so an item made with it is marked compressed.
ZipItem DeflatedItem(const std::string& name, const std::vector<uint8_t>& plain);

// Raw deflate data of plain made by zlib at that level.
ZipItem ZlibItem(const std::string& name, const std::vector<uint8_t>& plain, int level = 9);

std::vector<uint8_t> ZipLocalHeader(const ZipItem& item);
std::vector<uint8_t> ZipCentralRecord(const ZipItem& item, uint32_t localOffset);
// The end record, after a ZIP64 end record and its locator when count does not
// fit 16 bits or zip64 asks for them; the directory ends where they begin.
std::vector<uint8_t> ZipEndRecords(uint32_t count, uint32_t directoryOffset, uint32_t directorySize,
                                   const std::string& comment, bool zip64 = false);

// Local headers and data, the central directory, the end record and the comment.
ZipArchive WriteZip(const std::vector<ZipItem>& items, const std::string& comment = "",
                    bool zip64 = false);
