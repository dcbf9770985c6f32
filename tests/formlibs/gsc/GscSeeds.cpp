// Writes the seed corpus of the GSC fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/TestFiles.h"

namespace {

std::vector<GscItem> Mixed() {
    std::vector<GscItem> items(4);
    items[0] = {"sound/boom.wav", Pattern(300, 1), false};
    items[1] = {"data\\units\\peasant.bmp", Pattern(40, 2), true};
    // This path is exactly 64 bytes long, so the record's path field holds no NUL.
    items[2] = {std::string(64, 'n'), Bytes("x"), false};
    // This is the last entry and it holds no bytes, so its position equals the total size of the
    // data before it.
    items[3] = {".cfg", {}, false};
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gsc_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<uint8_t> mixed = WriteGsc(Mixed());
    // Keeps the first 120 bytes. The 14-byte header and the first 81-byte record end at 95, so the
    // cut falls 25 bytes into the second record's path field.
    std::vector<uint8_t> truncated(mixed.begin(), mixed.begin() + 120);
    // An empty archive is just the 14-byte header. The otherkey seed uses key 0x5AC3, so the
    // scrambled second item is XORed with 0x5A instead of 0x78.
    bool ok = WriteBytes(folder + "empty.gsc", WriteGsc({})) &&
              WriteBytes(folder + "mixed.gsc", mixed) &&
              WriteBytes(folder + "otherkey.gsc", WriteGsc(Mixed(), 0x5AC3)) &&
              WriteBytes(folder + "truncated.gsc", truncated);
    return ok ? 0 : 1;
}
