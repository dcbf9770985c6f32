// Fallout II ".dat" archives. No header at the start; with F the file size:
//
//   F - 8      4   tree size Z
//   F - 4      4   file size, equals F
//   F - Z - 8  Z   tree: entry count N, then N records
//
// Record: 4 name length n, n path bytes (no NUL), 1 type (0 stored, else compressed),
// 4 unpacked size, 4 stored size, 4 data offset. Compressed entries hold zlib
// streams (2-byte header, deflate data, Adler-32).
#include <new>

#include "formlibs/frame/InflatingReader.h"

namespace {

const uint32_t TrailerSize = 8;
const uint32_t CountSize = 4;
// A record without its path: length, type and three numbers.
const uint32_t RecordFixedSize = 4 + 1 + 12;
const uint32_t MaxPathLength = 259;

const char* const MsgBadFile = "Некорректный файл.";

const FormDescription Fallout = {
    1,
    1,
    "DAT FalloutII",
    "DAT Archive(.dat)+*.dat+",
    "Fallout II",
    "Извлекаются и несжатые, и сжатые (zlib) файлы.\r\n"
    "Автор: команда Tezarium.",
};

// The two bytes a zlib stream begins with: deflate with a window of at most
// 32 KiB, no preset dictionary, and a check that makes them a multiple of 31.
bool IsZlibHeader(const uint8_t* p) {
    return (p[0] & 0x0F) == 8 && (p[0] >> 4) <= 7 && (p[1] & 0x20) == 0 &&
           ((p[0] << 8) | p[1]) % 31 == 0;
}

class CFalloutReader : public CInflatingReader {
public:
    CFalloutReader() : CInflatingReader(Fallout), TreeStart(0), TreeSize(0) {}

    // Leaves the archive open on every failure; the host closes it.
    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        uint8_t word[4];
        if (FileSize < 4 || !ReadAt(FileSize - 4, word, 4)) return Fail(MsgDataReadFailed);
        if (Le32(word) != FileSize) return Fail(MsgBadFile);
        if (FileSize < TrailerSize || !ReadAt(FileSize - 8, word, 4)) {
            return Fail(MsgDataReadFailed);
        }
        uint32_t treeSize = Le32(word);
        // Z + 8 >= F, or a tree too small for its own entry count.
        if (treeSize >= FileSize - TrailerSize || treeSize < CountSize) return Fail(MsgBadFile);
        TreeSize = treeSize;
        TreeStart = FileSize - treeSize - TrailerSize;
        if (!ReadAt(TreeStart, word, 4)) return Fail(MsgDataReadFailed);
        uint32_t n = Le32(word);
        // The host allocates a record per entry: refuse a count the tree cannot hold.
        if (n > (TreeSize - CountSize) / RecordFixedSize) return Fail(MsgBadFile);
        *count = n;
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        // The records follow the entry count. The fields stay as the header left them,
        // so a repeated call reads the same image.
        if (TreeSize < CountSize || !InFile(TreeStart, TreeSize)) return Fail(MsgDataReadFailed);
        uint32_t start = TreeStart + CountSize;
        uint32_t size = TreeSize - CountSize;
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(start, Scratch, size)) return FailAndFree(MsgDataReadFailed);

        uint32_t records = *count;
        uint32_t kept = 0;
        uint32_t p = 0;
        for (uint32_t i = 0; i < records; ++i) {
            uint8_t word[4];
            if (!CopyFromScratch(p, word, 4)) return FailAndFree(MsgMemoryError);
            uint32_t length = Le32(word);
            if (length > MaxPathLength) return FailAndFree(MsgMemoryError);
            char path[MaxPathLength + 1];
            uint8_t fields[13];
            if (!CopyFromScratch(p + 4, path, length) ||
                !CopyFromScratch(p + 4 + length, fields, sizeof fields)) {
                return FailAndFree(MsgMemoryError);
            }
            p += 4 + length + sizeof fields;
            // fields: 0 type, 1 unpacked size, 5 stored size, 9 offset
            uint32_t unpacked = Le32(fields + 1);
            if (unpacked == 0) {
                --*count;
                continue;
            }
            FileEntry& entry = entries[kept];
            entry.Index = kept;
            SetEntryName(&entry, path, length);
            entry.Offset = Le32(fields + 9);
            entry.StoredSize = Le32(fields + 5);
            entry.UnpackedSize = unpacked;
            entry.Compressed = fields[0] != 0 ? 1 : 0;
            entry.Extra = 0;
            ++kept;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

    bool ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) override {
        if (!Has(DirectoryRead)) return Fail(MsgOutOfOrder);
        if (entry->Compressed != 0) {
            if (!InFile(entry->Offset, entry->StoredSize)) return Fail(MsgDataReadFailed);
            uint8_t header[2] = {0, 0};
            if (entry->StoredSize >= 2 && !ReadAt(entry->Offset, header, sizeof header)) {
                return Fail(MsgDataReadFailed);
            }
            if (entry->StoredSize < 2 || !IsZlibHeader(header)) {
                // Archives carry the flag on stored data too: taken as stored when
                // the sizes agree.
                if (entry->StoredSize != entry->UnpackedSize) return Fail(MsgInflateFailed);
                return ExtractPlain(entry, out, memory);
            }
            InflateJob job = {entry->Offset, entry->StoredSize, entry->UnpackedSize,
                              true,          ChunkSize(),       false};
            InflateResult result = Inflate(job, out, memory, nullptr);
            return result == InflateResult::Done || FailInflate(result);
        }
        // The host's buffer holds UnpackedSize bytes: deliver exactly those, and
        // refuse a record whose stored bytes are fewer.
        if (entry->StoredSize < entry->UnpackedSize) return Fail(MsgDataReadFailed);
        FileEntry stored = *entry;
        stored.StoredSize = entry->UnpackedSize;
        return ExtractPlain(&stored, out, memory);
    }

private:
    uint32_t TreeStart;
    uint32_t TreeSize;
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CFalloutReader();
}
