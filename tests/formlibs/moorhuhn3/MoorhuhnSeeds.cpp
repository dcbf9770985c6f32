// Writes the seed corpus of the Moorhuhn III fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/moorhuhn3/MoorhuhnWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: moorhuhn3_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    // The 48-character name fills its field with no NUL, and empty.txt gives an entry of size
    // zero.
    std::vector<MoorhuhnItem> items = {
        {"gfx/chicken.bmp", Pattern(200, 1)},
        {"sound\\shot.wav", Pattern(90, 2)},
        {std::string(48, 'n'), Bytes("x")},
        {"empty.txt", {}},
    };
    std::vector<uint8_t> mixed = WriteMoorhuhn(items);
    // Five blocks keep the header and the four records but drop the end record and all the data.
    std::vector<uint8_t> noEnd(mixed.begin(), mixed.begin() + 5 * 64);
    // WriteMoorhuhn({}) yields just the header block and the end record.
    bool ok = WriteBytes(folder + "empty.dat", WriteMoorhuhn({})) &&
              WriteBytes(folder + "mixed.dat", mixed) && WriteBytes(folder + "noend.dat", noEnd);
    return ok ? 0 : 1;
}
