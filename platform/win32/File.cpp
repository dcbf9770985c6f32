/*
 * Implements the platform file calls on Win32 handles. Each path is converted from Windows-1251 to
 * UTF-16 and opened with CreateFileW, bypassing the ANSI code page, and the returned HANDLE serves
 * directly as the FileHandle. ReadExactAt seeks and then reads from the handle's position, so it
 * also moves where the next WriteAll writes.
 */
#include "../File.h"

#include <windows.h>

#include "../CodePage.h"

namespace platform {
namespace {

FileHandle FromWin32(HANDLE h) {
    // CreateFileW reports failure as INVALID_HANDLE_VALUE rather than null.
    return h == INVALID_HANDLE_VALUE ? NoFile : h;
}

HANDLE Open(const char* path, DWORD access, DWORD share, DWORD disposition) {
    std::u16string wide = Utf16FromCp1251(path);
    return CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), access, share, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

FileHandle OpenForSharedRead(const char* path) {
    return FromWin32(Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
}

FileHandle CreateForWrite(const char* path) {
    return FromWin32(Open(path, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_ALWAYS));
}

FileHandle CreateForUpdate(const char* path) {
    // Share mode 0 denies every other open of the file while this handle stays open.
    return FromWin32(Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
}

bool QueryFileSize(FileHandle file, uint64_t* size) {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(file, &value)) return false;
    *size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool LockRange(FileHandle file, uint64_t length) {
    // The 64-bit length is split into low and high halves: 0x100000010 bytes give 0x10 and 1.
    // LockFile does not wait for a range another handle holds.
    return LockFile(file, 0, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32));
}

bool UnlockRange(FileHandle file, uint64_t length) {
    return UnlockFile(file, 0, 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32));
}

ReadResult ReadExactAt(FileHandle file, uint64_t offset, void* buffer, uint32_t length) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return ReadResult::SeekFailed;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        DWORD got = 0;
        if (!ReadFile(file, out, length, &got, nullptr)) return ReadResult::ReadFailed;
        // A successful read of zero bytes means the file ended first.
        if (got == 0) return ReadResult::ShortRead;
        out += got;
        length -= got;
    }
    return ReadResult::Ok;
}

bool WriteAll(FileHandle file, const void* data, uint32_t length) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (length > 0) {
        DWORD put = 0;
        // A write that succeeds with zero bytes would never end the loop, so it is taken as
        // failure.
        if (!WriteFile(file, in, length, &put, nullptr) || put == 0) return false;
        in += put;
        length -= put;
    }
    return true;
}

bool CloseFile(FileHandle file) {
    return CloseHandle(file) != 0;
}

bool RemoveFile(const char* path) {
    std::u16string wide = Utf16FromCp1251(path);
    return DeleteFileW(reinterpret_cast<const wchar_t*>(wide.c_str())) != 0;
}

}  // namespace platform
