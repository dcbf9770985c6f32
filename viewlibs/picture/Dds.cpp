// DDS: "DDS ", a 124-byte header with its pixel format, then the top-level image
// (mipmaps follow and are not shown). Uncompressed formats by their bit masks,
// compressed ones as DXT1, DXT3 or DXT5 blocks of 4 x 4 pixels.
#include <string.h>

#include "Picture.h"

namespace {

// Decodes the top-level image of a DDS file into RGBA, top row first. DecodeDds reads size and
// flags from the fixed 128-byte preamble and checks the needed byte count against what follows
// before allocating. Compressed data is walked one 4 x 4 block at a time in row order: ColourBlock
// fills all sixteen pixels, Dxt3Alpha or Dxt5Alpha then overwrites their alpha, and the block is
// clipped to the picture. Uncompressed data is read pixel by pixel, little-endian, and split into
// channels by Channel masks.
const size_t DataOffset = 128;
const uint32_t FlagAlphaPixels = 0x1, FlagFourCc = 0x4, FlagRgb = 0x40, FlagLuminance = 0x20000;

// A channel described by its mask: where it starts and how many bits it has.
struct Channel {
    uint32_t Mask = 0, Shift = 0, Max = 0;
    // Shifts the mask down to its lowest set bit and keeps the rest as Max, the largest raw value:
    // mask 0xF800 gives Shift 11 and Max 31. A zero mask leaves all three 0, which Get treats as
    // an absent channel.
    explicit Channel(uint32_t mask) : Mask(mask) {
        if (!mask) return;
        while (!(mask & 1)) mask >>= 1, ++Shift;
        Max = mask;
    }
    uint8_t Get(uint32_t pixel, uint8_t missing) const {
        if (!Mask) return missing;
        // Scales the raw value to 0..255 with rounding, e.g. 16 of a 5-bit channel gives (16 * 255
        // + 15) / 31 = 132; the 64-bit product keeps a full 32-bit mask from overflowing.
        return static_cast<uint8_t>((((pixel & Mask) >> Shift) * 255ull + Max / 2) / Max);
    }
};

// Widens 5-6-5 to 8 bits a channel by repeating the top bits in the low ones, so 31 becomes 255
// and 0 stays 0.
void Colour565(uint16_t value, uint8_t* rgb) {
    const uint32_t r = value >> 11, g = value >> 5 & 63, b = value & 31;
    rgb[0] = static_cast<uint8_t>(r << 3 | r >> 2);
    rgb[1] = static_cast<uint8_t>(g << 2 | g >> 4);
    rgb[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

// The colour half of a block into 16 RGBA pixels; the alpha is left to the caller
// except for the transparent colour of a three-colour DXT1 block.
void ColourBlock(const uint8_t* block, bool dxt1, uint8_t out[16][4]) {
    const uint16_t c0 = ReadU16(block), c1 = ReadU16(block + 2);
    uint8_t colours[4][4];
    Colour565(c0, colours[0]);
    Colour565(c1, colours[1]);
    for (int i = 0; i < 3; ++i) {
        const int a = colours[0][i], b = colours[1][i];
        // Four-colour mode blends in thirds (ends 255 and 0 give 170 and 85); a DXT1 block with c0
        // <= c1 has a midpoint and a transparent black fourth colour.
        if (!dxt1 || c0 > c1) {
            colours[2][i] = static_cast<uint8_t>((2 * a + b) / 3);
            colours[3][i] = static_cast<uint8_t>((a + 2 * b) / 3);
        } else {
            colours[2][i] = static_cast<uint8_t>((a + b) / 2);
            colours[3][i] = 0;
        }
    }
    colours[0][3] = colours[1][3] = colours[2][3] = 255;
    colours[3][3] = (!dxt1 || c0 > c1) ? 255 : 0;
    const uint32_t indices = ReadU32(block + 4);
    // Pixel i takes bits 2i and 2i + 1, so the top-left pixel is the lowest pair and pixels run
    // row by row.
    for (int i = 0; i < 16; ++i) memcpy(out[i], colours[indices >> (2 * i) & 3], 4);
}

// The first 8 bytes are sixteen 4-bit alphas, low nibble first; times 17 maps 15 to 255.
void Dxt3Alpha(const uint8_t* block, uint8_t out[16][4]) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        out[i][3] = static_cast<uint8_t>(nibble * 17);
    }
}

void Dxt5Alpha(const uint8_t* block, uint8_t out[16][4]) {
    const int a0 = block[0], a1 = block[1];
    int alphas[8] = {a0, a1};
    // With a0 > a1 six steps lie between the ends (255 and 0 give 218 for index 2); otherwise
    // four, with indices 6 and 7 fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    uint64_t bits = 0;
    // Bytes 2 to 7 form 48 bits of 3-bit indices, little-endian, pixel i at bits 3i to 3i + 2.
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = static_cast<uint8_t>(alphas[bits >> (3 * i) & 7]);
}

}  // namespace

