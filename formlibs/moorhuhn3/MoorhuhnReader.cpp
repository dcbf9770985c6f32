// Moorhuhn III ".dat" archives.
//
//   0   9        "MH3 V1.0 " (rest of the 64-byte header block ignored)
//   64  64 x n   directory records
//   64 + 64 x n  end record: its first four bytes are "****"
//
// Record: 48 name (NUL-terminated), 4 data offset (absolute), 4 data size,
// 8 ignored. There is no count field: ReadHeader walks the records to the end record.
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t BlockSize = 64;  // header block and every record
const uint32_t NameSize = 48;
const char Signature[9] = {'M', 'H', '3', ' ', 'V', '1', '.', '0', ' '};

const char* const MsgBadHeader = "Неверный заголовок файла.";

const FormDescription Moorhuhn = {
    1, 1, "DAT MoorhuhnIII", "DAT Pack(.dat)+*.dat+", "Moorhuhn III", "Автор: команда Tezarium.",
};

bool IsEndRecord(const uint8_t* record) {
    return record[0] == '*' && record[1] == '*' && record[2] == '*' && record[3] == '*';
}

class CMoorhuhnReader : public CFormReader {
public:
    CMoorhuhnReader() : CFormReader(Moorhuhn) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        char signature[sizeof Signature];
        if (!ReadAt(0, signature, sizeof signature)) return FailAndClose(MsgHeaderReadFailed);
        for (size_t i = 0; i < sizeof signature; ++i) {
            if (signature[i] != Signature[i]) return FailAndClose(MsgBadHeader);
        }
        // No room for a single record, or no end record before the end of the file:
        // not an archive of this kind.
        if (FileSize <= BlockSize) return FailAndClose(MsgBadHeader);
        for (uint32_t position = BlockSize; position < FileSize; position += BlockSize) {
            uint8_t record[BlockSize];
            if (!InFile(position, BlockSize) || !ReadAt(position, record, BlockSize)) {
                return FailAndClose(MsgHeaderReadFailed);
            }
            if (IsEndRecord(record)) {
                State |= HeaderRead;
                return true;
            }
            ++*count;
        }
        return FailAndClose(MsgBadHeader);
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        uint64_t tableSize = static_cast<uint64_t>(*count) * BlockSize;
        if (tableSize > FileSize || !InFile(BlockSize, static_cast<uint32_t>(tableSize))) {
            return Fail(MsgDataReadFailed);
        }
        uint32_t size = static_cast<uint32_t>(tableSize);
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(BlockSize, Scratch, size)) return FailAndFree(MsgDataReadFailed);
        for (uint32_t i = 0; i < *count; ++i) {
            uint8_t record[BlockSize];
            if (!CopyFromScratch(i * BlockSize, record, BlockSize)) {
                return FailAndFree(MsgMemoryError);
            }
            FileEntry& entry = entries[i];
            entry.Index = i;
            // A name that fills all 48 bytes without a NUL is cut there.
            SetEntryName(&entry, reinterpret_cast<const char*>(record), NameSize);
            entry.Offset = Le32(record + 48);
            entry.StoredSize = Le32(record + 52);
            entry.UnpackedSize = entry.StoredSize;
            entry.Compressed = 0;
            entry.Extra = 0;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CMoorhuhnReader();
}
