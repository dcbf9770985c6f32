#include "InflatingReader.h"

#include <string.h>
#include <zlib.h>

#include <new>

#ifdef TEZ_LIBDEFLATE
#include <libdeflate.h>
#endif

const char* const MsgInflateInitFailed = "Ошибка инициализации распаковшика.";
const char* const MsgInflateFailed = "Ошибка распаковки.";

namespace {

// The input piece; with zlib's 32 KiB window the two make 64 KiB.
const uint32_t InputSize = 0x8000;

}  // namespace

CInflatingReader::~CInflatingReader() {
    if (Stream) {
        inflateEnd(Stream);
        delete Stream;
    }
    delete[] Input;
#ifdef TEZ_LIBDEFLATE
    libdeflate_free_decompressor(Whole);
#endif
}

// One stream for the object's life: resetting it keeps the window, which a fresh
// stream would allocate again for every entry.
bool CInflatingReader::Prepare(bool zlib) {
    int bits = zlib ? MAX_WBITS : -MAX_WBITS;
    if (Stream && StreamZlib == zlib && inflateReset(Stream) == Z_OK) return true;
    if (Stream && inflateReset2(Stream, bits) == Z_OK) {
        StreamZlib = zlib;
        return true;
    }
    if (Stream) {
        inflateEnd(Stream);
        delete Stream;
    }
    Stream = new (std::nothrow) z_stream();
    if (!Stream) return false;
    if (inflateInit2(Stream, bits) != Z_OK) {
        delete Stream;
        Stream = nullptr;
        return false;
    }
    StreamZlib = zlib;
    return true;
}

InflateResult CInflatingReader::Inflate(const InflateJob& job, HANDLE out, void* memory,
                                        uint32_t* crc) {
    return Run(job, out, memory, crc, true);
}

InflateResult CInflatingReader::InflateDry(const InflateJob& job, uint32_t* crc) {
    return Run(job, nullptr, nullptr, crc, false);
}

InflateResult CInflatingReader::Run(const InflateJob& job, HANDLE out, void* memory, uint32_t* crc,
                                    bool write) {
    if (!InFile(job.Offset, job.StoredSize)) return InflateResult::ReadFailed;
    // A size no stream of this length can reach is refused before anything is allocated.
    if (job.UnpackedSize > job.StoredSize * MaxInflateRatio) return InflateResult::BadData;
    if (!Input) Input = new (std::nothrow) uint8_t[InputSize];
    if (!Input) return InflateResult::NoMemory;
    uint32_t chunk = job.ChunkSize ? job.ChunkSize : DefaultBufferSize;
#ifdef TEZ_LIBDEFLATE
    if (!job.Lenient && job.StoredSize <= InputSize && (memory || job.UnpackedSize <= chunk)) {
        return RunWhole(job, out, memory, crc, write);
    }
#endif

    // The target: the host's block, or one chunk that is written out whenever full.
    uint8_t* target = static_cast<uint8_t*>(memory);
    uint32_t room = job.UnpackedSize;
    if (!target) {
        room = chunk < job.UnpackedSize ? chunk : job.UnpackedSize;
        if (!AllocateScratch(room)) return InflateResult::NoMemory;
        target = Scratch;
    }
    if (!Prepare(job.Zlib)) {
        FreeScratch();
        return InflateResult::InitFailed;
    }
    z_stream& stream = *Stream;
    stream.avail_in = 0;
    uint32_t position = job.Offset;
    uint32_t unread = job.StoredSize;
    uint32_t produced = 0;
    uint32_t filled = 0;  // bytes in target not yet written
    uint32_t check = crc32(0, Z_NULL, 0);
    uint8_t spare = 0;
    auto flush = [&]() {
        if (!memory && write && filled > 0 && !platform::WriteAll(out, target, filled)) {
            return false;
        }
        if (!memory) filled = 0;
        return true;
    };

    InflateResult result = InflateResult::Done;
    for (;;) {
        if (stream.avail_in == 0 && unread > 0) {
            uint32_t piece = unread < InputSize ? unread : InputSize;
            if (!ReadAt(position, Input, piece)) {
                result = InflateResult::ReadFailed;
                break;
            }
            stream.next_in = Input;
            stream.avail_in = piece;
            position += piece;
            unread -= piece;
        }
        if (filled == room && room > 0 && !flush()) {
            result = InflateResult::WriteFailed;
            break;
        }
        // Once the bytes asked for are out, one spare byte tells whether the stream
        // would make more; the stream must still end, so its checksum is read.
        bool full = produced == job.UnpackedSize;
        if (full && job.Lenient) break;
        uint8_t* next = full ? &spare : target + filled;
        uint32_t space = full ? 1 : room - filled;
        if (!full && space > job.UnpackedSize - produced) space = job.UnpackedSize - produced;
        stream.next_out = next;
        stream.avail_out = space;
        // With all the input in, Z_FINISH spares zlib its window when the stream ends
        // in this call; when it does not, zlib goes on as without it.
        int z = inflate(&stream, unread == 0 ? Z_FINISH : Z_NO_FLUSH);
        uint32_t made = space - stream.avail_out;
        if (full && made > 0) {
            result = InflateResult::Long;
            break;
        }
        if (crc && made > 0) check = crc32(check, next, made);
        produced += made;
        filled += made;
        if (z == Z_STREAM_END) {
            if (produced < job.UnpackedSize) result = InflateResult::Short;
            break;
        }
        if (z == Z_MEM_ERROR) {
            result = InflateResult::NoMemory;
            break;
        }
        // The room is used up: the next round writes it out or tries the spare byte.
        if (z == Z_BUF_ERROR && stream.avail_out == 0) continue;
        // No progress is possible: the input has run out.
        if (z == Z_BUF_ERROR || (stream.avail_in == 0 && unread == 0 && stream.avail_out > 0)) {
            result = InflateResult::Short;
            break;
        }
        if (z != Z_OK) {
            result = InflateResult::BadData;
            break;
        }
    }
    if (result == InflateResult::Short && job.Lenient) {
        // The host's block keeps what it held; a file gets zeros up to the size.
        result = InflateResult::Done;
        while (!memory && produced < job.UnpackedSize) {
            if (filled == room && !flush()) {
                result = InflateResult::WriteFailed;
                break;
            }
            uint32_t zeros = room - filled;
            if (zeros > job.UnpackedSize - produced) zeros = job.UnpackedSize - produced;
            memset(target + filled, 0, zeros);
            filled += zeros;
            produced += zeros;
        }
    }
    if (result == InflateResult::Done && !flush()) result = InflateResult::WriteFailed;
    FreeScratch();
    if (crc) *crc = check;
    return result;
}

