// Homeworld ".big" archives.
//
//   0   7   "RBF1.23"
//   7   4   entry count N
//   11  4   not examined
//   15  N x 32 descriptors
//
// Descriptor: 8 not examined, 4 name length n, 4 stored size, 4 unpacked size,
// 4 name offset, 8 not examined. At the name offset lie n scrambled name bytes
// and a terminator, then the stored data: whole, or an LZSS bit stream when the
// two sizes differ.
#include <string.h>

#include <memory>
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t HeaderSize = 15;
const uint32_t DescriptorSize = 32;
const uint32_t MaxNameLength = 259;
const uint8_t NameKey = 0xD5;
const char Signature[7] = {'R', 'B', 'F', '1', '.', '2', '3'};

const char* const MsgBadHeader = "Неверный заголовок файла.";
const char* const MsgCountReadFailed = "Ошибка чтения данных";

const FormDescription Homeworld = {
    1, 1, "BIG Homeworld", "BIG Archive(.big)+*.big;+", "Homeworld", "Автор: команда Tezarium.",
};

// Bit-stream LZSS, most significant bit first: a 1 bit and 8 bits are a literal;
// a 0 bit and 16 bits are a match of 12-bit window position P and 4-bit length
// M (M + 2 bytes), P = 0 ending the stream. The window is 4096 bytes, and P
// counts from 1 within the current 4096-byte block of the output. Output that no
// token writes, and a source before the start of the output, read as zero.
class CLzssDecoder {
public:
    CLzssDecoder(const uint8_t* input, uint32_t inputSize, uint8_t* output, uint32_t outputSize)
        : in(input), inSize(inputSize), out(output), outSize(outputSize) {}

    void Run() {
        uint32_t q = 0;
        uint64_t bit = 0;  // position in the stream; i = bit / 8
        while (inSize >= 2 && (bit >> 3) < inSize - 1) {
            uint32_t v = Peek32(static_cast<uint32_t>(bit >> 3)) << (bit & 7);
            if (v & 0x80000000u) {
                if (q == outSize) break;
                out[q++] = static_cast<uint8_t>(v >> 23);
                bit += 9;
                continue;
            }
            uint32_t position = (v >> 19) & 0xFFF;
            uint32_t length = ((v >> 15) & 0xF) + 2;
            if (position == 0 || !Copy(position, length, &q)) break;
            bit += 17;
        }
        // Every byte below q was written; the rest (and any copy overshoot) is zero.
        memset(out + q, 0, outSize - q);
    }

private:
    // Big-endian 32 bits at byte i; bytes past the input read as zero.
    uint32_t Peek32(uint32_t i) const {
        if (inSize - i >= 4) {
            return (static_cast<uint32_t>(in[i]) << 24) | (in[i + 1] << 16) | (in[i + 2] << 8) |
                   in[i + 3];
        }
        uint32_t v = 0;
        for (uint32_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < inSize ? in[i + k] : 0);
        return v;
    }

    // False when the output filled up.
    bool Copy(uint32_t position, uint32_t length, uint32_t* at) {
        uint32_t q = *at;
        // The window position P lies in q's 4096-byte block, or the one before.
        int64_t from = static_cast<int64_t>(q & ~0xFFFu) + position - 1;
        if (from > q) from -= 4096;
        bool full = length > outSize - q;
        if (full) length = outSize - q;
        uint8_t* to = out + q;
        if (from >= 0 && q - from >= 8 && outSize - q >= 17) {
            // 8 bytes at a time never read what the same step writes; up to 16
            // - length bytes past the copy are overwritten later or zeroed.
            memcpy(to, out + from, 8);
            memcpy(to + 8, out + from + 8, 8);
            if (length > 16) to[16] = out[from + 16];
        } else if (from == q) {
            memset(to, 0, length);  // the source is the very bytes not yet written
        } else {
            for (uint32_t t = 0; t < length; ++t, ++from) to[t] = from >= 0 ? out[from] : 0;
        }
        *at = q + length;
        return !full;
    }

    const uint8_t* in;
    uint32_t inSize;
    uint8_t* out;
    uint32_t outSize;
};

