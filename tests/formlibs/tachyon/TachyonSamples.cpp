// Writes the demo Tachyon archive into the folder given (see samples/).
#include <stdio.h>

#include <string>

#include "tests/formlibs/tachyon/TachyonWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: tachyon_samples <folder>\n");
        return 2;
    }
    // Five stored entries, one of them with a Cyrillic name, make up the demo archive written as
    // tachyon-demo.pff.
    std::vector<PffItem> items = {
        {"README.TXT", Bytes("Demo pack for Tezarium.\r\n")},
        {"BEEP.WAV", DemoBeep()},
        {"GRADIENT.BMP", DemoPicture()},
        {"РУССКИЙ.TXT", Bytes("Привет из архива.\r\n")},
        {"SHIP01.DAT", Pattern(5000, 9)},
    };
    // Exits 0 when the file is written and 1 when writing fails; a wrong argument count already
    // returned 2.
    return WriteBytes(std::string(argv[1]) + "/tachyon-demo.pff", WritePff(items).Bytes) ? 0 : 1;
}