#ifdef TEZ_LIBDEFLATE
// The whole stream in one read, the whole output in one call: into the host's
// block, or into one chunk written out only when the entry came out right.
InflateResult CInflatingReader::RunWhole(const InflateJob& job, HANDLE out, void* memory,
                                         uint32_t* crc, bool write) {
    if (!Whole) Whole = libdeflate_alloc_decompressor();
    if (!Whole) return InflateResult::InitFailed;
    uint8_t* target = static_cast<uint8_t*>(memory);
    if (!target) {
        if (!AllocateScratch(job.UnpackedSize)) return InflateResult::NoMemory;
        target = Scratch;
    }
    InflateResult result = InflateResult::Done;
    size_t used = 0, made = 0;
    if (!ReadAt(job.Offset, Input, job.StoredSize)) {
        result = InflateResult::ReadFailed;
    } else {
        libdeflate_result r =
            job.Zlib ? libdeflate_zlib_decompress_ex(Whole, Input, job.StoredSize, target,
                                                     job.UnpackedSize, &used, &made)
                     : libdeflate_deflate_decompress_ex(Whole, Input, job.StoredSize, target,
                                                        job.UnpackedSize, &used, &made);
        if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
            result = InflateResult::Long;
        } else if (r != LIBDEFLATE_SUCCESS) {
            result = InflateResult::BadData;  // a stream cut short too
        } else if (made < job.UnpackedSize) {
            result = InflateResult::Short;
        }
    }
    if (crc) *crc = libdeflate_crc32(0, target, made);
    if (result == InflateResult::Done && !memory && write &&
        !platform::WriteAll(out, target, job.UnpackedSize)) {
        result = InflateResult::WriteFailed;
    }
    FreeScratch();
    return result;
}
#endif

bool CInflatingReader::FailInflate(InflateResult result) {
    switch (result) {
        case InflateResult::Done:
            break;
        case InflateResult::ReadFailed:
            return Fail(MsgDataReadFailed);
        case InflateResult::WriteFailed:
            return Fail(MsgWriteFailed);
        case InflateResult::NoMemory:
            return Fail(MsgAllocFailed);
        case InflateResult::InitFailed:
            return Fail(MsgInflateInitFailed);
        case InflateResult::BadData:
        case InflateResult::Short:
        case InflateResult::Long:
            return Fail(MsgInflateFailed);
    }
    return false;
}
