// Writes the seed corpus of the Celtic Kings fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/celtickings/CelticKingsWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: celtickings_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    // The two "data/" paths share a prefix, so front compression is used, and "readme" has no data
    // at all.
    std::vector<uint8_t> pack = WriteHmmsys({
        {"data/a.txt", Bytes("the druid and the druid and the legion")},
        {"data/b.txt", Pattern(300, 1)},
        {"maps/minimap.raw", std::vector<uint8_t>(400, 7)},
        {"readme", {}},
    });
    // The first 60 bytes keep the 40-byte header and the 20-byte record of data/a.txt, and cut off
    // the rest of the directory.
    std::vector<uint8_t> truncated(pack.begin(), pack.begin() + 60);
    // The && chain stops at the first write that fails, and the exit code is then 1.
    bool ok = WriteBytes(folder + "empty.pak", WriteHmmsys({})) &&
              WriteBytes(folder + "pack.pak", pack) &&
              WriteBytes(folder + "truncated.pak", truncated) &&
              WriteBytes(folder + "container.pak", WriteLzssContainer(pack));
    return ok ? 0 : 1;
}
