// Writes the seed corpus of the MP3 pack fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/mp3pack/Mp3PackWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mp3pack_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<Mp3PackItem> items = {
        {"music/theme.mp3", Pattern(200, 1)},
        {"empty.mp3", {}},
        {"battle.mp3", Pattern(90, 2)},
        {std::string(270, 'n'), Bytes("x"), false},
    };
    bool ok = WriteBytes(folder + "empty.pak", WriteMp3Pack({})) &&
              WriteBytes(folder + "mixed.pak", WriteMp3Pack(items));
    return ok ? 0 : 1;
}
