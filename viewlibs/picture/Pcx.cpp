// PCX: a 128-byte header, run-length coded scanlines of one or more planes, and
// for 8-bit pictures a 256-colour palette after the marker 0x0C at the end.
#include <string.h>

#include "Picture.h"

namespace {

// Decodes PCX. ReadLayout checks the header and its combination of bits and planes, and
// LooksLikePcx adds a check of byte 1. DecodePcx unpacks the whole body into one buffer, each row
// holding BytesPerLine bytes per plane, builds a palette, then turns each row into RGBA: plane by
// plane as channels for 8-bit pictures of 3 or 4 planes, otherwise by gathering each pixel's
// palette index from all planes.
const size_t HeaderSize = 128;

struct PcxLayout {
    uint32_t Width, Height, Bits, Planes, BytesPerLine;
};

bool ReadLayout(const uint8_t* data, size_t size, PcxLayout& layout) {
    if (size < HeaderSize || data[0] != 0x0A || data[2] > 1) return false;
    const uint16_t xMin = ReadU16(data + 4), yMin = ReadU16(data + 6);
    const uint16_t xMax = ReadU16(data + 8), yMax = ReadU16(data + 10);
    if (xMax < xMin || yMax < yMin) return false;
    // The window bounds are inclusive: 0 to 639 is 640 pixels.
    layout.Width = xMax - xMin + 1u;
    layout.Height = yMax - yMin + 1u;
    layout.Bits = data[3];
    layout.Planes = data[65];
    layout.BytesPerLine = ReadU16(data + 66);
    // Bits and planes packed into one number: 0x83 is 8 bits in 3 planes.
    const uint32_t kind = layout.Bits * 16 + layout.Planes;
    switch (kind) {
        case 0x11:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x21:
        case 0x41:
        case 0x81:
        case 0x83:
        case 0x84:
            break;
        default:
            return false;
    }
    // Encoders pad a plane's line to an even length; anything much longer is damage.
    const uint32_t needed = (layout.Width * layout.Bits + 7) / 8;
    // E.g. 641 pixels at 1 bit need 81 bytes, and 81 to 97 are accepted.
    return layout.BytesPerLine >= needed && layout.BytesPerLine <= needed + 16;
}

}  // namespace

bool LooksLikePcx(const uint8_t* data, size_t size) {
    PcxLayout layout;
    return size >= HeaderSize && data[1] <= 5 && ReadLayout(data, size, layout);
}

PictureStatus DecodePcx(const uint8_t* data, size_t size, Picture& picture) {
    PcxLayout layout;
    if (!ReadLayout(data, size, layout)) return PictureStatus::Unsupported;
    if (!PictureSizeAllowed(layout.Width, layout.Height)) return PictureStatus::TooLarge;
    const size_t line = static_cast<size_t>(layout.BytesPerLine) * layout.Planes;
    const size_t total = line * layout.Height;
    const bool rle = data[2] == 1;
    // One coded pair gives at most 63 bytes: more than that is not in this file.
    const size_t body = size - HeaderSize;
    // Unpacked data must fill the whole picture; for coded data only a lower bound can be checked.
    if (rle ? total / 63 > body : total > body) return PictureStatus::Unsupported;

    std::vector<uint8_t> plain(total, 0);
    const uint8_t* in = data + HeaderSize;
    const uint8_t* end = data + size;
    size_t out = 0;
    // Stops when the picture is filled or the data ends; anything short stays zero.
    while (out < total && in < end) {
        uint8_t value = *in++;
        size_t count = 1;
        // A byte with both top bits set counts the next byte's repeats in its low 6 bits; 0xC0
        // repeats nothing.
        if (rle && value >= 0xC0) {
            count = value & 0x3F;
            if (in == end) break;
            value = *in++;
        }
        while (count-- > 0 && out < total) plain[out++] = value;
    }

    uint8_t palette[256 * 3];
    memset(palette, 0, sizeof palette);
    // The header holds 16 RGB colours at offset 16.
    memcpy(palette, data + 16, 48);
    if (layout.Bits == 1 && layout.Planes == 1) {
        // Monochrome pictures are black and white whatever the header palette holds.
        memset(palette, 0, 3);
        memset(palette + 3, 255, 3);
    }
    if (layout.Bits == 8 && layout.Planes == 1) {
        // The 256-colour palette is the last 768 bytes, after the marker; without it indices show
        // as grey levels.
        if (size >= HeaderSize + 769 && data[size - 769] == 0x0C) {
            memcpy(palette, data + size - 768, 768);
        } else {
            for (int i = 0; i < 256; ++i) memset(palette + i * 3, i, 3);
        }
    }

    if (!AllocatePicture(picture, layout.Width, layout.Height)) return PictureStatus::TooLarge;
    for (uint32_t y = 0; y < layout.Height; ++y) {
        const uint8_t* row = plain.data() + y * line;
        uint8_t* pixel = picture.Pixels.data() + static_cast<size_t>(y) * layout.Width * 4;
        for (uint32_t x = 0; x < layout.Width; ++x, pixel += 4) {
            // Plane p is channel p, so a fourth plane is alpha and 3-plane pictures stay opaque.
            if (layout.Bits == 8 && layout.Planes >= 3) {
                for (uint32_t p = 0; p < layout.Planes; ++p)
                    pixel[p] = row[p * layout.BytesPerLine + x];
                continue;
            }
            // Palette index: the bits of this pixel from each plane, plane 0 lowest.
            uint32_t index = 0;
            for (uint32_t p = 0; p < layout.Planes; ++p) {
                const uint32_t bit = x * layout.Bits;
                const uint8_t byte = row[p * layout.BytesPerLine + bit / 8];
                const uint32_t mask = (1u << layout.Bits) - 1;
                // Bits run most significant first: at 2 bits pixel 1 is shifted right by 4.
                const uint32_t value = (byte >> (8 - layout.Bits - bit % 8)) & mask;
                index |= value << (p * layout.Bits);
            }
            memcpy(pixel, palette + index * 3, 3);
        }
    }
    picture.HasAlpha = layout.Planes == 4 && layout.Bits == 8;
    picture.Depth = layout.Bits * layout.Planes;
    picture.Format = "PCX";
    return PictureStatus::Ok;
}
