// Writes the seed corpus of the Age of Empires II fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/aoe2/DrsWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: aoe2_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<uint8_t> mixed = WriteDrs({
        {"slp", {{50500, Pattern(100, 1)}, {-1, Bytes("minus one")}, {7, {}}}},
        {"wav", {{15000, Pattern(300, 2)}}},
        {"bin", {}},
    });
    std::vector<uint8_t> truncated(mixed.begin(), mixed.begin() + 100);
    bool ok = WriteBytes(folder + "empty.drs", WriteDrs({})) &&
              WriteBytes(folder + "mixed.drs", mixed) &&
              WriteBytes(folder + "truncated.drs", truncated);
    return ok ? 0 : 1;
}
