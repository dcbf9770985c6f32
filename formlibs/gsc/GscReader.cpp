// Cossacks ".gsc" packs.
//
//   0   6   "GSCfmt", no NUL
//   6   2   version, not examined
//   8   2   key: its high byte (offset 9) is the scrambling byte
//   10  4   entry count N
//   14  N x 81 directory records; entry data follows at D = 14 + N x 81
//
// Record: 4 not examined, 64 path, 4 position relative to D stored as its
// complement, 4 size, 4 not examined, 1 flag (data XOR-ed with the scrambling
// byte when set; 0x78 in the archives of most builds).
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t HeaderSize = 14;
const uint32_t RecordSize = 81;
const char Signature[6] = {'G', 'S', 'C', 'f', 'm', 't'};

const char* const MsgBadHeader = "Неверный заголовок.";

const FormDescription Gsc = {
    1, 1, "GSC Cossacks", "GSC Pack(.gsc)+*.gsc+", "Cossacks", "Автор: команда Tezarium.",
};

class CGscReader : public CFormReader {
public:
    CGscReader() : CFormReader(Gsc), Key(0) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        char signature[6];
        if (!ReadAt(0, signature, sizeof signature)) return FailAndClose(MsgHeaderReadFailed);
        for (size_t i = 0; i < sizeof signature; ++i) {
            if (signature[i] != Signature[i]) return FailAndClose(MsgBadHeader);
        }
        uint8_t fields[8];  // version, key, count
        if (!ReadAt(6, fields, sizeof fields)) return FailAndClose(MsgDataReadFailed);
        Key = fields[3];
        *count = Le32(fields + 4);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        uint64_t imageSize = static_cast<uint64_t>(*count) * RecordSize;
        if (HeaderSize + imageSize > FileSize) return Fail(MsgDataReadFailed);
        uint32_t size = static_cast<uint32_t>(imageSize);
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(HeaderSize, Scratch, size)) return FailAndFree(MsgDataReadFailed);
        uint32_t dataStart = HeaderSize + size;
        for (uint32_t i = 0; i < *count; ++i) {
            uint8_t record[RecordSize];
            if (!CopyFromScratch(i * RecordSize, record, RecordSize)) {
                return FailAndFree(MsgMemoryError);
            }
            FileEntry& entry = entries[i];
            entry.Index = i;
            SetEntryName(&entry, reinterpret_cast<const char*>(record + 4), 64);
            entry.Offset = dataStart + ~Le32(record + 68);
            entry.StoredSize = Le32(record + 72);
            entry.UnpackedSize = entry.StoredSize;
            entry.Compressed = 0;
            entry.Extra = record[80];
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

protected:
    void DecodeChunk(const FileEntry* entry, uint8_t* data, uint32_t length) override {
        if (entry->Extra == 0) return;
        for (uint32_t i = 0; i < length; ++i) data[i] ^= Key;
    }

private:
    uint8_t Key;
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CGscReader();
}
