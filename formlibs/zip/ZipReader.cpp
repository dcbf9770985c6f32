// Game archives that are ZIP files under other extensions. The central directory
// is listed; stored and deflated entries are extracted, with their CRC-32 checked.
//
// End record, 22 bytes and a comment, the last thing in the file:
//   0   4   "PK\5\6" (some games write "RE" and two other bytes)
//   8   2   directory records on this disk: the entry count
//   10  2   directory records in total
//   12  4   directory size
//   16  4   directory offset
//   20  2   comment length
// With more than 65534 records the counts hold 0xFFFF and a ZIP64 locator
// ("PK\6\7", 20 bytes, offset 8: position of the ZIP64 end record) stands just
// before the end record; the ZIP64 end record ("PK\6\6") has the count at 24,
// the directory size at 40 and its offset at 48, 8 bytes each.
//
// Central record, 46 bytes, then name N, extra field M and comment K:
//   8 flags (bit 0: encrypted, bit 3: sizes and CRC in a data descriptor after the
//   data, bit 11: the name is UTF-8), 10 method (0 stored, 8 deflated), 16 CRC-32,
//   20 compressed size, 24 uncompressed size, 28 N, 30 M, 32 K, 42 local header offset.
// Local header, 30 bytes, then its own name n and extra field m, then the data:
//   26 n, 28 m.
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <new>

#include "formlibs/frame/InflatingReader.h"
#include "platform/CodePage.h"

