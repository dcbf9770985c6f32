// Writes the seed corpus of the C&C Generals fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/generals/BigWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: generals_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<BigItem> items = {
        {"data\\ini\\weapon.ini", Bytes("Weapon\r\nEnd\r\n")},
        {"art/textures/tank.tga", Pattern(300, 1)},
        {std::string(259, 'n'), Bytes("long")},
        {"empty", {}},
    };
    // game.big carries the 8-byte trailer after the records, and other.big leaves it out.
    std::vector<uint8_t> game = WriteBig(items, true);
    // 60 bytes end inside the second record, which runs from byte 44 to byte 74.
    std::vector<uint8_t> truncated(game.begin(), game.begin() + 60);
    bool ok = WriteBytes(folder + "game.big", game) &&
              WriteBytes(folder + "other.big", WriteBig(items, false)) &&
              WriteBytes(folder + "empty.big", WriteBig({}, true)) &&
              WriteBytes(folder + "truncated.big", truncated);
    return ok ? 0 : 1;
}
