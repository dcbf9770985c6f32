// Writes the seed corpus of the Homeworld fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/homeworld/HomeworldWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: homeworld_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    // The repeated phrases give the LZSS stream matches, and the 600 identical bytes give long
    // runs.
    std::vector<uint8_t> text = Bytes("the mothership the mothership the resource collector ");
    std::vector<uint8_t> repeats(600, 'r');
    std::vector<uint8_t> mixed = WriteHomeworld({
        HomeworldPlain("empty.txt", {}),
        HomeworldPlain("plain/data.bin", Pattern(200, 1)),
        HomeworldPacked("packed/text.txt", text),
        HomeworldPacked("packed/runs.bin", repeats),
    });
    // Half of the mixed archive gives the fuzzer a file that ends early.
    std::vector<uint8_t> truncated(mixed.begin(), mixed.begin() + mixed.size() / 2);
    // Evaluation stops at the first write that fails, and any failure makes the exit status 1.
    bool ok = WriteBytes(folder + "empty.big", WriteHomeworld({})) &&
              WriteBytes(folder + "mixed.big", mixed) &&
              WriteBytes(folder + "truncated.big", truncated);
    return ok ? 0 : 1;
}
