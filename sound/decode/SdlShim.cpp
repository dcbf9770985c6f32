// The SDL calls the bundled TiMidity makes, over our file layer. Its files
// (configuration and instrument patches) are small and read whole.
#include <stdarg.h>
#include <stdint.h>
#include <string.h>

#include <new>
#include <vector>

#include "platform/File.h"
#include "sound/decode/sdl/SDL.h"

// One reader type serves both sources: a file's bytes live in owned with data pointing at them,
// while constant memory is only pointed at and must outlive the reader. position stays within
// 0..size.
struct SDL_RWops {
    std::vector<uint8_t> owned;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

namespace {

// Larger files are refused, which keeps the size within the 32-bit length passed to the read
// below.
const uint64_t MaxFileSize = 64u << 20;

}  // namespace

extern "C" {

SDL_RWops* SDL_RWFromFile(const char* file, const char* /*mode*/) {
    if (!file) return nullptr;
    platform::FileHandle handle = platform::OpenForSharedRead(file);
    if (handle == platform::NoFile) return nullptr;
    SDL_RWops* rw = nullptr;
    uint64_t size = 0;
    // A failed size query or an oversized file leaves rw null; the handle is still closed below.
    if (platform::QueryFileSize(handle, &size) && size <= MaxFileSize) {
        rw = new (std::nothrow) SDL_RWops;
        if (rw) {
            rw->owned.resize(static_cast<size_t>(size));
            // An empty file skips the read and gives a reader of size zero.
            if (size &&
                platform::ReadExactAt(handle, 0, rw->owned.data(), static_cast<uint32_t>(size)) !=
                    platform::ReadResult::Ok) {
                delete rw;
                rw = nullptr;
            } else {
                rw->data = rw->owned.data();
                rw->size = rw->owned.size();
            }
        }
    }
    platform::CloseFile(handle);
    return rw;
}

SDL_RWops* SDL_RWFromConstMem(const void* data, int size) {
    // A negative size is refused rather than turned into a huge size_t.
    if (!data || size < 0) return nullptr;
    SDL_RWops* rw = new (std::nothrow) SDL_RWops;
    if (!rw) return nullptr;
    rw->data = static_cast<const uint8_t*>(data);
    rw->size = static_cast<size_t>(size);
    return rw;
}

size_t SDL_RWread(SDL_RWops* rw, void* ptr, size_t size, size_t count) {
    // Only whole items are copied: with 10 bytes left and size 4, two items (8 bytes) are read and
    // the last 2 stay unread.
    if (!rw || size == 0 || count == 0 || rw->position >= rw->size) return 0;
    size_t whole = (rw->size - rw->position) / size;
    size_t n = count < whole ? count : whole;
    memcpy(ptr, rw->data + rw->position, n * size);
    rw->position += n * size;
    return n;
}

Sint64 SDL_RWseek(SDL_RWops* rw, Sint64 offset, int whence) {
    // TiMidity only ever skips forward; a negative skip comes from a damaged
    // length and would make it read the same bytes for ever.
    if (!rw || (whence == RW_SEEK_CUR && offset < 0)) return -1;
    // RW_SEEK_SET counts from 0, RW_SEEK_CUR from position, any other whence from the end.
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(rw->position)
                                          : static_cast<Sint64>(rw->size);
    // A target outside 0..size fails and leaves position unchanged; with size 100, seeking to 101
    // from the start returns -1.
    if (offset < -base || offset > static_cast<Sint64>(rw->size) - base) return -1;
    rw->position = static_cast<size_t>(base + offset);
    return base + offset;
}

Sint64 SDL_RWtell(SDL_RWops* rw) {
    return rw ? static_cast<Sint64>(rw->position) : -1;
}

// Deleting frees the owned copy of a file; memory given to SDL_RWFromConstMem stays the caller's.
int SDL_RWclose(SDL_RWops* rw) {
    delete rw;
    return 0;
}

// Messages are dropped; -1 is what SDL returns here.
int SDL_SetError(const char*, ...) {
    return -1;
}

void SDL_Log(const char*, ...) {}

// Skips leading delimiters, ends the token with a NUL written in place and keeps the rest in
// state; a null state ends the walk.
char* SDL_strtokr(char* text, const char* delimiters, char** state) {
    if (!text) text = *state;
    if (!text) return nullptr;
    text += strspn(text, delimiters);
    if (!*text) {
        *state = nullptr;
        return nullptr;
    }
    char* end = text + strcspn(text, delimiters);
    if (*end) {
        *end = '\0';
        *state = end + 1;
    } else {
        *state = nullptr;
    }
    return text;
}

// Returns the full length of src, so a result of capacity or more means the copy was cut short;
// capacity 0 writes nothing.
size_t SDL_strlcpy(char* dst, const char* src, size_t capacity) {
    size_t length = strlen(src);
    if (capacity) {
        size_t n = length < capacity - 1 ? length : capacity - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    return length;
}

}  // extern "C"