bool LooksLikeDds(const uint8_t* data, size_t size) {
    return size >= DataOffset && memcmp(data, "DDS ", 4) == 0 && ReadU32(data + 4) == 124;
}

PictureStatus DecodeDds(const uint8_t* data, size_t size, Picture& picture) {
    if (!LooksLikeDds(data, size)) return PictureStatus::Unsupported;
    const uint32_t height = ReadU32(data + 12), width = ReadU32(data + 16);
    const uint32_t flags = ReadU32(data + 80);
    const uint8_t* fourCc = data + 84;
    if (width == 0 || height == 0) return PictureStatus::Unsupported;
    if (!PictureSizeAllowed(width, height)) return PictureStatus::TooLarge;
    const size_t available = size - DataOffset;
    const uint8_t* in = data + DataOffset;

    if (flags & FlagFourCc) {
        int kind = 0;
        if (memcmp(fourCc, "DXT1", 4) == 0) kind = 1;
        if (memcmp(fourCc, "DXT3", 4) == 0) kind = 3;
        if (memcmp(fourCc, "DXT5", 4) == 0) kind = 5;
        if (!kind) return PictureStatus::Unsupported;
        const size_t blockSize = kind == 1 ? 8 : 16;
        // Block counts round up (width 5 needs 2 blocks across); pixels past the edge are dropped
        // by the clip below.
        const size_t across = (width + 3) / 4, down = (height + 3) / 4;
        if (across * down * blockSize > available) return PictureStatus::Unsupported;
        if (!AllocatePicture(picture, width, height)) return PictureStatus::TooLarge;
        for (size_t by = 0; by < down; ++by) {
            for (size_t bx = 0; bx < across; ++bx, in += blockSize) {
                uint8_t block[16][4];
                // A 16-byte block holds alpha first and colour in its last 8 bytes; a DXT1 block
                // is colour alone. Alpha must be written after ColourBlock, which sets it.
                ColourBlock(in + blockSize - 8, kind == 1, block);
                if (kind == 3) Dxt3Alpha(in, block);
                if (kind == 5) Dxt5Alpha(in, block);
                for (int i = 0; i < 16; ++i) {
                    const size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    if (x >= width || y >= height) continue;
                    memcpy(&picture.Pixels[(y * width + x) * 4], block[i], 4);
                }
            }
        }
        static const char* const Names[6] = {"", "DDS DXT1", "", "DDS DXT3", "", "DDS DXT5"};
        picture.Format = Names[kind];
        // DXT1 spends 8 bytes on 16 pixels, 4 bits each; the others take twice that.
        picture.Depth = kind == 1 ? 4 : 8;
        picture.HasAlpha = true;
        return PictureStatus::Ok;
    }

    if (!(flags & (FlagRgb | FlagLuminance))) return PictureStatus::Unsupported;
    const uint32_t bits = ReadU32(data + 88);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return PictureStatus::Unsupported;
    const size_t bytes = bits / 8;
    // Rows are read as packed, with no padding between them.
    const size_t pitch = width * bytes;
    if (pitch * height > available) return PictureStatus::Unsupported;
    const Channel red(ReadU32(data + 92)), green(ReadU32(data + 96)), blue(ReadU32(data + 100));
    const Channel alpha((flags & FlagAlphaPixels) ? ReadU32(data + 104) : 0);
    const bool luminance = (flags & FlagLuminance) != 0;
    if (!AllocatePicture(picture, width, height)) return PictureStatus::TooLarge;
    uint8_t* out = picture.Pixels.data();
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i, out += 4) {
        uint32_t pixel = 0;
        for (size_t b = 0; b < bytes; ++b)
            pixel |= static_cast<uint32_t>(in[i * bytes + b]) << (8 * b);
        out[0] = red.Get(pixel, 0);
        // A luminance value is read through the red mask and copied to green and blue.
        out[1] = luminance ? out[0] : green.Get(pixel, 0);
        out[2] = luminance ? out[0] : blue.Get(pixel, 0);
        // Without an alpha mask every pixel is opaque.
        out[3] = alpha.Get(pixel, 255);
    }
    picture.Format = "DDS";
    picture.Depth = bits;
    picture.HasAlpha = alpha.Mask != 0;
    return PictureStatus::Ok;
}
