// Writes the demo Allods I, II archive into the folder given (see samples/).
#include <stdio.h>

#include <string>

#include "tests/formlibs/allods/AllodsWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: allods_samples <folder>\n");
        return 2;
    }
    std::vector<ResItem> items = {
        {"readme.txt", Bytes("Demo pack for Tezarium.\r\n"), 0},
        {"sfx", {}, 1},  // a folder record: not listed
        {"beep.wav", DemoBeep(), 0},
        {"gradient.bmp", DemoPicture(), 0},
        {"русский.txt", Bytes("Привет из архива.\r\n"), 0},
        {"unit01.dat", Pattern(5000, 9), 0},
    };
    return WriteBytes(std::string(argv[1]) + "/allods-demo.res", WriteRes(items).Bytes) ? 0 : 1;
}
