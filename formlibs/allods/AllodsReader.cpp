// Allods I and II ".res" archives.
//
// Header, 24 bytes:
//   0   4   magic 0x31415926
//   4   12  not examined
//   16  4   table offset, absolute
//   20  4   record count
// Record, 32 bytes: 0 not examined, 4 data offset (absolute), 8 data size,
// 12 kind (0 for a file; other records are not listed), 16 name in 16 bytes
// (NUL-padded, all 16 may be used).
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t HeaderSize = 24;
const uint32_t RecordSize = 32;
const uint32_t Magic = 0x31415926;
const uint32_t NameWidth = 16;

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadFile = "Некорректный файл.";

const FormDescription Allods = {
    1,
    2,
    "RES AllodsI, II",
    "RES Pack(.res)+*.res+",
    "Allods I\0Allods II",
    "Автор: команда Tezarium.",
};

class CAllodsReader : public CFormReader {
public:
    CAllodsReader() : CFormReader(Allods), ResHeader() {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        if (!ReadAt(0, ResHeader, HeaderSize)) return FailAndClose(MsgHeaderReadFailed);
        if (Le32(ResHeader) != Magic) return FailAndClose(MsgBadHeader);
        if (TableOffset() >= FileSize) return FailAndClose(MsgBadFile);
        *count = Le32(ResHeader + 20);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        // Checked before the allocation; the product cannot wrap in 64 bits.
        uint64_t tableSize = static_cast<uint64_t>(*count) * RecordSize;
        if (tableSize > FileSize - TableOffset()) return Fail(MsgDataReadFailed);
        uint32_t size = static_cast<uint32_t>(tableSize);
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(TableOffset(), Scratch, size)) return FailAndFree(MsgDataReadFailed);
        uint32_t filled = 0;
        for (uint32_t i = 0; i < *count; ++i) {
            const uint8_t* record = Scratch + i * RecordSize;
            if (Le32(record + 12) != 0) continue;
            FileEntry& entry = entries[filled];
            entry.Index = filled;
            // Up to the first NUL or the 16th byte; these names keep their "/".
            SetEntryNameAsStored(&entry, reinterpret_cast<const char*>(record + 16), NameWidth);
            entry.Offset = Le32(record + 4);
            entry.StoredSize = Le32(record + 8);
            entry.UnpackedSize = entry.StoredSize;
            entry.Compressed = 0;
            entry.Extra = 0;
            ++filled;
        }
        *count = filled;
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

private:
    uint32_t TableOffset() const { return Le32(ResHeader + 16); }

    uint8_t ResHeader[HeaderSize];
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CAllodsReader();
}
