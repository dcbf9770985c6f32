// Allods III ".res" archives.
//
//   0   4   magic 0x019CE23C
//   4   4   record count
//   8   4   table offset, absolute
//   12  4   size of the names block
//
// At the table offset: count x 22-byte records, then the names block.
// Record: 4 ignored, 4 data size, 4 data offset (absolute), 4 ignored,
// 2 name length N, 4 name position inside the names block (N bytes, no NUL).
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t HeaderSize = 16;
const uint32_t RecordSize = 22;
const uint32_t Magic = 0x019CE23C;

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadFile = "Некорректный файл.";

const FormDescription Allods = {
    1, 1, "RES AllodsIII", "RES Pack(.res)+*.res+", "Allods III", "Автор: команда Tezarium.",
};

class CAllodsReader : public CFormReader {
public:
    CAllodsReader() : CFormReader(Allods) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        if (!ReadAt(0, ResHeader, HeaderSize)) return FailAndClose(MsgHeaderReadFailed);
        if (Le32(ResHeader) != Magic) return FailAndClose(MsgBadHeader);
        // Table and names must end inside the file; summed in 64 bits so that
        // count x 22 + names + offset cannot wrap past the check.
        if (TableOffset() + ImageSize() > FileSize) return FailAndClose(MsgBadFile);
        *count = RecordCount();
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        if (TableOffset() + ImageSize() > FileSize) return Fail(MsgDataReadFailed);
        uint32_t size = static_cast<uint32_t>(ImageSize());
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(static_cast<uint32_t>(TableOffset()), Scratch, size)) {
            return FailAndFree(MsgDataReadFailed);
        }
        const uint64_t namesStart = static_cast<uint64_t>(RecordCount()) * RecordSize;
        for (uint32_t i = 0; i < *count; ++i) {
            uint8_t record[RecordSize];
            if (static_cast<uint64_t>(i) * RecordSize >= namesStart ||
                !CopyFromScratch(i * RecordSize, record, RecordSize)) {
                return FailAndFree(MsgMemoryError);
            }
            // The whole name must lie in the image; a name longer than the
            // 260-byte field keeps its first 259 bytes.
            uint32_t length = Le16(record + 16);
            uint64_t at = namesStart + Le32(record + 18);
            if (at > size) return FailAndFree(MsgMemoryError);
            char name[sizeof entries->Name];
            uint32_t kept = length < sizeof name - 1 ? length : sizeof name - 1;
            if (length > size - at || !CopyFromScratch(static_cast<uint32_t>(at), name, kept)) {
                return FailAndFree(MsgMemoryError);
            }
            FileEntry& entry = entries[i];
            entry.Index = i;
            SetEntryName(&entry, name, kept);
            entry.Offset = Le32(record + 8);
            entry.StoredSize = Le32(record + 4);
            entry.UnpackedSize = entry.StoredSize;
            entry.Compressed = 0;
            entry.Extra = 0;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

    uint8_t ResHeader[HeaderSize] = {};

private:
    uint32_t RecordCount() const { return Le32(ResHeader + 4); }
    uint64_t TableOffset() const { return Le32(ResHeader + 8); }
    // Records and names block, read in one piece.
    uint64_t ImageSize() const {
        return static_cast<uint64_t>(RecordCount()) * RecordSize + Le32(ResHeader + 12);
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CAllodsReader();
}
