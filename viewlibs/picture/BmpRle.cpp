// Run-length coded BMP (8 and 4 bits a pixel), which stb_image does not read: the
// rows are bottom first, coded as runs, literal stretches, line ends and jumps.
// Pixels a jump or line end passes over keep palette colour 0.
#include <string.h>

#include "Picture.h"

namespace {

const uint32_t Rle8 = 1, Rle4 = 2;

}  // namespace

bool LooksLikeRleBmp(const uint8_t* data, size_t size) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M' || ReadU32(data + 14) < 40) return false;
    const uint32_t compression = ReadU32(data + 30);
    return compression == Rle8 || compression == Rle4;
}

PictureStatus DecodeRleBmp(const uint8_t* data, size_t size, Picture& picture) {
    if (!LooksLikeRleBmp(data, size)) return PictureStatus::Unsupported;
    const uint32_t headerSize = ReadU32(data + 14);
    const int32_t width = static_cast<int32_t>(ReadU32(data + 18));
    const int32_t height = static_cast<int32_t>(ReadU32(data + 22));
    const uint32_t bits = ReadU16(data + 28), compression = ReadU32(data + 30);
    if ((compression == Rle8 && bits != 8) || (compression == Rle4 && bits != 4))
        return PictureStatus::Unsupported;
    // Run-length coded rows are always stored bottom first: no negative height.
    if (width <= 0 || height <= 0) return PictureStatus::Unsupported;
    if (!PictureSizeAllowed(width, height)) return PictureStatus::TooLarge;
    uint32_t colours = ReadU32(data + 46);
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    const size_t paletteAt = 14 + static_cast<size_t>(headerSize);
    const size_t pixelsAt = ReadU32(data + 10);
    if (paletteAt > size || (size - paletteAt) / 4 < colours || pixelsAt >= size)
        return PictureStatus::Unsupported;
    uint8_t palette[256][4] = {};
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* bgr = data + paletteAt + i * 4;
        palette[i][0] = bgr[2], palette[i][1] = bgr[1], palette[i][2] = bgr[0], palette[i][3] = 255;
    }
    if (!AllocatePicture(picture, width, height)) return PictureStatus::TooLarge;
    for (size_t i = 0; i < picture.Pixels.size(); i += 4) memcpy(&picture.Pixels[i], palette[0], 4);

    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    uint32_t x = 0, y = 0;  // y counts from the bottom row
    auto put = [&](uint32_t index) {
        if (x < w && y < h)
            memcpy(&picture.Pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4], palette[index],
                   4);
        ++x;
    };
    const uint8_t* in = data + pixelsAt;
    const uint8_t* end = data + size;
    while (end - in >= 2 && y < h) {
        const uint8_t count = in[0], value = in[1];
        in += 2;
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // jump right and up
            if (end - in < 2) break;
            x += in[0];
            y += in[1];
            in += 2;
        } else {  // a literal stretch of value pixels, padded to whole 16-bit words
            const size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            if (static_cast<size_t>(end - in) < bytes) break;
            for (uint32_t i = 0; i < value; ++i)
                put(bits == 8 ? in[i] : (i % 2 == 0 ? in[i / 2] >> 4 : in[i / 2] & 15));
            in += bytes + (bytes & 1);
        }
    }
    picture.Depth = bits;
    picture.Format = "BMP";
    return PictureStatus::Ok;
}
