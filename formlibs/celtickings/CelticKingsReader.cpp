// Celtic Kings ".pak" archives: HMMSYS packs, and LZSS containers that hold a
// whole HMMSYS pack in 32768-byte chunks. A container is unpacked once into
// "<archive>.temp" beside the archive, which is then read like a pack and
// deleted at close.
//
// HMMSYS pack:
//   0   32  "HMMSYS PackFile", 0x0A, 0x1A, 15 zero bytes
//   32  4   entry count N
//   36  4   directory size S
//   40  S   records: L (path length), K (characters kept from the previous
//           path), the L - K other characters, data offset, data size
//
// LZSS container:
//   0   4   "LZSS"
//   4   8   not examined
//   12  2   method, 196
//   14  4n  chunk offsets; the first one, T, is where the chunks begin, so
//           n = (T - 14) / 4; the last chunk ends at the end of the file
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>

#include "formlibs/frame/FormReader.h"

namespace {

const uint32_t SignatureSize = 32;
const uint32_t DirectoryStart = 40;
const uint32_t ChunkTableStart = 14;
const uint16_t MethodCode = 196;
const uint32_t ChunkBytes = 32768;
// The pack's offsets are 32-bit, so the unpacked copy stays below 4 GiB.
const uint32_t MaxChunks = 0xFFFFFFFFu / ChunkBytes;
// A chunk fills its 32768 bytes after at most 32768 tokens of 9 bits (a byte
// per literal, at least two per 17-bit match); more input is never reached.
const uint32_t MaxChunkInput = ChunkBytes * 9 / 8 + 8;
const char Signature[SignatureSize] = "HMMSYS PackFile\n\x1A";
const char* const TempSuffix = ".temp";

const char* const MsgBadMethod = "Данный код не реализован.";
const char* const MsgBadHeader = "Неверный заголовок файла.";

const FormDescription CelticKings = {
    1,
    1,
    "PAK CelticKings",
    "PAK Pack(.pak)+*.pak+",
    "Celtic Kings",
    "Данная версия включает распаковку HMMSYSPack паки и LZSS архивы (в CelticKings это "
    "minimap.pak).\r\n\r\nАвтор: команда Tezarium.",
};

// One chunk's bit stream, most significant bit first: a 1 bit and 8 bits are a
// literal; a 0 bit and 16 bits are a 12-bit P and a 4-bit M: M + 2 bytes copied
// from 4096 - P back, or for P = 0 skipped. Bytes past the chunk read as zero.
// A token that would write past the 32768 bytes, or copy from before them,
// ends the chunk; what no token wrote stays zero.
class CChunkDecoder {
public:
    // size is the chunk's length; only the first available bytes are at in.
    CChunkDecoder(const uint8_t* input, uint32_t available, uint32_t size, uint8_t* output)
        : in(input), inAvailable(available), inSize(size), out(output) {}

    void Run() {
        uint32_t q = 0;
        uint64_t bit = 0;
        do {
            uint32_t v = Peek32(static_cast<uint32_t>(bit >> 3)) << (bit & 7);
            if (v & 0x80000000u) {
                if (q == ChunkBytes) break;
                out[q++] = static_cast<uint8_t>(v >> 23);
                bit += 9;
            } else {
                uint32_t position = (v >> 19) & 0xFFF;
                uint32_t length = ((v >> 15) & 0xF) + 2;
                if (!Match(position, length, &q)) break;
                bit += 17;
            }
        } while ((bit >> 3) + 1 < inSize);
        // Every byte below q was written; the rest (and any copy overshoot) is zero.
        memset(out + q, 0, ChunkBytes - q);
    }

private:
    uint32_t Peek32(uint32_t i) const {
        if (i < inAvailable && inAvailable - i >= 4) {
            return (static_cast<uint32_t>(in[i]) << 24) | (in[i + 1] << 16) | (in[i + 2] << 8) |
                   in[i + 3];
        }
        uint32_t v = 0;
        for (uint32_t k = 0; k < 4; ++k) {
            v = (v << 8) | (i + k < inAvailable ? in[i + k] : 0);
        }
        return v;
    }

