// Pictures written byte by byte, for the formats and layouts that ImageMagick does
// not write itself (PCX of 1 and 4 bits, DXT3, icons with a set AND mask).
#pragma once

#include <stdint.h>

#include <vector>

// A PCX of width x height palette indices (each below 1 << bits * planes); the
// 16-colour header palette is colours[0..47].
std::vector<uint8_t> MakePcx(uint32_t width, uint32_t height, int bits, int planes,
                             const uint8_t* colours, const std::vector<uint8_t>& indices);
// A DXT3 DDS of one 8 x 4 picture (two blocks) with every alpha step and colour mode.
std::vector<uint8_t> MakeDxt3();
// An ICO holding one BMP image of the given depth (1, 4 or 8), a grey palette,
// indices from the pattern and an AND mask with every third pixel set.
std::vector<uint8_t> MakeIco(uint32_t width, uint32_t height, int bits, bool cursor);
// A picture whose header claims 65535 x 65535, in the format named ("dds", "pcx",
// "ico", "bmp", "png", "tga"), followed by a little data.
std::vector<uint8_t> MakeHugeClaim(const char* format);
// A run-length coded 4-bit BMP of 13 x 5 with runs, a literal stretch, a jump and
// an early end of line, over a palette of 16 colours.
std::vector<uint8_t> MakeRle4Bmp();