namespace {

const uint32_t EndRecordSize = 22;
const uint32_t MaxCommentLength = 0xFFFF;
const uint32_t CentralRecordSize = 46;
const uint32_t LocalHeaderSize = 30;
const uint32_t Zip64LocatorSize = 20;
const uint32_t Zip64EndRecordSize = 56;
const uint16_t EncryptedFlag = 0x0001;
const uint16_t Utf8NameFlag = 0x0800;
const uint16_t Stored = 0;
const uint16_t Deflated = 8;

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadFile = "Некорректный файл.";
const char* const MsgCrcMismatch = "Контрольная сумма не совпадает.";
const char* const MsgEncrypted = "Зашифрованные файлы не поддерживаются.";
const char* const MsgMethodPattern = "Метод сжатия %u не поддерживается.";

const FormDescription Zip = {
    1,
    6,
    "ZIP Archive",
    "ZIP Archive(.dat; .bos; .pk3; .neb; .rvi; .rvr)+*.dat;*.bos;*.pk3;*.neb;*.rv?+",
    "Zax\0Fallout I\0Medal of Honor\0Resurrection\0Revenant\0Ret. to Castle Wolf",
    "Извлекаются несжатые файлы и файлы, сжатые методом Deflate; их контрольная сумма "
    "проверяется.\nЗашифрованные файлы и другие методы сжатия не поддерживаются.\n"
    "Автор: команда Tezarium.",
};

bool IsSignature(const uint8_t* p, uint8_t third, uint8_t fourth) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

// The 32-bit value of an 8-byte field; false when it does not fit.
bool Le64As32(const uint8_t* p, uint32_t* value) {
    if (Le32(p + 4) != 0) return false;
    *value = Le32(p);
    return true;
}

// Of a listed entry's central record: what extraction checks and decodes by.
struct EntryFacts {
    uint32_t Crc;
    uint16_t Method;
    uint16_t Flags;
};

class CZipReader : public CInflatingReader {
public:
    CZipReader()
        : CInflatingReader(Zip),
          EndRecord(),
          DirectorySize(0),
          DirectoryOffset(0),
          MethodMessage(),
          Facts(nullptr),
          FactCount(0) {}
    ~CZipReader() override { delete[] Facts; }

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        uint8_t magic[2];
        if (!ReadAt(0, magic, sizeof magic)) return FailAndClose(MsgHeaderReadFailed);
        if (magic[0] != 'P' || magic[1] != 'K') return FailAndClose(MsgBadHeader);
        if (FileSize < EndRecordSize) return FailAndClose(MsgHeaderReadFailed);
        uint32_t endPosition = 0;
        if (const char* failure = FindEndRecord(&endPosition)) return FailAndClose(failure);
        uint32_t entries = Le16(EndRecord + 8);
        DirectorySize = Le32(EndRecord + 12);
        DirectoryOffset = Le32(EndRecord + 16);
        if (entries == 0xFFFF) {
            if (const char* failure = ReadZip64EndRecord(endPosition, &entries)) {
                return FailAndClose(failure);
            }
        }
        *count = entries;
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        // Checked before the allocation: the directory must lie in the file.
        if (!InFile(DirectoryOffset, DirectorySize)) return Fail(MsgDataReadFailed);
        if (!AllocateScratch(DirectorySize)) return Fail(MsgAllocFailed);
        if (!ReadAt(DirectoryOffset, Scratch, DirectorySize)) return FailAndFree(MsgDataReadFailed);
        // What extraction needs of each listed record, found by the entry's Index.
        uint32_t most =
            *count < DirectorySize / CentralRecordSize ? *count : DirectorySize / CentralRecordSize;
        delete[] Facts;
        FactCount = 0;
        Facts = new (std::nothrow) EntryFacts[most ? most : 1];
        if (!Facts) return FailAndFree(MsgAllocFailed);
        uint32_t position = 0;
        uint32_t filled = 0;
        // Each pass fills a slot or lowers the count, so it ends after the
        // announced number of records.
        while (filled < *count) {
            uint8_t record[CentralRecordSize];
            if (!CopyFromScratch(position, record, sizeof record)) {
                return FailAndFree(MsgMemoryError);
            }
            uint32_t nameLength = Le16(record + 28);
            uint32_t recordLength =
                CentralRecordSize + nameLength + Le16(record + 30) + Le16(record + 32);
            if (recordLength > ScratchSize - position) return FailAndFree(MsgMemoryError);
            const uint8_t* name = Scratch + position + CentralRecordSize;
            position += recordLength;
            // Folder records and empty files (also an empty deflate stream) take no slot.
            uint32_t storedSize = Le32(record + 20);
            uint32_t unpackedSize = Le32(record + 24);
            if (storedSize == 0 || unpackedSize == 0) {
                --*count;
                continue;
            }
            if (filled == most) return FailAndFree(MsgMemoryError);
            Facts[filled] = {Le32(record + 16), Le16(record + 10), Le16(record + 8)};
            FactCount = filled + 1;
            FileEntry& entry = entries[filled];
            entry.Index = filled;
            SetZipName(&entry, name, nameLength, (Le16(record + 8) & Utf8NameFlag) != 0);
            // The local header's offset: where the data starts depends on that
            // header, read when extracting.
            entry.Offset = Le32(record + 42);
            entry.StoredSize = storedSize;
            entry.UnpackedSize = unpackedSize;
            entry.Compressed = Le16(record + 10) != Stored ? 1 : 0;
            entry.Extra = 0;
            ++filled;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

    bool ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) override {
        if (!Has(DirectoryRead)) return Fail(MsgOutOfOrder);
        if (entry->Index >= FactCount) return Fail(MsgDataReadFailed);
        uint16_t flags = Facts[entry->Index].Flags;
        uint16_t method = Facts[entry->Index].Method;
        uint32_t crc = Facts[entry->Index].Crc;
        if (flags & EncryptedFlag) return Fail(MsgEncrypted);
        if (method != Stored && method != Deflated) {
            snprintf(MethodMessage, sizeof MethodMessage, MsgMethodPattern, method);
            return Fail(MethodMessage);
        }
        // The local header has its own name and extra lengths; tools write
        // extra fields there that the central record does not repeat.
        uint8_t local[LocalHeaderSize];
        if (!ReadAt(entry->Offset, local, sizeof local)) return Fail(MsgDataReadFailed);
        uint32_t skip = LocalHeaderSize + Le16(local + 26) + Le16(local + 28);
        if (skip > FileSize - entry->Offset) return Fail(MsgDataReadFailed);
        FileEntry data = *entry;
        data.Offset = entry->Offset + skip;
        if (method == Stored) {
            // The host's block holds UnpackedSize bytes: stored data must be as long.
            if (entry->StoredSize != entry->UnpackedSize) return Fail(MsgBadFile);
            return ExtractPlain(&data, out, memory);
        }
        InflateJob job = {data.Offset, entry->StoredSize, entry->UnpackedSize,
                          false,       ChunkSize(),       false};
        if (entry->StoredSize == entry->UnpackedSize)
            return ExtractEqualSizes(&data, job, crc, out, memory);
        uint32_t got = 0;
        InflateResult result = Inflate(job, out, memory, &got);
        if (result != InflateResult::Done) return FailInflate(result);
        return got == crc || Fail(MsgCrcMismatch);
    }

private:
    // A deflated entry as long as its data: inflated when that works and gives the
    // CRC-32; else, when the data itself has that CRC-32, delivered as stored (some
    // writers stored data under the wrong method). A file is written only once the
    // choice is made.
    bool ExtractEqualSizes(const FileEntry* data, const InflateJob& job, uint32_t crc, HANDLE out,
                           void* memory) {
        uint32_t got = 0;
        InflateResult result = memory ? Inflate(job, out, memory, &got) : InflateDry(job, &got);
        if (result == InflateResult::Done && got == crc) {
            if (memory) return true;
            result = Inflate(job, out, memory, &got);
            if (result != InflateResult::Done) return FailInflate(result);
            return got == crc || Fail(MsgCrcMismatch);
        }
        uint32_t raw = 0;
        if (!StoredCrc(data, &raw)) return false;
        if (raw == crc)
            return memory
                       ? ReadAt(data->Offset, memory, data->StoredSize) || Fail(MsgDataReadFailed)
                       : ExtractPlain(data, out, nullptr);
        return result == InflateResult::Done ? Fail(MsgCrcMismatch) : FailInflate(result);
    }

