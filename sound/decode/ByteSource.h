// The bytes a decoder reads: a file read in pieces as they are needed, or a
// block in memory. Never the whole file at once.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <memory>

namespace sound {

class ByteSource {
public:
    virtual ~ByteSource() {}
    virtual uint64_t Size() const = 0;
    // Reads up to length bytes at offset; returns how many (0 at or past the
    // end), or -1 when the medium fails.
    virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t length) = 0;
};

// Null when the file cannot be opened.
std::unique_ptr<ByteSource> OpenFileBytes(const char* path);
// Over size bytes at data, which must outlive the source.
std::unique_ptr<ByteSource> MemoryBytes(const void* data, size_t size);

}  // namespace sound
