// Window-free picture decoding: every supported format becomes RGBA rows, top row
// first. Headers are untrusted: sizes are checked against the data and the bounds
// below before anything is allocated.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

// 16384 a side and 32 Mpixels (128 MiB of RGBA) keep a hostile header from asking
// a 32-bit process for more than it can give.
const uint32_t MaxPictureSide = 16384;
const uint64_t MaxPicturePixels = 32ull * 1024 * 1024;

struct Picture {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;       // bits per pixel of the source
    const char* Format = "";  // "PNG", "PCX", "DDS DXT1", ...
    bool HasAlpha = false;
    std::vector<uint8_t> Pixels;  // RGBA
};

enum class PictureStatus { Ok, Unsupported, TooLarge };

PictureStatus DecodePicture(const uint8_t* data, size_t size, Picture& picture);

// PNG of the picture's RGBA pixels; empty on failure.
std::vector<uint8_t> EncodePng(const Picture& picture);

// Shared by the readers.
bool PictureSizeAllowed(uint32_t width, uint32_t height);
// Sets the size and allocates the pixels, all opaque black; false beyond the bounds.
bool AllocatePicture(Picture& picture, uint32_t width, uint32_t height);

inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t ReadU32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The readers of our own, one per file. Each answers whether the data looks like
// its format and decodes it.
bool LooksLikePcx(const uint8_t* data, size_t size);
PictureStatus DecodePcx(const uint8_t* data, size_t size, Picture& picture);
bool LooksLikeDds(const uint8_t* data, size_t size);
PictureStatus DecodeDds(const uint8_t* data, size_t size, Picture& picture);
bool LooksLikeIco(const uint8_t* data, size_t size);
PictureStatus DecodeIco(const uint8_t* data, size_t size, Picture& picture);
bool LooksLikeRleBmp(const uint8_t* data, size_t size);
PictureStatus DecodeRleBmp(const uint8_t* data, size_t size, Picture& picture);

// stb_image's formats (PNG, JPEG, BMP but run-length coded, TGA, GIF first frame,
// PSD composite).
PictureStatus DecodeWithStb(const uint8_t* data, size_t size, Picture& picture);
