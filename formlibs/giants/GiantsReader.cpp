// Giants: Citizen Kabuto ".gzp" archives. With F the file size:
//
//   0      4   signature 0x6608F101
//   4      4   directory offset D
//   D      4   not examined
//   D + 4  4   entry count N
//   D + 8      N records, up to the end of the file
//
// Record: 4 stored size (with the 16-byte block header), 4 unpacked size,
// 4 not examined, 4 offset of the block header, 1 type (2 stored, else LZSS),
// 1 name length n (with its NUL), n name bytes.
#include <string.h>

#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t GzpSignature = 0x6608F101;
const uint32_t HeaderSize = 8;
// At D: 4 bytes not examined and the entry count.
const uint32_t CountFieldsSize = 8;
const uint32_t RecordFixedSize = 18;
const uint32_t BlockHeaderSize = 16;
const uint8_t StoredType = 2;

// LZSS: a 4096-byte ring window filled with spaces, written from 0xFEE on.
const uint32_t WindowSize = 4096;
const uint32_t WindowMask = WindowSize - 1;
const uint32_t RingStart = 0xFEE;
const uint32_t MaxMatch = 18;
// One flag byte and eight two-byte matches make at most 144 bytes.
const uint32_t GroupInput = 17;
const uint32_t GroupOutput = 8 * MaxMatch;

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgBadFile = "Некорректный файл.";
const char* const MsgCountReadFailed = "Ошибка чтения данных";

const FormDescription Giants = {
    1,
    1,
    "GZP Giants",
    "GZP Archive(.gzp)+*.gzp+",
    "Giants: Citizen Kabuto",
    "Автор: команда Tezarium.",
};

// The decoder keeps no window: ring position (0xFEE + q) mod 4096 always holds output
// byte q, so a match at ring position P copies from D = (0xFEE + q - P) mod 4096 bytes
// back, or 4096 back when that is 0 (it reads the byte about to be overwritten).
// Before the first 4096 bytes, positions not yet written hold the initial spaces.
class CLzssDecoder {
public:
    CLzssDecoder(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize)
        : In(in), InSize(inSize), Out(out), OutSize(outSize), I(0), Q(0) {}

    // Produces exactly outSize bytes; those the stream does not reach are zero.
    void Run() {
        if (InSize == 0) {
            memset(Out, 0, OutSize);
            return;
        }
        FastGroups();
        CheckedGroups();
        memset(Out + Q, 0, OutSize - Q);
    }

private:
    static uint32_t Distance(uint32_t q, uint32_t b1, uint32_t b2) {
        uint32_t p = b1 | ((b2 & 0xF0) << 4);
        uint32_t d = (RingStart + q - p) & WindowMask;
        return d ? d : WindowSize;
    }

    // Whole groups while a group can neither run out of input nor pass the output's end.
    void FastGroups() {
        while (InSize - I >= GroupInput && OutSize - Q >= GroupOutput) {
            uint32_t flags = In[I++];
            for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
                if (flags & 1) {
                    Out[Q++] = In[I++];
                    continue;
                }
                uint32_t b1 = In[I], b2 = In[I + 1];
                I += 2;
                uint32_t length = (b2 & 0x0F) + 3;
                uint32_t d = Distance(Q, b1, b2);
                uint8_t* to = Out + Q;
                if (d >= MaxMatch && d <= Q) {
                    // No overlap within 18 bytes; the group's room covers the extra ones.
                    memcpy(to, to - d, MaxMatch);
                } else if (d <= Q) {
                    const uint8_t* from = to - d;
                    for (uint32_t k = 0; k < length; ++k) to[k] = from[k];
                } else {
                    CopyNearStart(d, length);
                    continue;
                }
                Q += length;
            }
        }
    }

    // The end of the stream: bytes past the input count as zero. The format finishes a
    // group before it looks at the limits, but what it makes past outSize is never
    // delivered, so decoding stops there.
    void CheckedGroups() {
        while (Q < OutSize && I < InSize) {
            uint32_t flags = Next();
            for (int bit = 0; bit < 8 && Q < OutSize; ++bit, flags >>= 1) {
                if (flags & 1) {
                    Out[Q++] = Next();
                    continue;
                }
                uint32_t b1 = Next();
                uint32_t b2 = Next();
                uint32_t length = (b2 & 0x0F) + 3;
                if (length > OutSize - Q) length = OutSize - Q;
                CopyNearStart(Distance(Q, b1, b2), length);
            }
        }
    }

    // A match whose source may begin before the first output byte, in the spaces.
    void CopyNearStart(uint32_t d, uint32_t length) {
        for (uint32_t k = 0; k < length; ++k, ++Q) Out[Q] = Q >= d ? Out[Q - d] : ' ';
    }

    // The next input byte, 0 past the end; I stops growing there.
    uint8_t Next() {
        if (I >= InSize) return 0;
        return In[I++];
    }

    const uint8_t* In;
    uint32_t InSize;
    uint8_t* Out;
    uint32_t OutSize;
    uint32_t I;
    uint32_t Q;
};

