// Writes the seed corpus of the Tachyon fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/tachyon/TachyonWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: tachyon_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    // The PCX name is exactly 16 bytes, so it fills its field with no NUL; EMPTY.DAT has no data,
    // and the last name holds a slash.
    std::vector<PffItem> items = {
        {"SHIP01.TXT", Pattern(300, 1)},
        {"EMPTY.DAT", {}},
        {"0123456789AB.PCX", Pattern(40, 2)},
        {"snd/boom.wav", Pattern(20, 3)},
    };
    std::vector<uint8_t> mixed = WritePff(items).Bytes;
    // Dropping the last 50 bytes cuts away the fourth 36-byte record and 14 bytes of the third.
    std::vector<uint8_t> truncated(mixed.begin(), mixed.end() - 50);
    // Writing stops at the first failure, and any failure makes the exit code 1.
    bool ok = WriteBytes(folder + "empty.pff", WritePff({}).Bytes) &&
              WriteBytes(folder + "mixed36.pff", mixed) &&
              WriteBytes(folder + "mixed32.pff", WritePff(items, 32).Bytes) &&
              WriteBytes(folder + "truncated.pff", truncated);
    return ok ? 0 : 1;
}
