/*
 * Gives decoders bytes by offset, either from a file opened for shared reading or from a block in
 * memory. Each read is clamped to the remaining size, and the factories return null rather than a
 * source that cannot read.
 */
#include "sound/decode/ByteSource.h"

#include <string.h>

#include "platform/File.h"

namespace sound {
namespace {

class FileBytes : public ByteSource {
public:
    FileBytes(platform::FileHandle file, uint64_t size) : file_(file), size_(size) {}
    ~FileBytes() override { platform::CloseFile(file_); }
    uint64_t Size() const override { return size_; }
    int64_t ReadAt(uint64_t offset, void* buffer, size_t length) override {
        if (offset >= size_) return 0;
        uint64_t left = size_ - offset;
        uint32_t n = static_cast<uint32_t>(length < left ? length : left);
        // Reads at most 1 GiB per call; the caller gets the count and reads again.
        if (n > (1u << 30)) n = 1u << 30;
        // Any result other than Ok counts as a failed medium.
        if (platform::ReadExactAt(file_, offset, buffer, n) != platform::ReadResult::Ok) return -1;
        return n;
    }

private:
    platform::FileHandle file_;
    uint64_t size_;
};

class MemBytes : public ByteSource {
public:
    MemBytes(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    uint64_t Size() const override { return size_; }
    int64_t ReadAt(uint64_t offset, void* buffer, size_t length) override {
        if (offset >= size_) return 0;
        size_t left = size_ - static_cast<size_t>(offset);
        size_t n = length < left ? length : left;
        memcpy(buffer, data_ + offset, n);
        return static_cast<int64_t>(n);
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileBytes(const char* path) {
    if (!path) return nullptr;
    platform::FileHandle file = platform::OpenForSharedRead(path);
    if (file == platform::NoFile) return nullptr;
    uint64_t size = 0;
    // The handle is closed here, as no FileBytes owns it yet.
    if (!platform::QueryFileSize(file, &size)) {
        platform::CloseFile(file);
        return nullptr;
    }
    return std::unique_ptr<ByteSource>(new FileBytes(file, size));
}

std::unique_ptr<ByteSource> MemoryBytes(const void* data, size_t size) {
    // Null data is accepted only for an empty block.
    if (!data && size) return nullptr;
    return std::unique_ptr<ByteSource>(new MemBytes(data, size));
}

}  // namespace sound
