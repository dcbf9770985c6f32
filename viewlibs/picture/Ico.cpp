// ICO and CUR: a directory of images, each a PNG or a headerless BMP of double
// height (the colour rows, then a 1-bit AND mask marking transparent pixels).
// The largest image with the most colours is shown.
#include <string.h>

#include "Picture.h"

namespace {

// Decodes ICO and CUR files. DecodeIco scores each 16-byte directory entry and passes the winner's
// bytes to stb_image when they start with the PNG signature, otherwise to DecodeBitmapImage. That
// reader takes a bitmap header with no file header, decodes the bottom-first colour rows through
// the palette into top-first RGBA, then applies the 1-bit mask as alpha when the mask is there and
// 32-bit pixels carry no alpha of their own.
const uint8_t PngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

PictureStatus DecodeBitmapImage(const uint8_t* data, size_t size, Picture& picture) {
    // The header's size at offset 0 must be at least 40 and fit the data, since the palette starts
    // right after it.
    if (size < 40 || ReadU32(data) < 40 || ReadU32(data) > size) return PictureStatus::Unsupported;
    const int32_t signedWidth = static_cast<int32_t>(ReadU32(data + 4));
    const int32_t doubleHeight = static_cast<int32_t>(ReadU32(data + 8));
    const uint32_t bits = ReadU16(data + 14);
    const uint32_t compression = ReadU32(data + 16);
    uint32_t colours = ReadU32(data + 32);
    if (signedWidth <= 0 || doubleHeight <= 1 || compression != 0)
        return PictureStatus::Unsupported;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return PictureStatus::Unsupported;
    const uint32_t width = static_cast<uint32_t>(signedWidth);
    // The stored height counts colour and mask rows together: 64 gives 32 rows.
    const uint32_t height = static_cast<uint32_t>(doubleHeight) / 2;
    if (!PictureSizeAllowed(width, height)) return PictureStatus::TooLarge;
    if (bits > 8)
        colours = 0;
    else if (colours == 0 || colours > (1u << bits))
        colours = 1u << bits;

    const size_t paletteAt = ReadU32(data);
    const size_t colourAt = paletteAt + colours * 4;
    // Rows are padded to 4 bytes: 10 pixels at 4 bits are 40 bits, so 8 bytes a row.
    const size_t colourStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t maskAt = colourAt + colourStride * height;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    // Passing this keeps every palette and colour row read inside the data.
    if (maskAt > size) return PictureStatus::Unsupported;
    // A 32-bit image may come without its mask; the others need it.
    const bool hasMask = maskAt + maskStride * height <= size;
    if (!hasMask && bits != 32) return PictureStatus::Unsupported;

    if (!AllocatePicture(picture, width, height)) return PictureStatus::TooLarge;
    bool anyAlpha = false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = data + colourAt + (height - 1 - y) * colourStride;
        uint8_t* out = picture.Pixels.data() + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            if (bits >= 24) {
                const uint8_t* bgr = row + x * (bits / 8);
                out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
                out[3] = bits == 32 ? bgr[3] : 255;
                if (bits == 32 && bgr[3]) anyAlpha = true;
                continue;
            }
            const uint32_t bit = x * bits;
            // Pixels sit most significant first: at 4 bits pixel 3 starts at bit 12, the low
            // nibble of byte 1.
            const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            // An index beyond the palette leaves the opaque black AllocatePicture set.
            if (index < colours) {
                const uint8_t* bgr = data + paletteAt + index * 4;
                out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
            }
        }
    }
    // The AND mask rules unless a 32-bit image carries alpha of its own.
    if (hasMask && !anyAlpha) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = data + maskAt + (height - 1 - y) * maskStride;
            uint8_t* out = picture.Pixels.data() + static_cast<size_t>(y) * width * 4;
            // A set mask bit, read most significant first, makes the pixel transparent.
            for (uint32_t x = 0; x < width; ++x)
                out[x * 4 + 3] = (row[x / 8] >> (7 - x % 8) & 1) ? 0 : 255;
        }
    }
    picture.Depth = bits;
    picture.HasAlpha = true;
    return PictureStatus::Ok;
}

}  // namespace

bool LooksLikeIco(const uint8_t* data, size_t size) {
    if (size < 22 || ReadU16(data) != 0) return false;
    const uint16_t type = ReadU16(data + 2), count = ReadU16(data + 4);
    // Reserved word 0, type 1 or 2, at least one entry, and the whole directory inside the data.
    return (type == 1 || type == 2) && count > 0 && 6 + count * 16u <= size;
}

PictureStatus DecodeIco(const uint8_t* data, size_t size, Picture& picture) {
    if (!LooksLikeIco(data, size)) return PictureStatus::Unsupported;
    const uint16_t count = ReadU16(data + 4);
    int best = -1;
    uint64_t bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = data + 6 + i * 16;
        // A size byte of 0 stands for 256.
        const uint32_t width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
        const uint32_t offset = ReadU32(entry + 12);
        if (offset >= size) continue;
        const uint64_t score =
            (static_cast<uint64_t>(width) * height) << 8 | (ReadU16(entry + 6) & 0xFF);
        if (best < 0 || score > bestScore) best = i, bestScore = score;
    }
    if (best < 0) return PictureStatus::Unsupported;
    const uint8_t* entry = data + 6 + best * 16;
    const size_t offset = ReadU32(entry + 12);
    size_t length = ReadU32(entry + 8);
    // The entry's length is cut to what the data holds after its offset.
    if (length > size - offset) length = size - offset;
    const uint8_t* image = data + offset;

    PictureStatus status;
    if (length >= 8 && memcmp(image, PngMagic, 8) == 0) {
        status = DecodeWithStb(image, length, picture);
    } else {
        status = DecodeBitmapImage(image, length, picture);
    }
    if (status == PictureStatus::Ok) picture.Format = ReadU16(data + 2) == 2 ? "CUR" : "ICO";
    return status;
}
