/*
 * Maps the platform file calls onto POSIX descriptors. Paths pass through PosixPath (UTF-8,
 * forward slashes), and each open result is packed into a FileHandle by FromDescriptor, then
 * unpacked by Descriptor in every other call. Reads use pread at an explicit offset and leave the
 * descriptor's position alone; WriteAll writes at that position. Locks are fcntl record locks
 * taken without waiting.
 */
#include "../File.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PosixPath.h"

namespace platform {
namespace {

// Descriptor 0 is a valid file, so handles carry descriptor + 1.
FileHandle FromDescriptor(int fd) {
    // A failed open's -1 becomes NoFile; descriptor 3 becomes handle 4, and Descriptor takes the
    // one back off.
    return fd < 0 ? NoFile : reinterpret_cast<FileHandle>(static_cast<intptr_t>(fd) + 1);
}
int Descriptor(FileHandle file) {
    return static_cast<int>(reinterpret_cast<intptr_t>(file) - 1);
}

bool SetLock(FileHandle file, short type, uint64_t length) {
    if (length == 0) return true;  // a POSIX length of 0 would mean "to the end and beyond"
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = static_cast<off_t>(length);
    // F_SETLK does not wait: a range another process has locked makes it fail at once.
    return fcntl(Descriptor(file), F_SETLK, &lock) == 0;
}

}  // namespace

FileHandle OpenForSharedRead(const char* path) {
    return FromDescriptor(open(PosixPath(path).c_str(), O_RDONLY | O_CLOEXEC));
}

FileHandle CreateForWrite(const char* path) {
    return FromDescriptor(
        open(PosixPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

FileHandle CreateForUpdate(const char* path) {
    return FromDescriptor(
        open(PosixPath(path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

bool QueryFileSize(FileHandle file, uint64_t* size) {
    struct stat info;
    if (fstat(Descriptor(file), &info) != 0) return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool LockRange(FileHandle file, uint64_t length) {
    int flags = fcntl(Descriptor(file), F_GETFL);
    // A read lock needs a descriptor open for reading and a write lock one open for writing, so
    // the kind follows the access mode: OpenForSharedRead files get a shared lock, the created
    // ones an exclusive lock.
    return SetLock(file, (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK, length);
}

bool UnlockRange(FileHandle file, uint64_t length) {
    return SetLock(file, F_UNLCK, length);
}

ReadResult ReadExactAt(FileHandle file, uint64_t offset, void* buffer, uint32_t length) {
    // Larger offsets cannot be held in off_t.
    if (offset > static_cast<uint64_t>(INT64_MAX)) return ReadResult::SeekFailed;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        ssize_t got = pread(Descriptor(file), out, length, static_cast<off_t>(offset));
        if (got < 0) {
            // An interrupted pread is retried from the same offset.
            if (errno == EINTR) continue;
            return ReadResult::ReadFailed;
        }
        if (got == 0) return ReadResult::ShortRead;
        out += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<uint32_t>(got);
    }
    return ReadResult::Ok;
}

bool WriteAll(FileHandle file, const void* data, uint32_t length) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (length > 0) {
        ssize_t put = write(Descriptor(file), in, length);
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever, so it counts as failure like an error.
        if (put <= 0) return false;
        in += put;
        length -= static_cast<uint32_t>(put);
    }
    return true;
}

bool CloseFile(FileHandle file) {
    return close(Descriptor(file)) == 0;
}

bool RemoveFile(const char* path) {
    return unlink(PosixPath(path).c_str()) == 0;
}

}  // namespace platform
