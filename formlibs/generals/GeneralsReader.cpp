// C&C Generals ".big" archives; numbers marked BE are big-endian.
//
//   0   4   "BIGF"
//   4   4   not examined
//   8   4   entry count N, BE
//   12  4   H, BE: where the entries' data begins
//   16      N records: data offset (4, BE), data size (4, BE), path ending in a NUL
//
// The game's own files put an 8-byte trailer between the records and H; other
// packers do not, so the whole of [16, H) is loaded and N records parsed from it.
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t HeaderSize = 16;
// A smaller H is not a directory of this format and is refused.
const uint32_t MinDataStart = 22;
// A record without its path: two numbers and the path's NUL.
const uint32_t RecordMinSize = 9;
const uint32_t MaxPathLength = 259;
const uint8_t Signature[4] = {'B', 'I', 'G', 'F'};

const char* const MsgBadHeader = "Неверный заголовок файла.";

const FormDescription Generals = {
    1,
    1,
    "BIG CCGenerals",
    "BIG Pack(.big)+*.big+",
    "Command&Conquer Generals",
    "Автор: команда Tezarium.",
};

class CGeneralsReader : public CFormReader {
public:
    CGeneralsReader() : CFormReader(Generals) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        uint8_t word[4];
        if (!ReadAt(0, word, 4)) return FailAndClose(MsgHeaderReadFailed);
        for (int i = 0; i < 4; ++i) {
            if (word[i] != Signature[i]) return FailAndClose(MsgBadHeader);
        }
        if (!ReadAt(8, word, 4)) return FailAndClose(MsgHeaderReadFailed);
        uint32_t n = Be32(word);
        // The host allocates a record per entry: refuse a count the file cannot hold.
        uint32_t room = FileSize > HeaderSize ? FileSize - HeaderSize : 0;
        if (n > room / RecordMinSize) return FailAndClose(MsgBadHeader);
        *count = n;
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        uint8_t word[4];
        if (!ReadAt(12, word, 4)) return Fail(MsgDataReadFailed);
        uint32_t dataStart = Be32(word);
        if (dataStart < MinDataStart || dataStart > FileSize) return Fail(MsgDataReadFailed);
        uint32_t size = dataStart - HeaderSize;
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(HeaderSize, Scratch, size)) return FailAndFree(MsgDataReadFailed);

        uint32_t p = 0;
        for (uint32_t i = 0; i < *count; ++i) {
            uint8_t numbers[8];
            if (!CopyFromScratch(p, numbers, sizeof numbers)) return FailAndFree(MsgDataReadFailed);
            p += sizeof numbers;
            uint32_t length = PathLength(p);
            if (length > MaxPathLength) return FailAndFree(MsgDataReadFailed);
            FileEntry& entry = entries[i];
            entry.Index = i;
            SetEntryName(&entry, reinterpret_cast<const char*>(Scratch + p), length);
            entry.Offset = Be32(numbers);
            entry.StoredSize = Be32(numbers + 4);
            entry.UnpackedSize = entry.StoredSize;
            entry.Compressed = 0;
            entry.Extra = 0;
            p += length + 1;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

private:
    // Length of the path at p up to its NUL; more than MaxPathLength when the path is
    // too long or runs past the image without one.
    uint32_t PathLength(uint32_t p) const {
        uint32_t length = 0;
        while (length <= MaxPathLength) {
            if (length >= ScratchSize - p) return MaxPathLength + 1;
            if (Scratch[p + length] == 0) return length;
            ++length;
        }
        return length;
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CGeneralsReader();
}