    // False when the chunk ends here.
    bool Match(uint32_t position, uint32_t length, uint32_t* at) {
        uint32_t q = *at;
        bool cut = length > ChunkBytes - q;
        if (cut) length = ChunkBytes - q;
        uint8_t* to = out + q;
        if (position == 0) {
            memset(to, 0, length);
        } else {
            uint32_t distance = 4096 - position;
            if (distance > q) return false;
            const uint8_t* from = to - distance;
            if (distance >= 8 && ChunkBytes - q >= 17) {
                // 8 bytes at a time never read what the same step writes; up to 16
                // - length bytes past the match are overwritten later or zeroed.
                memcpy(to, from, 8);
                memcpy(to + 8, from + 8, 8);
                if (length > 16) to[16] = from[16];
            } else {
                for (uint32_t t = 0; t < length; ++t) to[t] = from[t];
            }
        }
        *at = q + length;
        return !cut;
    }

    const uint8_t* in;
    uint32_t inAvailable;
    uint32_t inSize;
    uint8_t* out;
};

class CCelticKingsReader : public CFormReader {
public:
    CCelticKingsReader()
        : CFormReader(CelticKings),
          TempFile(platform::NoFile),
          TempSize(0),
          TempPath(),
          Source(platform::NoFile) {}

    bool OpenArchiveFile(const char* path) override {
        if (!CFormReader::OpenArchiveFile(path)) return false;
        Source = File;
        // Left empty when "<path>.temp" does not fit; a container is then refused.
        TempPath[0] = '\0';
        if (strlen(path) + strlen(TempSuffix) < sizeof TempPath) {
            snprintf(TempPath, sizeof TempPath, "%s%s", path, TempSuffix);
        }
        return true;
    }

    bool CloseArchiveFile() override {
        DropTemp();
        if (File != platform::NoFile) {
            platform::UnlockRange(File, FileSize);
            platform::CloseFile(File);
            File = platform::NoFile;
        }
        Source = platform::NoFile;
        return true;
    }

    bool ReadHeader(uint32_t* count) override {
        if (!Has(FileOpened)) return Fail(MsgOutOfOrder);
        DropTemp();
        Source = File;
        *count = 0;
        char magic[4];
        if (!ReadAt(0, magic, sizeof magic)) return FailAndClose(MsgHeaderReadFailed);
        if (memcmp(magic, "LZSS", 4) == 0 && !Unpack()) {
            CloseArchiveFile();
            return false;
        }
        char signature[SignatureSize];
        if (!ReadAt(0, signature, sizeof signature)) return FailAndClose(MsgHeaderReadFailed);
        if (memcmp(signature, Signature, sizeof signature) != 0) return FailAndClose(MsgBadHeader);
        uint8_t n[4];
        if (!ReadAt(32, n, sizeof n)) {
            CloseArchiveFile();  // the read's own message stays
            return false;
        }
        *count = Le32(n);
        State |= HeaderRead;
        return true;
    }

    bool ReadDirectory(uint32_t* count, FileEntry* entries) override {
        if (!Has(HeaderRead)) return Fail(MsgOutOfOrder);
        uint8_t s[4];
        if (!ReadAt(36, s, sizeof s)) return Fail(MsgDataReadFailed);
        uint32_t size = Le32(s);
        if (!InFile(DirectoryStart, size)) return Fail(MsgDataReadFailed);
        if (!AllocateScratch(size)) return Fail(MsgAllocFailed);
        if (!ReadAt(DirectoryStart, Scratch, size)) return FailAndFree(MsgDataReadFailed);
        char path[256];
        uint32_t pathLength = 0;
        uint32_t at = 0;
        for (uint32_t i = 0; i < *count; ++i) {
            if (!ReadRecord(&at, path, &pathLength, &entries[i])) {
                return FailAndFree(MsgMemoryError);
            }
            entries[i].Index = i;
        }
        FreeScratch();
        State |= DirectoryRead;
        return true;
    }

protected:
    bool ReadAt(uint32_t offset, void* buffer, uint32_t length) override {
        return ReadFrom(Source, offset, buffer, length);
    }
    uint32_t SourceSize() const override { return Source == File ? FileSize : TempSize; }

private:
    // Copies n bytes of the directory image at *at and moves past them.
    bool Take(uint32_t* at, void* to, uint32_t n) {
        if (!CopyFromScratch(*at, to, n)) return false;
        *at += n;
        return true;
    }

