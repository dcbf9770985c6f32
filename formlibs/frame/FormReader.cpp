/*
 * Implements the shared base of the format readers: the host calls GetInfo, then OpenArchiveFile,
 * then the format's ReadHeader and ReadDirectory, then ExtractEntry for each entry. Each of these
 * early steps sets a State bit that a later step checks with Has, and a missing bit fails with
 * MsgOutOfOrder. All of them share the open file, its size clamped to 32 bits, and one Scratch
 * buffer whose length ScratchSize records. Every failure goes through Fail, which stores the
 * message that GetMessageText later returns. Plain extraction reads the stored bytes either
 * straight into the host's block or through Scratch in ChunkSize pieces, passing each piece
 * through the DecodeChunk hook.
 */
#include "FormReader.h"

#include <new>

const char* const MsgError = "Ошибка";
const char* const MsgOutOfOrder = "Неочередной вызов функции!";
const char* const MsgCannotLoad = "Невозможно загрузить файл.";
const char* const MsgCannotSize = "Невозможно узнать размер файла.";
const char* const MsgCloseFailed = "Ошибка!";
const char* const MsgNoOptions = "Нет опций.";
const char* const MsgSeekFailed = "Ошибка установки точки в файле.";
const char* const MsgReadFailed = "Ошибка чтения данных из файла.";
const char* const MsgShortRead = "Неверный размер считанных данных.";
const char* const MsgDataReadFailed = "Ошибка чтения данных.";
const char* const MsgHeaderReadFailed = "Ошибка чтения заголовка.";
const char* const MsgAllocFailed = "Ошибка выделения памяти.";
const char* const MsgWriteFailed = "Ошибка записи данных.";
const char* const MsgMemoryError = "Ошибка памяти.";

// Message starts as MsgError so GetMessageText has a string before any failure; Scratch starts
// null with ScratchSize 0, the pair that FreeScratch keeps in step.
CFormReader::CFormReader(const FormDescription& description)
    : State(0),
      File(platform::NoFile),
      FileSize(0),
      Scratch(nullptr),
      Message(MsgError),
      BufferSize(DefaultBufferSize),
      Description(description),
      ScratchSize(0) {}

CFormReader::~CFormReader() {
    FreeScratch();
}

FormInfo* CFormReader::GetInfo(FormInfo* info) {
    // Version is always 1 here; the other fields are copied from the format's Description
    // constants.
    info->Version = 1;
    info->HasHeader = Description.HasHeader;
    info->GameCount = Description.GameCount;
    info->ShortName = Description.ShortName;
    info->Filter = Description.Filter;
    info->Games = Description.Games;
    // OpenArchiveFile checks this bit, so the host must ask for the info before opening.
    State |= InfoGiven;
    return info;
}

bool CFormReader::OpenArchiveFile(const char* path) {
    if (!Has(InfoGiven)) return Fail(MsgOutOfOrder);
    // Each later failure closes this handle, so File stays NoFile until the whole open succeeds.
    platform::FileHandle file = platform::OpenForSharedRead(path);
    if (file == platform::NoFile) return Fail(MsgCannotLoad);
    uint64_t size = 0;
    if (!platform::QueryFileSize(file, &size)) {
        platform::CloseFile(file);
        return Fail(MsgCannotSize);
    }
    // Offsets in every format are 32-bit: a larger file is read up to 4 GiB - 1.
    uint32_t clamped = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    // The lock covers clamped bytes from the start, the same length that CloseArchiveFile unlocks;
    // for a 5 GiB file that length is 0xFFFFFFFF.
    if (!platform::LockRange(file, clamped)) {
        platform::CloseFile(file);
        return Fail(MsgCannotSize);
    }
    File = file;
    FileSize = clamped;
    State |= FileOpened;
    return true;
}

bool CFormReader::CloseArchiveFile() {
    if (File == platform::NoFile) return Fail(MsgCloseFailed);
    // The unlock result is ignored, and File is reset even when the close fails, so a second call
    // fails at the NoFile check instead of closing the handle again.
    platform::UnlockRange(File, FileSize);
    bool closed = platform::CloseFile(File);
    File = platform::NoFile;
    if (!closed) return Fail(MsgCloseFailed);
    return true;
}

const char* CFormReader::GetAboutText() {
    return Description.AboutText;
}

bool CFormReader::ShowOptions(uint32_t, uint32_t) {
    return Fail(MsgNoOptions);
}

uint32_t CFormReader::SetBufferSize(uint32_t size) {
    // Zero is stored as it is; ChunkSize maps it to DefaultBufferSize when a chunk size is
    // actually needed.
    BufferSize = size;
    return size;
}

bool CFormReader::ReadAt(uint32_t offset, void* buffer, uint32_t length) {
    return ReadFrom(File, offset, buffer, length);
}

bool CFormReader::ReadFrom(platform::FileHandle file, uint32_t offset, void* buffer,
                           uint32_t length) {
    if (file == platform::NoFile) return Fail(MsgReadFailed);
    // A short read, like any result not listed, falls out of the switch to MsgShortRead.
    switch (platform::ReadExactAt(file, offset, buffer, length)) {
        case platform::ReadResult::Ok:
            return true;
        case platform::ReadResult::SeekFailed:
            return Fail(MsgSeekFailed);
        case platform::ReadResult::ReadFailed:
            return Fail(MsgReadFailed);
        case platform::ReadResult::ShortRead:
            break;
    }
    return Fail(MsgShortRead);
}

