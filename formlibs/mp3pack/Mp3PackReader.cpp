// MP3 music packs (".pak") of Giants: Citizen Kabuto and BANG! Gunship Elite.
//
//   0   8   "MP3PACK" and a NUL
//   8   4   entry count
//   12  ... entries back to back
//
// Entry: 56 ignored, 4 name length L, L name bytes (their NUL included),
// 4 data size, then the data (an MP3 file). The next entry follows the data,
// so the directory is found by hopping from entry to entry.
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t FirstEntry = 12;
const uint32_t HeadSize = 60;  // up to and including the name length
const char Signature[8] = {'M', 'P', '3', 'P', 'A', 'C', 'K', '\0'};

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgCountReadFailed = "Ошибка чтения данных";

const FormDescription Mp3Pack = {
    1,
    2,
    "PAK MP3Pack",
    "PAK MP3Pack(.pak)+*.pak;+",
    "Giants: Citizen Kabuto\0BANG! Gunship Elite",
    "Файлы в таком архиве являются MP3 файлами.\n"
    "Автор: команда Tezarium.",
};

class CMp3PackReader : public CFormReader {
public:
    CMp3PackReader() : CFormReader(Mp3Pack) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        char signature[sizeof Signature];
        if (!ReadAt(0, signature, sizeof signature)) return FailAndClose(MsgHeaderReadFailed);
        for (size_t i = 0; i < sizeof signature; ++i) {
            if (signature[i] != Signature[i]) return FailAndClose(MsgBadHeader);
        }
        uint8_t n[4];
        if (!ReadAt(8, n, sizeof n)) return FailAndClose(MsgCountReadFailed);
        *count = Le32(n);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        // Entries of size 0 take no slot and lower the count.
        uint32_t wanted = *count;
        uint32_t filled = 0;
        uint64_t position = FirstEntry;
        while (filled < wanted) {
            uint8_t head[HeadSize];
            if (!ReadNext(&position, head, HeadSize)) return false;
            FileEntry& entry = entries[filled];
            // A name longer than the 260-byte field keeps its first 259 bytes; the
            // walk still steps over all L of them.
            uint32_t length = Le32(head + 56);
            char name[sizeof entry.Name];
            uint32_t kept = length < sizeof name - 1 ? length : sizeof name - 1;
            if (!ReadNext(&position, name, kept) || !Skip(&position, length - kept)) return false;
            uint8_t size[4];
            if (!ReadNext(&position, size, sizeof size)) return false;
            uint32_t dataSize = Le32(size);
            uint32_t dataOffset = static_cast<uint32_t>(position);
            position += dataSize;
            if (dataSize == 0) {
                --wanted;
                continue;
            }
            entry.Index = filled;
            SetEntryName(&entry, name, kept);
            entry.Offset = dataOffset;
            entry.StoredSize = dataSize;
            entry.UnpackedSize = dataSize;
            entry.Compressed = 0;
            entry.Extra = 0;
            ++filled;
        }
        *count = filled;
        State |= DirectoryRead;
        return true;
    }

private:
    // Reads at the walk's position and moves past the bytes. The position is kept
    // in 64 bits, so a size that would carry it past 4 GiB cannot wrap it back.
    bool ReadNext(uint64_t* position, void* buffer, uint32_t length) {
        if (*position > FileSize || length > FileSize - *position ||
            !ReadAt(static_cast<uint32_t>(*position), buffer, length)) {
            return Fail(MsgDataReadFailed);
        }
        *position += length;
        return true;
    }
    bool Skip(uint64_t* position, uint32_t length) {
        if (*position > FileSize || length > FileSize - *position) return Fail(MsgDataReadFailed);
        *position += length;
        return true;
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CMp3PackReader();
}
