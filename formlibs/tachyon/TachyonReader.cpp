// Tachyon ".pff" archives (PFF3).
//
// Header, 20 bytes:
//   0   4   header size, 20
//   4   4   "PFF3"
//   8   4   record count
//   12  4   record size: 36, or 32 in archives written without the trailing time
//   16  4   table offset, absolute
// Record: 0 not examined, 4 data offset (absolute), 8 data size, 12 not examined,
// 16 name in 16 bytes (NUL-padded, all 16 may be used), 32 time (36-byte records).
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t HeaderSize = 20;
const uint32_t Magic = 0x33464650;  // "PFF3"
const uint32_t NameWidth = 16;

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadFile = "Некорректный файл.";

const FormDescription Tachyon = {
    1, 1, "PFF Tachyon", "PFF Pack(.pff)+*.pff+", "Tachyon", "Автор: команда Tezarium.",
};

class CTachyonReader : public CFormReader {
public:
    CTachyonReader() : CFormReader(Tachyon), PffHeader() {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        if (!ReadAt(0, PffHeader, HeaderSize)) return FailAndClose(MsgHeaderReadFailed);
        if (Le32(PffHeader + 4) != Magic) return FailAndClose(MsgBadHeader);
        uint32_t recordSize = RecordSize();
        if (Le32(PffHeader) != HeaderSize || (recordSize != 36 && recordSize != 32) ||
            TableOffset() >= FileSize) {
            return FailAndClose(MsgBadFile);
        }
        *count = Le32(PffHeader + 8);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        // Checked before the allocation; the product cannot wrap in 64 bits.
        uint64_t tableSize = static_cast<uint64_t>(*count) * RecordSize();
        if (tableSize > FileSize - TableOffset()) return Fail(MsgDataReadFailed);
        uint32_t size = static_cast<uint32_t>(tableSize);
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(TableOffset(), Scratch, size)) return FailAndFree(MsgDataReadFailed);
        for (uint32_t i = 0; i < *count; ++i) {
            const uint8_t* record = Scratch + i * RecordSize();
            FileEntry& entry = entries[i];
            entry.Index = i;
            // Up to the first NUL or the 16th byte; these names keep their "/".
            SetEntryNameAsStored(&entry, reinterpret_cast<const char*>(record + 16), NameWidth);
            entry.Offset = Le32(record + 4);
            entry.StoredSize = Le32(record + 8);
            entry.UnpackedSize = entry.StoredSize;
            entry.Compressed = 0;
            entry.Extra = 0;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

private:
    uint32_t RecordSize() const { return Le32(PffHeader + 12); }
    uint32_t TableOffset() const { return Le32(PffHeader + 16); }

    uint8_t PffHeader[HeaderSize];
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CTachyonReader();
}
