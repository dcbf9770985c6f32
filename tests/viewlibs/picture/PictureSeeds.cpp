// Writes the seed corpus of the picture fuzz target into the folder given.
#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"
#include "tests/viewlibs/picture/PictureFixtures.h"
#include "viewlibs/picture/Picture.h"

// Writes every seed picture into the folder named by the only argument. It exits with 2 on wrong
// usage, 1 if any write failed and 0 otherwise. Each later write is placed before `&& ok`, so it
// still runs after an earlier failure. The last seed is the small PNG with a second IDAT chunk
// spliced in after its first one.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: picture_seeds <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    uint8_t colours[48];
    // Colour bytes run 0, 5, 10 … 235.
    for (int i = 0; i < 48; ++i) colours[i] = static_cast<uint8_t>(i * 5);
    std::vector<uint8_t> indices(9 * 5);
    // Indices cycle 0 to 15, so every value fits a 4-bit index.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 16);
    Picture small;
    AllocatePicture(small, 5, 3);
    // Values wrap modulo 256; for example, byte 20 is 260, stored as 4.
    for (size_t i = 0; i < small.Pixels.size(); ++i) small.Pixels[i] = static_cast<uint8_t>(i * 13);
    bool ok = WriteBytes(folder + "p4.pcx", MakePcx(9, 5, 1, 4, colours, indices));
    ok = WriteBytes(folder + "p8.pcx", MakePcx(9, 5, 8, 1, colours, indices)) && ok;
    ok = WriteBytes(folder + "d3.dds", MakeDxt3()) && ok;
    ok = WriteBytes(folder + "m4.ico", MakeIco(9, 5, 4, false)) && ok;
    ok = WriteBytes(folder + "m8.cur", MakeIco(9, 5, 8, true)) && ok;
    ok = WriteBytes(folder + "small.png", EncodePng(small)) && ok;
    ok = WriteBytes(folder + "gradient.bmp", DemoPicture()) && ok;
    ok = WriteBytes(folder + "huge.dds", MakeHugeClaim("dds")) && ok;
    ok = WriteBytes(folder + "r4.bmp", MakeRle4Bmp()) && ok;
    // A second data chunk claiming far more than the file holds: refused before
    // stb_image grows its buffer to the claim (2 GiB here).
    std::vector<uint8_t> claim = EncodePng(small);
    // Chunks start after the 8-byte signature and each takes 12 bytes plus its length: length,
    // type, data, CRC. `at + 8 <= size` keeps the length and type readable.
    for (size_t at = 8; at + 8 <= claim.size(); at += 12 + (claim[at + 2] << 8 | claim[at + 3])) {
        if (memcmp(&claim[at + 4], "IDAT", 4) != 0) continue;
        // The big-endian length bytes 0x40000000 and type IDAT are followed by only two data
        // bytes.
        const uint8_t second[] = {0x40, 0, 0, 0, 'I', 'D', 'A', 'T', 0x78, 0x9C};
        // Inserted right after the first IDAT's CRC.
        claim.insert(claim.begin() + at + 12 + (claim[at + 2] << 8 | claim[at + 3]), second,
                     second + sizeof second);
        // Stopping here keeps the walk out of the inserted chunk and its huge length.
        break;
    }
    ok = WriteBytes(folder + "claim.png", claim) && ok;
    return ok ? 0 : 1;
}
