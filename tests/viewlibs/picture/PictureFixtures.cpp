/*
 * Builds picture files byte by byte through ByteWriter for the decoder tests: multi-plane PCX with
 * run-length coded lines, a two-block DXT3 DDS, an ICO or CUR with colour rows and an AND mask,
 * headers claiming 65535 x 65535 in several formats, and a 13 x 5 RLE4 BMP. Each function returns
 * the whole file as one vector. Where pixels are narrower than a byte, MakePcx and MakeIco both
 * put the first pixel in the highest bits.
 */
#include "tests/viewlibs/picture/PictureFixtures.h"

#include <string.h>

#include "tests/support/ByteWriter.h"

namespace {

// Run-length codes one plane line the way PCX writers do.
void PutRle(ByteWriter& out, const std::vector<uint8_t>& line) {
    // A run is capped at 63 because its count goes in the low six bits of a 0xC0 marker. A lone
    // byte of 0xC0 or more still gets a count-1 marker, or it would be read as a count: {5, 5, 5,
    // 0xC1} becomes C3 05 C1 C1.
    size_t i = 0;
    while (i < line.size()) {
        size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
        if (run > 1 || line[i] >= 0xC0) out.U8(0xC0 | run);
        out.U8(line[i]);
        i += run;
    }
}

}  // namespace

std::vector<uint8_t> MakePcx(uint32_t width, uint32_t height, int bits, int planes,
                             const uint8_t* colours, const std::vector<uint8_t>& indices) {
    // The line is rounded up to whole bytes and then to an even count: width 13 at 4 bits is 52
    // bits, so 7 bytes, padded to 8.
    uint32_t bytesPerLine = (width * bits + 7) / 8;
    bytesPerLine += bytesPerLine % 2;
    ByteWriter out;
    // The picture window runs from 0,0 to width-1,height-1, so it covers exactly width x height
    // pixels.
    out.U8(0x0A).U8(5).U8(1).U8(bits).U16(0).U16(0).U16(width - 1).U16(height - 1);
    out.U16(72).U16(72).Raw(colours, 48).U8(0).U8(planes).U16(bytesPerLine).U16(1);
    // The header is padded with zeros to its fixed 128 bytes.
    out.Zeros(128 - out.Size());
    for (uint32_t y = 0; y < height; ++y) {
        // Each scan line is written plane by plane, and each plane line is coded on its own.
        for (int p = 0; p < planes; ++p) {
            std::vector<uint8_t> line(bytesPerLine, 0);
            for (uint32_t x = 0; x < width; ++x) {
                // Plane p takes the bits from p * bits upwards: with 1 bit and 4 planes, index 10
                // (binary 1010) sets planes 1 and 3.
                const uint32_t value = (indices[y * width + x] >> (p * bits)) & ((1u << bits) - 1);
                const uint32_t bit = x * bits;
                line[bit / 8] |= static_cast<uint8_t>(value << (8 - bits - bit % 8));
            }
            PutRle(out, line);
        }
    }
    return out.Bytes;
}

std::vector<uint8_t> MakeDxt3() {
    ByteWriter out;
    // The header stores height 4 before width 8, and 16 is the byte size of the two 16-byte
    // blocks.
    out.Raw("DDS ", 4).U32(124).U32(0x1007).U32(4).U32(8).U32(16).U32(0).U32(0);
    out.Zeros(44);
    out.U32(32).U32(4).Raw("DXT3", 4).Zeros(20);
    out.U32(0x1000).Zeros(16);
    // Block 1: alpha 0..15 across the pixels, c0 > c1.
    out.U8(0x10).U8(0x32).U8(0x54).U8(0x76).U8(0x98).U8(0xBA).U8(0xDC).U8(0xFE);
    // 0xE4 read two bits at a time from the low end gives colour indices 0, 1, 2, 3 on each row of
    // the block.
    out.U16(0xF81F).U16(0x07E0).U32(0xE4E4E4E4);
    // Block 2: alpha reversed, c0 < c1 (still four colours in DXT3).
    out.U8(0xEF).U8(0xCD).U8(0xAB).U8(0x89).U8(0x67).U8(0x45).U8(0x23).U8(0x01);
    out.U16(0x001F).U16(0xFFE0).U32(0x1B1B4E4E);
    return out.Bytes;
}

