// Files, as the plug-ins and the host need them. Paths are Windows-1251 texts;
// "\\" and "/" both separate folders on every system.
#pragma once

#include <stdint.h>

namespace platform {

// The Win32 HANDLE on Windows; an opaque value natively. NoFile means none.
typedef void* FileHandle;
const FileHandle NoFile = nullptr;

// An existing file for reading; others may read it too but not write it.
FileHandle OpenForSharedRead(const char* path);
// A new or truncated file for writing.
FileHandle CreateForWrite(const char* path);
// A new or truncated file for reading and writing, not shared.
FileHandle CreateForUpdate(const char* path);

bool QueryFileSize(FileHandle file, uint64_t* size);
// Byte-range locks over [0, length).
bool LockRange(FileHandle file, uint64_t length);
bool UnlockRange(FileHandle file, uint64_t length);

enum class ReadResult { Ok, SeekFailed, ReadFailed, ShortRead };
// Reads exactly length bytes at offset; ShortRead when the file ends first.
ReadResult ReadExactAt(FileHandle file, uint64_t offset, void* buffer, uint32_t length);
// Writes all bytes at the current position.
bool WriteAll(FileHandle file, const void* data, uint32_t length);
bool CloseFile(FileHandle file);
bool RemoveFile(const char* path);

}  // namespace platform
