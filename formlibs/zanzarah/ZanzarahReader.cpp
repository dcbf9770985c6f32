// Zanzarah ".pak" archives. There is no signature: the count is taken on trust
// and the records are walked one by one.
//
//   0   4   not examined
//   4   4   record count
//   8   ... records, back to back: 4 name length L, L name bytes (no NUL),
//           4 data offset relative to the data area, 4 data size
//   then 4 not examined, then the data area.
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t FirstRecord = 8;
const uint32_t MaxNameLength = 259;

const FormDescription Zanzarah = {
    0,
    1,
    "PAK Zanzarah",
    "PAK Pack(.pak)+*.pak+",
    "Zanzarah",
    "Этот пак не имеет заголовков или ID, и потому невозможно предварительно проверить "
    "корректность такого пака( или очень трудно, или лень 8-)   ).\nЗнайте что открываете, в "
    "Zanzarah это DATA_0.PAK.\nАвтор: команда Tezarium.",
};

class CZanzarahReader : public CFormReader {
public:
    CZanzarahReader() : CFormReader(Zanzarah) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        uint8_t n[4];
        if (!ReadAt(4, n, sizeof n)) return FailAndClose(MsgHeaderReadFailed);
        *count = Le32(n);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        uint32_t position = FirstRecord;
        uint32_t filled = 0;
        // Each pass fills a slot or lowers the count.
        while (filled < *count) {
            uint8_t word[8];
            if (!ReadAt(position, word, 4)) return Fail(MsgDataReadFailed);
            position += 4;
            // The whole name must lie in the file; only its first bytes are kept.
            uint32_t length = Le32(word);
            if (length > FileSize - position) return Fail(MsgDataReadFailed);
            char name[MaxNameLength + 1];
            uint32_t kept = length < MaxNameLength ? length : MaxNameLength;
            if (!ReadAt(position, name, kept)) return Fail(MsgDataReadFailed);
            name[kept] = '\0';
            position += length;
            if (!ReadAt(position, word, 8)) return Fail(MsgDataReadFailed);
            position += 8;
            uint32_t size = Le32(word + 4);
            if (size == 0) {
                --*count;
                continue;
            }
            FileEntry& entry = entries[filled];
            entry.Index = filled;
            SetEntryName(&entry, SkipLeadingDotsAndBackslashes(name));
            entry.Offset = Le32(word);  // made absolute below
            entry.StoredSize = size;
            entry.UnpackedSize = size;
            entry.Compressed = 0;
            entry.Extra = 0;
            ++filled;
        }
        // Data placed past 4 GiB points past any file rather than wrapping to its
        // start, so its extraction fails.
        uint32_t dataStart = position + 4;
        for (uint32_t i = 0; i < filled; ++i) {
            uint32_t relative = entries[i].Offset;
            entries[i].Offset =
                relative > 0xFFFFFFFFu - dataStart ? 0xFFFFFFFFu : relative + dataStart;
        }
        State |= DirectoryRead;
        return true;
    }

private:
    // Names are stored as "..\Data\Models\tree.msh"; the leading part goes.
    static const char* SkipLeadingDotsAndBackslashes(const char* name) {
        while (*name == '.' || *name == '\\') ++name;
        return name;
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CZanzarahReader();
}