    // The CRC-32 of an entry's stored bytes, read in chunks.
    bool StoredCrc(const FileEntry* data, uint32_t* crc) {
        if (!InFile(data->Offset, data->StoredSize)) return Fail(MsgDataReadFailed);
        uint32_t chunk = ChunkSize() < data->StoredSize ? ChunkSize() : data->StoredSize;
        if (!AllocateScratch(chunk)) return Fail(MsgAllocFailed);
        uint32_t value = crc32(0, Z_NULL, 0);
        for (uint32_t done = 0; done < data->StoredSize;) {
            uint32_t n = data->StoredSize - done < chunk ? data->StoredSize - done : chunk;
            if (!ReadAt(data->Offset + done, Scratch, n)) return FailAndFree(MsgDataReadFailed);
            value = crc32(value, Scratch, n);
            done += n;
        }
        FreeScratch();
        *crc = value;
        return true;
    }

    // Searches back from the end for the end record and copies it to EndRecord;
    // returns the failure message, or null. A standard record accounts for the
    // bytes after it with its comment length; failing that, the last 22 bytes
    // are taken when they begin with "PK", or with "RE" and hold equal counts.
    const char* FindEndRecord(uint32_t* endPosition) {
        uint32_t tailSize = FileSize - EndRecordSize > MaxCommentLength
                                ? EndRecordSize + MaxCommentLength
                                : FileSize;
        uint32_t tailStart = FileSize - tailSize;
        if (!AllocateScratch(tailSize)) return MsgAllocFailed;
        if (!ReadAt(tailStart, Scratch, tailSize)) {
            FreeScratch();
            return MsgHeaderReadFailed;
        }
        uint32_t last = tailSize - EndRecordSize;
        uint32_t found = last + 1;
        for (uint32_t i = last + 1; i-- > 0;) {
            const uint8_t* p = Scratch + i;
            if (IsSignature(p, 5, 6) && Le16(p + 20) == last - i) {
                found = i;
                break;
            }
        }
        if (found > last) {
            const uint8_t* p = Scratch + last;
            bool pk = p[0] == 'P' && p[1] == 'K';
            bool re = p[0] == 'R' && p[1] == 'E' && Le16(p + 8) == Le16(p + 10);
            if (!pk && !re) {
                FreeScratch();
                return MsgBadFile;
            }
            found = last;
        }
        memcpy(EndRecord, Scratch + found, EndRecordSize);
        *endPosition = tailStart + found;
        FreeScratch();
        return nullptr;
    }

    // Takes count, size and offset from the ZIP64 end record when a locator
    // points to one; without a locator the 16-bit count stands. Returns the
    // failure message, or null.
    const char* ReadZip64EndRecord(uint32_t endPosition, uint32_t* entries) {
        uint8_t locator[Zip64LocatorSize];
        if (endPosition < Zip64LocatorSize) return nullptr;
        if (!ReadAt(endPosition - Zip64LocatorSize, locator, sizeof locator)) {
            return MsgHeaderReadFailed;
        }
        if (!IsSignature(locator, 6, 7)) return nullptr;
        uint32_t at = 0;
        uint8_t record[Zip64EndRecordSize];
        if (!Le64As32(locator + 8, &at)) return MsgBadFile;
        if (!ReadAt(at, record, sizeof record)) return MsgHeaderReadFailed;
        if (!IsSignature(record, 6, 6) || !Le64As32(record + 24, entries) ||
            !Le64As32(record + 40, &DirectorySize) || !Le64As32(record + 48, &DirectoryOffset)) {
            return MsgBadFile;
        }
        return nullptr;
    }

    // Names flagged as UTF-8 become Windows-1251 where they can; others are
    // taken byte for byte.
    static void SetZipName(FileEntry* entry, const uint8_t* name, uint32_t length, bool utf8) {
        char utf8Name[4 * sizeof entry->Name];
        char converted[sizeof entry->Name];
        if (utf8 && length < sizeof utf8Name) {
            memcpy(utf8Name, name, length);
            utf8Name[length] = '\0';
            if (platform::Cp1251FromUtf8(utf8Name, converted, sizeof converted)) {
                SetEntryName(entry, converted);
                return;
            }
        }
        SetEntryName(entry, reinterpret_cast<const char*>(name), length);
    }

    uint8_t EndRecord[EndRecordSize];
    uint32_t DirectorySize;
    uint32_t DirectoryOffset;
    char MethodMessage[64];
    EntryFacts* Facts;
    uint32_t FactCount;
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CZipReader();
}
