// The frame of the readers whose entries hold deflate data. Input is read from
// the archive in pieces and output goes into the host's block or out in writes of
// one chunk, so an entry of any size needs only the chunk, the input piece and
// zlib's window and state. An entry whose stream fits in one input piece and whose
// output fits in the block or one chunk is inflated in one call by libdeflate,
// where the build has it: two to three times as fast as zlib.
#pragma once

#include "FormReader.h"

struct z_stream_s;
struct libdeflate_decompressor;

// Deflate cannot make more than 1032 bytes of one stored byte.
const uint64_t MaxInflateRatio = 1032;

extern const char* const MsgInflateInitFailed;  // "Ошибка инициализации распаковшика."
extern const char* const MsgInflateFailed;  // "Ошибка распаковки."

enum class InflateResult {
    Done,         // the stream ended with exactly UnpackedSize bytes
    ReadFailed,   // the input lies outside the file or cannot be read
    WriteFailed,  // the output handle took less than it was given
    NoMemory,
    InitFailed,
    BadData,  // zlib found an error (a bad Adler-32 too), or the sizes cannot be
    Short,    // the input or the stream ended before UnpackedSize bytes
    Long,     // the stream holds more than UnpackedSize bytes
};

struct InflateJob {
    uint32_t Offset;        // of the stream in the archive
    uint32_t StoredSize;    // bytes of the stream
    uint32_t UnpackedSize;  // bytes that go out
    bool Zlib;              // a zlib header and Adler-32 around the deflate data
    uint32_t ChunkSize;     // the largest write in file mode
    // A stream that ends early counts as done (the rest of the host's block stays
    // as it was, a file gets zeros), and one that holds more is cut.
    bool Lenient;
};

class CInflatingReader : public CFormReader {
public:
    using CFormReader::CFormReader;
    ~CInflatingReader() override;

protected:
    // Inflates into memory when it is not null (exactly UnpackedSize bytes there),
    // else to out in writes of at most ChunkSize bytes. *crc, when crc is not null,
    // gets the CRC-32 of the output.
    InflateResult Inflate(const InflateJob& job, HANDLE out, void* memory, uint32_t* crc);
    // Runs through the stream without delivering anything, for the CRC-32 and the result.
    InflateResult InflateDry(const InflateJob& job, uint32_t* crc);
    // Sets the message for a result other than Done; returns false.
    bool FailInflate(InflateResult result);

private:
    InflateResult Run(const InflateJob& job, HANDLE out, void* memory, uint32_t* crc, bool write);
    // With libdeflate: the whole stream in one read and one call.
    InflateResult RunWhole(const InflateJob& job, HANDLE out, void* memory, uint32_t* crc,
                           bool write);
    bool Prepare(bool zlib);

    z_stream_s* Stream = nullptr;
    bool StreamZlib = false;
    uint8_t* Input = nullptr;
    libdeflate_decompressor* Whole = nullptr;
};
