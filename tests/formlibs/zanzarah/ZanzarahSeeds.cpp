// Writes the seed corpus of the Zanzarah fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/zanzarah/ZanzarahWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zanzarah_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    // A backslash path, an empty entry, a forward-slash name and a 270-byte name.
    std::vector<ZanzarahItem> items = {
        {"..\\Data\\Models\\tree.msh", Pattern(300, 1)},
        {"..\\Data\\empty.txt", {}},
        {"sounds/boom.wav", Pattern(40, 2)},
        {std::string(270, 'n'), Bytes("long")},
    };
    std::vector<uint8_t> mixed = WriteZanzarah(items);
    // Sixty bytes end inside the second record's name, which spans bytes 47 to 63.
    std::vector<uint8_t> truncated(mixed.begin(), mixed.begin() + 60);
    // Writing stops at the first failure, and any failure makes the exit code 1.
    bool ok = WriteBytes(folder + "empty.pak", WriteZanzarah({})) &&
              WriteBytes(folder + "mixed.pak", mixed) &&
              WriteBytes(folder + "truncated.pak", truncated);
    return ok ? 0 : 1;
}
