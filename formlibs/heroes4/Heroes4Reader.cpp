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

#include <memory>
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t Magic = 0x05523448;
const uint32_t HeadSize = 18;
const uint32_t BlockSize = 6;
const uint32_t CompressedMethod = 3;
const uint32_t GzipHeaderSize = 10;
const uint32_t GzipOverhead = 14;  // what the listed size leaves out of the stored size
const uint32_t AboutSize = 200;
// Deflate cannot expand one input byte into more than 1032 output bytes.
const uint64_t MaxInflateRatio = 1032;

// Flags of a gzip member header (its byte 3).
const uint8_t GzipHeaderCrc = 0x02;
const uint8_t GzipExtra = 0x04;
const uint8_t GzipName = 0x08;
const uint8_t GzipComment = 0x10;

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadFile = "Некорректный файл.";
const char* const MsgCountReadFailed = "Ошибка чтения данных";
const char* const MsgInflateInitFailed = "Ошибка инициализации распаковшика.";
const char* const MsgInflateFailed = "Ошибка распаковки.";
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

// Length of the gzip member header at the start of data: 10 bytes plus the optional
// fields its flags announce. 0 when the fields run past the end of data.
uint32_t GzipHeaderLength(const uint8_t* data, uint32_t size) {
    uint32_t at = GzipHeaderSize;
    if (data[0] != 0x1F || data[1] != 0x8B) return at;  // no gzip header: 10 plain bytes
    uint8_t flags = data[3];
    if (flags & GzipExtra) {
        if (size - at < 2) return 0;
        uint32_t length = Le16(data + at);
        if (size - at - 2 < length) return 0;
        at += 2 + length;
    }
    const uint8_t texts[] = {GzipName, GzipComment};  // NUL-terminated, in this order
    for (uint8_t text : texts) {
        if (!(flags & text)) continue;
        const void* end = memchr(data + at, 0, size - at);
        if (!end) return 0;
        at = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - data) + 1;
    }
    if (flags & GzipHeaderCrc) {
        if (size - at < 2) return 0;
        at += 2;
    }
    return at;
}

class CHeroes4Reader : public CFormReader {
public:
    CHeroes4Reader() : CFormReader(Heroes4) {}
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

    // A compressed entry: the gzip member header lies in the 10 bytes before Offset
    // and the deflate data runs to Offset + StoredSize. Inflated in one piece.
    bool Inflate(const FileEntry* entry, HANDLE out, void* memory) {
        if (entry->Offset < GzipHeaderSize || entry->StoredSize > 0xFFFFFFFFu - GzipOverhead) {
            return Fail(MsgDataReadFailed);  // stored below 14 bytes, or the offset wrapped
        }
        uint32_t start = entry->Offset - GzipHeaderSize;
        uint32_t size = entry->StoredSize + GzipHeaderSize;
        if (!InFile(start, size)) return Fail(MsgDataReadFailed);
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(start, Scratch, size)) return FailAndFree(MsgDataReadFailed);
        uint32_t skip = GzipHeaderLength(Scratch, size);
        if (skip == 0) return FailAndFree(MsgInflateFailed);
        uint32_t input = size - skip;
        // More than deflate can produce from the input: a broken record, not an allocation.
        if (entry->UnpackedSize > input * MaxInflateRatio) return FailAndFree(MsgInflateFailed);

        std::unique_ptr<uint8_t[]> buffer;
        uint8_t* target = static_cast<uint8_t*>(memory);
        if (!target) {
            // Cleared, so bytes the data does not produce are written as zeros.
            buffer.reset(new (std::nothrow) uint8_t[entry->UnpackedSize]());
            if (!buffer) return FailAndFree(MsgAllocFailed);
            target = buffer.get();
        }
        z_stream stream = {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return FailAndFree(MsgInflateInitFailed);
        stream.next_in = Scratch + skip;
        stream.avail_in = input;
        stream.next_out = target;
        stream.avail_out = entry->UnpackedSize;
        // Data that ends early without an error counts as extracted.
        int result = inflate(&stream, Z_NO_FLUSH);
        inflateEnd(&stream);
        FreeScratch();
        if (result < 0) return Fail(MsgInflateFailed);
        if (!memory && !platform::WriteAll(out, target, entry->UnpackedSize)) {
            return Fail(MsgWriteFailed);
        }
        return true;
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CHeroes4Reader();
}
