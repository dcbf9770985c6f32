// Heroes of Might and Magic IV ".h4r" archives.
//
//   0   4   magic "H4R" 0x05 (0x05523448 as a number)
//   4   4   directory offset, absolute
//
// Directory: 4 record count, then the records back to back. Record head (18):
// 0 data offset, 4 stored size, 8 unpacked size, 12 ignored, 16 name length N;
// then N name bytes (no NUL), then a tail of 8 + L bytes:
//   file record (offset, stored and unpacked size all non-zero):
//       2 L, L ignored, 6-byte block whose byte 2 is the storage method
//   any other record (skipped, not listed):
//       2 ignored, 2 L, L ignored, 4 ignored
// Method 3 is a gzip member: a 10-byte header, then raw deflate data.
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <new>

#include "formlibs/frame/InflatingReader.h"

namespace {

const uint32_t Magic = 0x05523448;
const uint32_t HeadSize = 18;
const uint32_t BlockSize = 6;
const uint32_t CompressedMethod = 3;
const uint32_t GzipHeaderSize = 10;
const uint32_t GzipOverhead = 14;  // what the listed size leaves out of the stored size
const uint32_t AboutSize = 200;

// Flags of a gzip member header (its byte 3).
const uint8_t GzipHeaderCrc = 0x02;
const uint8_t GzipExtra = 0x04;
const uint8_t GzipName = 0x08;
const uint8_t GzipComment = 0x10;

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadFile = "Некорректный файл.";
const char* const MsgCountReadFailed = "Ошибка чтения данных";
const char* const Credit = "Автор: команда Tezarium.";

const FormDescription Heroes4 = {
    1,       1, "H4R HeroesIV", "H4R Archive(.h4r)+*.h4r+", "Heroes of Might and Magic IV",
    nullptr,  // formatted with the zlib version on every call
};

// The last dot (not at position 0) starts the extension and stays in the name;
// every dot before it is a folder separator.
void ApplyDotRule(FileEntry* entry) {
    entry->Extension[0] = '\0';
    bool found = false;
    for (size_t i = strlen(entry->Name); i-- > 1;) {
        if (entry->Name[i] != '.') continue;
        if (found) {
            entry->Name[i] = '\\';
        } else {
            strcpy(entry->Extension, entry->Name + i + 1);
            found = true;
        }
    }
}

class CHeroes4Reader : public CInflatingReader {
public:
    CHeroes4Reader() : CInflatingReader(Heroes4) {}
    ~CHeroes4Reader() override { delete[] AboutText; }

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        uint8_t header[8];
        if (!ReadAt(0, header, sizeof header)) return FailAndClose(MsgHeaderReadFailed);
        Signature = Le32(header);
        DirectoryOffset = Le32(header + 4);
        if (Signature != Magic) return FailAndClose(MsgBadHeader);
        if (!InFile(DirectoryOffset, 4)) return FailAndClose(MsgBadFile);
        uint8_t n[4];
        if (!ReadAt(DirectoryOffset, n, sizeof n)) return FailAndClose(MsgCountReadFailed);
        *count = Le32(n);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        // Skipped records take no slot and lower the count.
        uint32_t wanted = *count;
        uint32_t filled = 0;
        uint64_t position = static_cast<uint64_t>(DirectoryOffset) + 4;
        while (filled < wanted) {
            uint8_t head[HeadSize];
            if (!ReadNext(&position, head, HeadSize)) return false;
            FileEntry& entry = entries[filled];
            // A name longer than the 260-byte field keeps its first 259 bytes.
            uint32_t length = Le16(head + 16);
            uint32_t kept = length < sizeof entry.Name - 1 ? length : sizeof entry.Name - 1;
            if (!ReadNext(&position, entry.Name, kept) ||
                !ReadNext(&position, nullptr, length - kept)) {
                return false;
            }
            entry.Name[kept] = '\0';
            uint32_t dataOffset = Le32(head), stored = Le32(head + 4), unpacked = Le32(head + 8);
            if (dataOffset == 0 || stored == 0 || unpacked == 0) {
                position += 2;
                if (!ReadIgnored(&position)) return false;
                position += 4;
                --wanted;
                continue;
            }
            uint8_t block[BlockSize];
            if (!ReadIgnored(&position) || !ReadNext(&position, block, BlockSize)) return false;
            ApplyDotRule(&entry);
            bool compressed = block[2] == CompressedMethod;
            // Wraps as recorded when the values are too small; extraction refuses those.
            entry.Index = filled;
            entry.Offset = compressed ? dataOffset + GzipHeaderSize : dataOffset;
            entry.StoredSize = compressed ? stored - GzipOverhead : stored;
            entry.UnpackedSize = unpacked;
            entry.Compressed = compressed ? 1 : 0;
            entry.Extra = 0;
            ++filled;
        }
        *count = filled;
        State |= DirectoryRead;
        return true;
    }