class CHomeworldReader : public CFormReader {
public:
    CHomeworldReader() : CFormReader(Homeworld) {}

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        *count = 0;
        char signature[7];
        if (!ReadAt(0, signature, sizeof signature)) return FailAndClose(MsgHeaderReadFailed);
        if (memcmp(signature, Signature, sizeof signature) != 0) return FailAndClose(MsgBadHeader);
        uint8_t n[4];
        if (!ReadAt(7, n, sizeof n)) return FailAndClose(MsgCountReadFailed);
        *count = Le32(n);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        uint32_t descriptors = *count;
        if (FileSize < HeaderSize || descriptors > (FileSize - HeaderSize) / DescriptorSize) {
            return Fail(MsgDataReadFailed);
        }
        if (!AllocateScratch(descriptors * DescriptorSize)) return Fail(MsgAllocFailed);
        if (!ReadAt(HeaderSize, Scratch, descriptors * DescriptorSize)) {
            return FailAndFree(MsgDataReadFailed);
        }
        uint32_t kept = 0;
        for (uint32_t i = 0; i < descriptors; ++i) {
            FileEntry entry;
            if (!ReadEntry(Scratch + i * DescriptorSize, &entry)) {
                return FailAndFree(MsgDataReadFailed);
            }
            if (entry.StoredSize == 0) continue;  // nothing stored: not listed
            entry.Index = kept;
            entries[kept++] = entry;
        }
        *count = kept;
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

    bool ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) override {
        if (!Has(DirectoryRead)) return Fail(MsgOutOfOrder);
        if (!entry->Compressed) return ExtractPlain(entry, out, memory);
        if (!InFile(entry->Offset, entry->StoredSize) || !Decodable(*entry)) {
            return Fail(MsgDataReadFailed);
        }
        std::unique_ptr<uint8_t[]> buffer;
        uint8_t* output = static_cast<uint8_t*>(memory);
        if (!memory) {
            // At least one byte, so an empty output still has a valid pointer.
            buffer.reset(new (std::nothrow) uint8_t[entry->UnpackedSize ? entry->UnpackedSize : 1]);
            if (!buffer) return Fail(MsgAllocFailed);
            output = buffer.get();
        }
        if (!AllocateScratch(entry->StoredSize)) return Fail(MsgAllocFailed);
        if (!ReadAt(entry->Offset, Scratch, entry->StoredSize)) {
            return FailAndFree(MsgDataReadFailed);
        }
        CLzssDecoder(Scratch, entry->StoredSize, output, entry->UnpackedSize).Run();
        FreeScratch();
        if (!memory && !platform::WriteAll(out, output, entry->UnpackedSize)) {
            return Fail(MsgWriteFailed);
        }
        return true;
    }

private:
    // Fills entry from a descriptor and the name it points at; false when the
    // name is too long or can't be read.
    bool ReadEntry(const uint8_t* descriptor, FileEntry* entry) {
        uint32_t length = Le32(descriptor + 8);
        uint32_t nameOffset = Le32(descriptor + 20);
        if (length > MaxNameLength || !InFile(nameOffset, length + 1)) return false;
        uint8_t stored[MaxNameLength + 1];
        if (!ReadAt(nameOffset, stored, length + 1)) return false;
        // Each character is XOR-ed with the one before it, the first with 0xD5.
        char name[MaxNameLength + 1];
        uint8_t previous = NameKey;
        for (uint32_t j = 0; j < length; ++j) {
            previous = stored[j] ^ previous;
            name[j] = static_cast<char>(previous);
        }
        SetEntryName(entry, name, length);
        entry->Offset = nameOffset + length + 1;
        entry->StoredSize = Le32(descriptor + 12);
        entry->UnpackedSize = Le32(descriptor + 16);
        entry->Compressed = entry->StoredSize != entry->UnpackedSize ? 1 : 0;
        entry->Extra = 0;
        return true;
    }

    // A stream of m bytes yields at most 8 output bytes per input byte (17-byte
    // matches of 17 bits) plus one token read past its end; a larger declared size
    // is not this entry's.
    static bool Decodable(const FileEntry& entry) {
        return entry.UnpackedSize <= 8ull * entry.StoredSize + 17;
    }
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CHomeworldReader();
}