std::vector<uint8_t> MakeIco(uint32_t width, uint32_t height, int bits, bool cursor) {
    const uint32_t colours = 1u << bits;
    // Rows are padded to 4 bytes: width 19 at 8 bits takes 20 bytes, and the 1-bit mask row takes
    // 4.
    const uint32_t stride = (width * bits + 31) / 32 * 4;
    const uint32_t maskStride = (width + 31) / 32 * 4;
    const uint32_t imageSize = 40 + colours * 4 + (stride + maskStride) * height;
    ByteWriter out;
    out.U16(0).U16(cursor ? 2 : 1).U16(1);
    // A byte cannot hold 256, so the colour count is 0 for 8 bits. The width and height also go in
    // single bytes here.
    out.U8(width).U8(height).U8(bits == 8 ? 0 : colours).U8(0);
    // For a cursor these two fields hold 3 and 5 instead of planes and bit count. The image starts
    // at 22, right after the 6-byte header and one 16-byte entry.
    out.U16(cursor ? 3 : 1).U16(cursor ? 5 : bits).U32(imageSize).U32(22);
    // The height is doubled because the colour rows and the mask rows are stacked in one bitmap.
    out.U32(40).U32(width).U32(height * 2).U16(1).U16(bits).U32(0).U32(0).U32(0).U32(0);
    out.U32(0).U32(0);
    for (uint32_t i = 0; i < colours; ++i) {
        // The levels spread from 0 to 255: with 1 bit the two entries get 0 and 255.
        const uint8_t level = static_cast<uint8_t>(i * 255 / (colours - 1));
        out.U8(level).U8(255 - level).U8(level / 2).U8(0);
    }
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(stride, 0);
        for (uint32_t x = 0; x < width; ++x) {
            // The index pattern is (x * 3 + y * 5) % colours: at 4 bits, x 2 and y 1 give 11.
            const uint32_t index = (x * 3 + y * 5) % colours;
            const uint32_t bit = x * bits;
            row[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
        }
        out.Raw(row);
    }
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (uint32_t x = 0; x < width; ++x) {
            // The mask bit is set where (x + y) % 3 == 0, with the highest bit first.
            if ((x + y) % 3 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.Raw(row);
    }
    return out.Bytes;
}

std::vector<uint8_t> MakeHugeClaim(const char* format) {
    ByteWriter out;
    if (strcmp(format, "dds") == 0) {
        out.Raw("DDS ", 4).U32(124).U32(0x100F).U32(65535).U32(65535).U32(0).U32(0).U32(0);
        out.Zeros(44).U32(32).U32(0x41).U32(0).U32(32).U32(0xFF0000).U32(0xFF00).U32(0xFF);
        out.U32(0xFF000000).U32(0x1000).Zeros(16);
    } else if (strcmp(format, "pcx") == 0) {
        // The window 0..65534 claims 65535 pixels each way, over 3 planes of 65534 bytes per line.
        out.U8(0x0A).U8(5).U8(1).U8(8).U16(0).U16(0).U16(65534).U16(65534).U16(72).U16(72);
        out.Zeros(48).U8(0).U8(3).U16(65536 - 2).U16(1);
        out.Zeros(128 - out.Size());
    } else if (strcmp(format, "ico") == 0) {
        // The directory stores size bytes of 0, and the BMP inside claims width 65535 and height
        // 131070, twice 65535 for the mask.
        out.U16(0).U16(1).U16(1).U8(0).U8(0).U8(0).U8(0).U16(1).U16(32).U32(40).U32(22);
        out.U32(40).U32(65535).U32(131070).U16(1).U16(32).Zeros(24);
    } else if (strcmp(format, "bmp") == 0) {
        out.Raw("BM", 2).U32(0).U32(0).U32(54).U32(40).U32(65535).U32(65535).U16(1).U16(24);
        out.Zeros(24);
    } else if (strcmp(format, "png") == 0) {
        const uint8_t magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The CRC is not checked before the size; the chunk is enough.
        out.Raw(magic, 8).U32Be(13).Raw("IHDR", 4).U32Be(65535).U32Be(65535);
        out.U8(8).U8(6).U8(0).U8(0).U8(0).U32Be(0);
    } else {
        // Any name other than the five above, "tga" included, gets this header, with 65535 x 65535
        // at byte 12 and 32 bits.
        out.U8(0).U8(0).U8(2).Zeros(9).U16(65535).U16(65535).U8(32).U8(8);
    }
    // The zeros after the header give the decoder some data to read, so it does not run out just
    // after the header.
    out.Zeros(4096);
    return out.Bytes;
}

std::vector<uint8_t> MakeRle4Bmp() {
    ByteWriter codes;
    codes.U8(5).U8(0x12);                                // row 0: 1 2 1 2 1
    // Five nibbles take 3 bytes, and the extra zero keeps the literal stretch on a 2-byte
    // boundary.
    codes.U8(0).U8(5).U8(0x34).U8(0x56).U8(0x70).U8(0);  // 3 4 5 6 7, padded
    codes.U8(3).U8(0x99).U8(0).U8(0);                    // 9 9 9, end of line
    // The jump comes right after an end of line, so row 1 gets no pixels at all.
    codes.U8(0).U8(2).U8(4).U8(1);                       // jump 4 right, 1 up
    codes.U8(9).U8(0xAB);                                // row 2 from x 4
    codes.U8(0).U8(0);                                   // end of line
    codes.U8(13).U8(0xCD).U8(0).U8(0);                   // row 3 whole
    codes.U8(13).U8(0xEF).U8(0).U8(1);                   // row 4, end of picture
    ByteWriter out;
    // 14 + 40 + 64 = 118: file header, info header, and 16 palette entries of 4 bytes.
    const uint32_t offset = 14 + 40 + 16 * 4;
    out.Raw("BM", 2).U32(offset + codes.Size()).U32(0).U32(offset);
    // Compression 2 is BI_RLE4, and the image size is exactly the length of the codes.
    out.U32(40).U32(13).U32(5).U16(1).U16(4).U32(2).U32(codes.Size()).U32(2835).U32(2835);
    out.U32(16).U32(0);
    for (uint32_t i = 0; i < 16; ++i) out.U8(i * 16).U8(255 - i * 8).U8(i * 5 + 40).U8(0);
    out.Raw(codes.Bytes);
    return out.Bytes;
}