    bool ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) override {
        if (!Has(DirectoryRead)) return Fail(MsgOutOfOrder);
        if (entry->Compressed) return Inflate(entry, out, memory);
        // The host's block holds UnpackedSize bytes; more stored bytes would overrun it.
        if (memory && entry->StoredSize > entry->UnpackedSize) return Fail(MsgDataReadFailed);
        return ExtractPlain(entry, out, memory);
    }

    const char* GetAboutText() override {
        if (!AboutText) AboutText = new (std::nothrow) char[AboutSize];
        if (!AboutText) return nullptr;
        snprintf(AboutText, AboutSize, "ZLIB version: %s\n%s", zlibVersion(), Credit);
        return AboutText;
    }

    uint32_t Signature = 0;
    uint32_t DirectoryOffset = 0;
    char* AboutText = nullptr;

private:
    // Reads at the walk's position (or only checks the bytes are there, with a null
    // buffer) and moves past them. The position is kept in 64 bits so it cannot wrap.
    bool ReadNext(uint64_t* position, void* buffer, uint32_t length) {
        if (*position > FileSize || length > FileSize - *position) return Fail(MsgDataReadFailed);
        if (buffer && !ReadAt(static_cast<uint32_t>(*position), buffer, length)) {
            return Fail(MsgDataReadFailed);
        }
        *position += length;
        return true;
    }
    // A 16-bit length L and the L bytes after it, which the reader does not use.
    bool ReadIgnored(uint64_t* position) {
        uint8_t length[2];
        return ReadNext(position, length, sizeof length) &&
               ReadNext(position, nullptr, Le16(length));
    }

    // Length of the gzip member header at start: 10 bytes plus the optional fields
    // its flags announce, all inside size bytes. 0 when the fields run past them;
    // false when the file cannot be read.
    bool GzipHeaderLength(uint32_t start, uint32_t size, uint32_t* length) {
        uint8_t header[GzipHeaderSize];
        if (!ReadAt(start, header, sizeof header)) return false;
        uint32_t at = GzipHeaderSize;
        *length = at;
        if (header[0] != 0x1F || header[1] != 0x8B) return true;  // 10 plain bytes
        uint8_t flags = header[3];
        *length = 0;
        if (flags & GzipExtra) {
            uint8_t word[2];
            if (size - at < 2) return true;
            if (!ReadAt(start + at, word, sizeof word)) return false;
            if (size - at - 2 < Le16(word)) return true;
            at += 2 + Le16(word);
        }
        const uint8_t texts[] = {GzipName, GzipComment};  // NUL-terminated, in this order
        for (uint8_t text : texts) {
            if (!(flags & text)) continue;
            for (;;) {
                uint8_t piece[256];
                if (at == size) return true;
                uint32_t n = size - at < sizeof piece ? size - at : sizeof piece;
                if (!ReadAt(start + at, piece, n)) return false;
                const void* end = memchr(piece, 0, n);
                if (end) {
                    at += static_cast<uint32_t>(static_cast<const uint8_t*>(end) - piece) + 1;
                    break;
                }
                at += n;
            }
        }
        if (flags & GzipHeaderCrc) {
            if (size - at < 2) return true;
            at += 2;
        }
        *length = at;
        return true;
    }

    // A compressed entry: the gzip member header lies in the 10 bytes before Offset
    // and the deflate data runs to Offset + StoredSize. Inflated in one piece.
    bool Inflate(const FileEntry* entry, HANDLE out, void* memory) {
        if (entry->Offset < GzipHeaderSize || entry->StoredSize > 0xFFFFFFFFu - GzipOverhead) {
            return Fail(MsgDataReadFailed);  // stored below 14 bytes, or the offset wrapped
        }
        uint32_t start = entry->Offset - GzipHeaderSize;
        uint32_t size = entry->StoredSize + GzipHeaderSize;
        if (!InFile(start, size)) return Fail(MsgDataReadFailed);
        uint32_t skip = 0;
        if (!GzipHeaderLength(start, size, &skip)) return Fail(MsgDataReadFailed);
        if (skip == 0) return Fail(MsgInflateFailed);
        // Data that ends early without an error counts as extracted; a file is
        // written in one piece, the missing bytes as zeros.
        InflateJob job = {start + skip, size - skip,         entry->UnpackedSize,
                          false,        entry->UnpackedSize, true};
        InflateResult result = CInflatingReader::Inflate(job, out, memory, nullptr);
        return result == InflateResult::Done || FailInflate(result);
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CHeroes4Reader();
}