bool CFormReader::CopyFromScratch(uint32_t index, void* destination, uint32_t length) {
    // The subtraction runs only once index <= ScratchSize holds, so it cannot wrap: with
    // ScratchSize 10, index 8 and length 3, 3 > 2 fails, while length 0 at index 10 succeeds.
    if (!Scratch || index > ScratchSize || length > ScratchSize - index) return false;
    const uint8_t* from = Scratch + index;
    uint8_t* to = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
    return true;
}

void CFormReader::SetEntryName(FileEntry* entry, const char* text, size_t length) {
    CopyEntryName(entry, text, length, true);
}

void CFormReader::SetEntryNameAsStored(FileEntry* entry, const char* text, size_t length) {
    CopyEntryName(entry, text, length, false);
}

void CFormReader::CopyEntryName(FileEntry* entry, const char* text, size_t length,
                                bool turnSlashes) {
    size_t n = 0;
    // Copying stops at length, at a NUL, or one byte short of Name's end, so a longer path is cut
    // and always terminated.
    while (n < length && n < sizeof entry->Name - 1 && text[n] != '\0') {
        entry->Name[n] = turnSlashes && text[n] == '/' ? '\\' : text[n];
        ++n;
    }
    entry->Name[n] = '\0';
    entry->Extension[0] = '\0';
    // The first character is never examined, so ".cfg" has no extension.
    for (size_t i = n; i-- > 1;) {
        // A backslash met before any dot means the dot lies in a directory part: "a.b\c" gets no
        // extension.
        if (entry->Name[i] == '\\') return;
        if (entry->Name[i] == '.') {
            size_t k = 0;
            // The scan runs backwards, so the last dot wins and the dot itself is dropped:
            // "a.tar.gz" gets "gz".
            for (size_t j = i + 1; j < n; ++j) entry->Extension[k++] = entry->Name[j];
            entry->Extension[k] = '\0';
            return;
        }
    }
}

// The base hook leaves the bytes unchanged.
void CFormReader::DecodeChunk(const FileEntry*, uint8_t*, uint32_t) {}

bool CFormReader::ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) {
    // Formats without compression deliver their stored bytes through ExtractPlain.
    return ExtractPlain(entry, out, memory);
}

bool CFormReader::ExtractPlain(const FileEntry* entry, HANDLE out, void* memory) {
    if (!Has(DirectoryRead)) return Fail(MsgOutOfOrder);
    // Nothing is read or written for an entry that lies beyond the file.
    if (!InFile(entry->Offset, entry->StoredSize)) return Fail(MsgDataReadFailed);
    if (memory) {
        // The host's block holds UnpackedSize bytes; a longer stored run would overrun it.
        if (entry->StoredSize > entry->UnpackedSize) return Fail(MsgDataReadFailed);
        if (!ReadAt(entry->Offset, memory, entry->StoredSize)) return Fail(MsgDataReadFailed);
        // In block mode, DecodeChunk sees the whole entry as one chunk; bytes of the block past
        // StoredSize keep what they held.
        DecodeChunk(entry, static_cast<uint8_t*>(memory), entry->StoredSize);
        return true;
    }
    uint32_t chunkSize = ChunkSize();
    // With a chunk size of 0x4000 and StoredSize 100, Scratch is 100 bytes; with StoredSize 0, one
    // byte is allocated, the loop never runs, nothing is written and the call succeeds.
    if (chunkSize > entry->StoredSize) chunkSize = entry->StoredSize;
    if (!AllocateScratch(chunkSize)) return Fail(MsgAllocFailed);
    uint32_t position = entry->Offset;
    uint32_t remaining = entry->StoredSize;
    while (remaining > 0) {
        uint32_t chunk = remaining > chunkSize ? chunkSize : remaining;
        if (!ReadAt(position, Scratch, chunk)) {
            FreeScratch();
            return Fail(MsgDataReadFailed);
        }
        DecodeChunk(entry, Scratch, chunk);
        // Each chunk is decoded in Scratch before it is written, so DecodeChunk receives the
        // stored data in file order.
        if (!platform::WriteAll(out, Scratch, chunk)) {
            FreeScratch();
            return Fail(MsgWriteFailed);
        }
        position += chunk;
        remaining -= chunk;
    }
    FreeScratch();
    return true;
}

bool CFormReader::AllocateScratch(uint32_t size) {
    // Any earlier Scratch is freed first, so a failed allocation leaves Scratch null and
    // ScratchSize 0.
    FreeScratch();
    // At least one byte, so an empty image still has a valid pointer.
    Scratch = new (std::nothrow) uint8_t[size ? size : 1];
    if (!Scratch) return false;
    // The requested size is recorded, 0 in the one-byte case, so CopyFromScratch refuses any read
    // from an empty image.
    ScratchSize = size;
    return true;
}

void CFormReader::FreeScratch() {
    // delete[] of null does nothing, so this may run with no buffer, as it does from the
    // destructor and after earlier frees.
    delete[] Scratch;
    Scratch = nullptr;
    ScratchSize = 0;
}
