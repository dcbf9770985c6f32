// The object every format plug-in is built around: the file layer, the order
// checks, the messages and the plain chunked extraction. A format derives from
// it, supplies ReadHeader and ReadDirectory, and replaces what its data needs.
#pragma once

#include "contracts/FormLib.h"
#include "platform/File.h"
#include "Bytes.h"

// What a FormLib says about itself; constants of the library.
struct FormDescription {
    uint8_t HasHeader;
    uint32_t GameCount;
    const char* ShortName;
    const char* Filter;
    const char* Games;
    const char* AboutText;
};

// Frame messages, shared by the readers.
extern const char* const MsgError;        // "Ошибка"
extern const char* const MsgOutOfOrder;   // prerequisite bit missing
extern const char* const MsgCannotLoad;   // open failed
extern const char* const MsgCannotSize;   // size or lock failed
extern const char* const MsgCloseFailed;  // "Ошибка!"
extern const char* const MsgNoOptions;
extern const char* const MsgSeekFailed;
extern const char* const MsgReadFailed;  // the file layer's read failure
extern const char* const MsgShortRead;
extern const char* const MsgDataReadFailed;    // "Ошибка чтения данных."
extern const char* const MsgHeaderReadFailed;  // "Ошибка чтения заголовка."
extern const char* const MsgAllocFailed;
extern const char* const MsgWriteFailed;
extern const char* const MsgMemoryError;  // "Ошибка памяти."

const uint32_t DefaultBufferSize = 0x4000;

class CFormReader {
public:
    explicit CFormReader(const FormDescription& description);
    virtual ~CFormReader();

    // The ten operations of FormOps.
    FormInfo* GetInfo(FormInfo* info);
    virtual bool OpenArchiveFile(const char* path);
    virtual bool ReadHeader(uint32_t* count) = 0;
    virtual bool ReadDirectory(uint32_t* count, FileEntry* entries) = 0;
    virtual bool ExtractEntry(const FileEntry* entry, HANDLE out, void* memory);
    virtual bool CloseArchiveFile();
    const char* GetMessageText() const { return Message; }
    virtual const char* GetAboutText();
    bool ShowOptions(uint32_t first, uint32_t second);
    uint32_t SetBufferSize(uint32_t size);

    uint32_t State;
    platform::FileHandle File;
    uint32_t FileSize;
    uint8_t* Scratch;
    const char* Message;
    uint32_t BufferSize;

protected:
    // Positioned read of exactly length bytes from the archive file.
    virtual bool ReadAt(uint32_t offset, void* buffer, uint32_t length);
    // The same from another file of the format's (ReadAt of a format that reads
    // from a file beside the archive).
    bool ReadFrom(platform::FileHandle file, uint32_t offset, void* buffer, uint32_t length);
    // Copies from the image in Scratch; false when it would leave the image.
    bool CopyFromScratch(uint32_t index, void* destination, uint32_t length);
    // Fills Name and Extension from a path of at most length bytes (stops at a NUL).
    static void SetEntryName(FileEntry* entry, const char* text, size_t length = 259);
    // The same, keeping "/" as stored, for formats whose names keep it.
    static void SetEntryNameAsStored(FileEntry* entry, const char* text, size_t length = 259);

    // Changes a chunk of stored bytes on its way out (descrambling); the plain form
    // delivers them as they are.
    virtual void DecodeChunk(const FileEntry* entry, uint8_t* data, uint32_t length);
    bool ExtractPlain(const FileEntry* entry, HANDLE out, void* memory);

    bool Has(uint32_t bit) const { return (State & bit) == bit; }
    bool Fail(const char* message) {
        Message = message;
        return false;
    }
    // The usual failure of a header check: the archive is closed with it.
    bool FailAndClose(const char* message) {
        CloseArchiveFile();
        return Fail(message);
    }
    bool FailAndFree(const char* message) {
        FreeScratch();
        return Fail(message);
    }
    bool AllocateScratch(uint32_t size);
    void FreeScratch();
    // Size of the file that ReadAt reads: the archive, unless a format reads from
    // a file of its own (an unpacked copy).
    virtual uint32_t SourceSize() const { return FileSize; }
    // True when [offset, offset + length) lies inside the file that ReadAt reads.
    bool InFile(uint32_t offset, uint32_t length) const {
        uint32_t size = SourceSize();
        return offset <= size && length <= size - offset;
    }
    // The chunk size actually used: BufferSize, with 0 meaning the default.
    uint32_t ChunkSize() const { return BufferSize ? BufferSize : DefaultBufferSize; }

    static void CopyEntryName(FileEntry* entry, const char* text, size_t length, bool turnSlashes);

    const FormDescription& Description;
    uint32_t ScratchSize;
};

// Each format defines this; the exports create the one object through it.
CFormReader* CreateFormReader();
