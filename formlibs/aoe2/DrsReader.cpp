// Age of Empires II ".drs" resource files.
//
//   0   36  "Copyright (c) 1997 Ensemble Studios."
//   36  4   26
//   40  4   "1.00"
//   44  12  "tribe", zero bytes (the first 8 bytes compared)
//   56  4   table count T
//   60  4   not examined
//   64  T x 12 tables: type (extension reversed after one byte), list offset, count
//
// A table's list holds 12-byte records: number (int32), data offset, data size.
// Resources have no names; each is named by its number and its table's extension.
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t HeaderSize = 64;
const uint32_t TableSize = 12;
const uint32_t RecordSize = 12;
const uint32_t MarkerValue = 26;
const char Copyright[] = "Copyright (c) 1997 Ensemble Studios.";
const char Version[12] = {'1', '.', '0', '0', 't', 'r', 'i', 'b', 'e', 0, 0, 0};

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadVersion = "Неверное значение версии файла.";
const char* const MsgBadByte = "Неверное значение байта.";

const FormDescription Drs = {
    1,
    1,
    "DRS AgeOfEmpiresII",
    "DRS Pack(.drs)+*.drs;+",
    "Age of Empires II",
    "Автор: команда Tezarium.",
};

class CDrsReader : public CFormReader {
public:
    CDrsReader() : CFormReader(Drs), Header() {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        if (!ReadAt(0, Header, HeaderSize)) return FailAndClose(MsgHeaderReadFailed);
        if (memcmp(Header, Copyright, 36) != 0) return FailAndClose(MsgBadHeader);
        if (memcmp(Header + 40, Version, sizeof Version) != 0) return FailAndClose(MsgBadVersion);
        if (Le32(Header + 36) != MarkerValue) return FailAndClose(MsgBadByte);
        if (!ReadTables()) {
            CloseArchiveFile();
            return false;
        }
        // Summed wide: a wrapped sum would make the host's array too small.
        uint64_t total = 0;
        for (uint32_t t = 0; t < TableCount(); ++t) total += Le32(Scratch + t * TableSize + 8);
        FreeScratch();
        if (total > 0xFFFFFFFFu) return FailAndClose(MsgDataReadFailed);
        *count = static_cast<uint32_t>(total);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        if (!ReadTables()) return false;
        uint32_t filled = 0;
        for (uint32_t t = 0; t < TableCount(); ++t) {
            if (!ReadTable(Scratch + t * TableSize, count, entries, &filled)) {
                FreeScratch();
                return false;
            }
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

private:
    uint32_t TableCount() const { return Le32(Header + 56); }

    // The T table headers at 64 into Scratch.
    bool ReadTables() {
        uint32_t tables = TableCount();
        if (tables > (FileSize - HeaderSize) / TableSize) return Fail(MsgDataReadFailed);
        if (!AllocateScratch(tables * TableSize)) return Fail(MsgAllocFailed);
        if (!ReadAt(HeaderSize, Scratch, tables * TableSize)) return FailAndFree(MsgDataReadFailed);
        return true;
    }

    // One table's records become entries filled + 0 onwards.
    bool ReadTable(const uint8_t* table, const uint32_t* count, FileEntry* entries,
                   uint32_t* filled) {
        uint32_t offset = Le32(table + 4);
        uint32_t records = Le32(table + 8);
        if (records > *count - *filled) return Fail(MsgDataReadFailed);
        if (offset > FileSize || records > (FileSize - offset) / RecordSize) {
            return Fail(MsgDataReadFailed);
        }
        std::unique_ptr<uint8_t[]> list(new (std::nothrow) uint8_t[records * RecordSize + 1]);
        if (!list) return Fail(MsgAllocFailed);
        if (!ReadAt(offset, list.get(), records * RecordSize)) return Fail(MsgDataReadFailed);
        // Type bytes 3, 2, 1 spell the extension: 0x20 'p' 'l' 's' is slp.
        char extension[4] = {static_cast<char>(table[3]), static_cast<char>(table[2]),
                             static_cast<char>(table[1]), '\0'};
        for (uint32_t r = 0; r < records; ++r) {
            const uint8_t* record = list.get() + r * RecordSize;
            FileEntry& entry = entries[*filled];
            entry.Index = *filled;
            snprintf(entry.Name, sizeof entry.Name, "%d.%s", static_cast<int32_t>(Le32(record)),
                     extension);
            snprintf(entry.Extension, sizeof entry.Extension, "%s", extension);
            entry.Offset = Le32(record + 4);
            entry.StoredSize = Le32(record + 8);
            entry.UnpackedSize = entry.StoredSize;
            entry.Compressed = 0;
            entry.Extra = 0;
            ++*filled;
        }
        return true;
    }

    uint8_t Header[HeaderSize];
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CDrsReader();
}