    // Record at *at; path holds the previous record's path on entry, this one's
    // after. False when the record leaves the image or keeps more than it has.
    bool ReadRecord(uint32_t* at, char* path, uint32_t* pathLength, FileEntry* entry) {
        uint8_t lengths[2];
        if (!Take(at, lengths, 2)) return false;
        uint32_t full = lengths[0], kept = lengths[1];
        if (kept > full) return false;
        // A previous path shorter than K is taken whole.
        if (kept > *pathLength) kept = *pathLength;
        uint32_t added = full - lengths[1];
        if (!Take(at, path + kept, added)) return false;
        *pathLength = kept + added;
        uint8_t tail[8];
        if (!Take(at, tail, sizeof tail)) return false;
        SetEntryName(entry, path, *pathLength);
        entry->Offset = Le32(tail);
        entry->StoredSize = Le32(tail + 4);
        entry->UnpackedSize = entry->StoredSize;
        entry->Compressed = 0;
        entry->Extra = 0;
        return true;
    }

    // Unpacks the container into the temporary file, which becomes the source.
    bool Unpack() {
        uint8_t method[2];
        if (!ReadAt(12, method, sizeof method)) return Fail(MsgHeaderReadFailed);
        if (Le16(method) != MethodCode) return Fail(MsgBadMethod);
        if (TempPath[0] == '\0') return Fail(MsgWriteFailed);
        TempFile = platform::CreateForUpdate(TempPath);
        TempSize = 0;
        if (TempFile == platform::NoFile) return Fail(MsgWriteFailed);
        if (!UnpackChunks()) return false;
        if (!platform::LockRange(TempFile, TempSize)) return Fail(MsgCannotSize);
        Source = TempFile;
        return true;
    }

    bool UnpackChunks() {
        uint8_t t[4];
        if (!ReadAt(ChunkTableStart, t, sizeof t)) return Fail(MsgDataReadFailed);
        uint32_t first = Le32(t);
        if (first < ChunkTableStart) return Fail(MsgDataReadFailed);
        uint32_t chunks = (first - ChunkTableStart) / 4;
        if (chunks > MaxChunks) return Fail(MsgDataReadFailed);
        // n + 1 values are read; the last is replaced by the end of the file.
        if (!AllocateScratch((chunks + 1) * 4)) return Fail(MsgAllocFailed);
        if (!ReadAt(ChunkTableStart, Scratch, (chunks + 1) * 4)) {
            return FailAndFree(MsgDataReadFailed);
        }
        std::unique_ptr<uint8_t[]> buffers(new (std::nothrow) uint8_t[MaxChunkInput + ChunkBytes]);
        if (!buffers) return FailAndFree(MsgAllocFailed);
        for (uint32_t k = 0; k < chunks; ++k) {
            uint32_t start = Le32(Scratch + k * 4);
            uint32_t end = k + 1 < chunks ? Le32(Scratch + (k + 1) * 4) : FileSize;
            if (!UnpackChunk(start, end, buffers.get(), buffers.get() + MaxChunkInput)) {
                FreeScratch();
                return false;
            }
        }
        FreeScratch();
        return true;
    }

    bool UnpackChunk(uint32_t start, uint32_t end, uint8_t* input, uint8_t* output) {
        // Offsets that go backwards or past the end of the file are no chunk.
        if (start > end || end > FileSize) return Fail(MsgDataReadFailed);
        uint32_t size = end - start;
        uint32_t available = size < MaxChunkInput ? size : MaxChunkInput;
        if (!ReadAt(start, input, available)) return Fail(MsgDataReadFailed);
        const uint8_t* unpacked = input;  // a chunk of exactly 32768 bytes is stored
        if (size != ChunkBytes) {
            CChunkDecoder(input, available, size, output).Run();
            unpacked = output;
        }
        if (!platform::WriteAll(TempFile, unpacked, ChunkBytes)) return Fail(MsgWriteFailed);
        TempSize += ChunkBytes;
        return true;
    }

    // Closes and deletes the temporary file, if one is open.
    void DropTemp() {
        if (TempFile == platform::NoFile) return;
        if (Source == TempFile) platform::UnlockRange(TempFile, TempSize);
        platform::CloseFile(TempFile);
        platform::RemoveFile(TempPath);
        TempFile = platform::NoFile;
        TempSize = 0;
        Source = File;
    }

    platform::FileHandle TempFile;
    uint32_t TempSize;
    char TempPath[260];
    platform::FileHandle Source;
};

}  // namespace

CFormReader* CreateFormReader() {
    return new (std::nothrow) CCelticKingsReader();
}
