// Writes the seed corpus of the Allods I, II fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/allods/AllodsWriter.h"
#include "tests/support/TestFiles.h"

// The exit code is 2 for wrong usage, 1 if any file fails to write, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: allods_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    // Kinds 1 and 2 make folder records between file records, and empty.txt is a file of no bytes.
    std::vector<ResItem> items = {
        {"graphics", {}, 1},
        {"unit01.bmp", Pattern(300, 1), 0},
        {"0123456789AB.wav", Pattern(40, 2), 0},
        {"empty.txt", {}, 0},
        {"sounds", {}, 2},
    };
    std::vector<uint8_t> mixed = WriteRes(items).Bytes;
    // The table comes last, so dropping 40 bytes removes the whole fifth 32-byte record and the
    // last 8 name bytes of the fourth.
    std::vector<uint8_t> truncated(mixed.begin(), mixed.end() - 40);
    // WriteRes({}) gives only the header, with a zero count and a table offset of 24. The && chain
    // stops at the first write that fails.
    bool ok = WriteBytes(folder + "empty.res", WriteRes({}).Bytes) &&
              WriteBytes(folder + "mixed.res", mixed) &&
              WriteBytes(folder + "truncated.res", truncated);
    return ok ? 0 : 1;
}
