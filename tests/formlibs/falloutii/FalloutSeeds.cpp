// Writes the seed corpus of the Fallout II fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/falloutii/FalloutWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: falloutii_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<FalloutItem> items(4);
    items[0] = {"art\\critters\\hapowra.frm", Pattern(300, 1), 0, -1};
    items[1] = FalloutCompressed("sound/sfx/boom.acm", Bytes("boom boom boom boom boom!"));
    // An Unpacked size of 0 makes an entry that the reader leaves out of its listing.
    items[2] = {"empty.txt", Bytes("x"), 0, 0};
    // 259 characters is the longest name the reader takes.
    items[3] = {std::string(259, 'n'), Bytes("long"), 0, -1};
    std::vector<uint8_t> mixed = WriteFallout(items);
    std::vector<uint8_t> one = WriteFallout({{"readme.txt", Bytes("Fallout"), 0, -1}});
    // Dropping the first 200 bytes leaves the trailer in place, but its file size and the data
    // offsets no longer match the bytes.
    std::vector<uint8_t> truncated(mixed.begin() + 200, mixed.end());
    bool ok = WriteBytes(folder + "mixed.dat", mixed) && WriteBytes(folder + "one.dat", one) &&
              WriteBytes(folder + "truncated.dat", truncated);
    return ok ? 0 : 1;
}