class CGiantsReader : public CFormReader {
public:
    CGiantsReader() : CFormReader(Giants), Signature(0), DirectoryOffset(0) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        uint8_t header[HeaderSize];
        if (!ReadAt(0, header, sizeof header)) return FailAndClose(MsgHeaderReadFailed);
        Signature = Le32(header);
        DirectoryOffset = Le32(header + 4);
        if (Signature != GzpSignature) return FailAndClose(MsgBadHeader);
        if (!DirectoryInFile()) return FailAndClose(MsgBadFile);
        uint8_t word[4];
        if (!ReadAt(DirectoryOffset + 4, word, 4)) return FailAndClose(MsgCountReadFailed);
        uint32_t n = Le32(word);
        // The host allocates a record per entry: refuse a count the directory cannot hold.
        if (n > DirectorySize() / RecordFixedSize) return FailAndClose(MsgBadFile);
        *count = n;
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        if (!DirectoryInFile()) return Fail(MsgDataReadFailed);
        uint32_t size = DirectorySize();
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(DirectoryOffset + CountFieldsSize, Scratch, size)) {
            return FailAndFree(MsgDataReadFailed);
        }

        uint32_t records = *count;
        uint32_t kept = 0;
        uint32_t p = 0;
        for (uint32_t i = 0; i < records; ++i) {
            uint8_t fields[RecordFixedSize];
            char name[256];
            if (!CopyFromScratch(p, fields, sizeof fields)) return FailAndFree(MsgMemoryError);
            uint32_t length = fields[17];
            if (!CopyFromScratch(p + RecordFixedSize, name, length)) {
                return FailAndFree(MsgMemoryError);
            }
            p += RecordFixedSize + length;
            uint32_t unpacked = Le32(fields + 4);
            if (unpacked == 0) {
                --*count;
                continue;
            }
            uint32_t block = Le32(fields + 12);
            FileEntry& entry = entries[kept];
            entry.Index = kept;
            SetEntryName(&entry, name, length);
            // A block header at the very end of the 32-bit range points past any file
            // rather than wrapping to its start.
            entry.Offset =
                block > 0xFFFFFFFFu - BlockHeaderSize ? 0xFFFFFFFFu : block + BlockHeaderSize;
            entry.StoredSize = Le32(fields) - BlockHeaderSize;
            entry.UnpackedSize = unpacked;
            entry.Compressed = fields[16] != StoredType ? 1 : 0;
            entry.Extra = 0;
            ++kept;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

    bool ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) override {
        if (!Has(DirectoryRead)) return Fail(MsgOutOfOrder);
        if (entry->Compressed == 0) return ExtractStored(entry, out, memory);
        return ExtractCompressed(entry, out, memory);
    }

private:
    // D + 8 <= F, written so that it cannot wrap.
    bool DirectoryInFile() const {
        return FileSize >= CountFieldsSize && DirectoryOffset <= FileSize - CountFieldsSize;
    }
    uint32_t DirectorySize() const { return FileSize - DirectoryOffset - CountFieldsSize; }

    // The host's buffer holds UnpackedSize bytes: deliver exactly those, and refuse a
    // record whose stored bytes are fewer.
    bool ExtractStored(const FileEntry* entry, HANDLE out, void* memory) {
        if (entry->StoredSize < entry->UnpackedSize) return Fail(MsgDataReadFailed);
        FileEntry stored = *entry;
        stored.StoredSize = entry->UnpackedSize;
        return ExtractPlain(&stored, out, memory);
    }

    // Compressed entries go out in one piece, not in chunks of BufferSize.
    bool ExtractCompressed(const FileEntry* entry, HANDLE out, void* memory) {
        uint32_t stored = entry->StoredSize;
        uint32_t unpacked = entry->UnpackedSize;
        // Checked before anything is allocated: the stored bytes lie in the file, and
        // they can make the declared size (at most 144 bytes per 17 bytes of stream,
        // and one more group at its end).
        if (!InFile(entry->Offset, stored)) return Fail(MsgDataReadFailed);
        if (unpacked > static_cast<uint64_t>(stored) * GroupOutput / GroupInput + GroupOutput) {
            return Fail(MsgDataReadFailed);
        }
        uint8_t* output = static_cast<uint8_t*>(memory);
        if (!memory) {
            output = new (std::nothrow) uint8_t[unpacked ? unpacked : 1];
            if (!output) return Fail(MsgAllocFailed);
        }
        bool ok = DecodeInto(entry, output);
        if (ok && !memory && !platform::WriteAll(out, output, unpacked)) {
            ok = Fail(MsgWriteFailed);
        }
        if (!memory) delete[] output;
        return ok;
    }

    bool DecodeInto(const FileEntry* entry, uint8_t* output) {
        if (!AllocateScratch(entry->StoredSize)) return Fail(MsgAllocFailed);
        if (!ReadAt(entry->Offset, Scratch, entry->StoredSize)) {
            return FailAndFree(MsgDataReadFailed);
        }
        CLzssDecoder(Scratch, entry->StoredSize, output, entry->UnpackedSize).Run();
        FreeScratch();
        return true;
    }

    uint32_t Signature;
    uint32_t DirectoryOffset;
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CGiantsReader();
}
