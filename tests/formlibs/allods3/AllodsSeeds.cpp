// Writes the seed corpus of the Allods III fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/allods3/AllodsWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: allods3_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<AllodsItem> items = {
        {"Textures/Units/orc.bmp", Pattern(200, 1)},
        {"sound\\hit.wav", Pattern(60, 2)},
        {"empty.txt", {}},
        {std::string(300, 'n'), Bytes("x")},
    };
    bool ok = WriteBytes(folder + "empty.res", WriteAllods({})) &&
              WriteBytes(folder + "mixed.res", WriteAllods(items));
    return ok ? 0 : 1;
}
