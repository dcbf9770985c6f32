// Writes the demo MP3 pack into the folder given (see samples/).
#include <stdio.h>

#include <string>

#include "tests/formlibs/mp3pack/Mp3PackWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mp3pack_samples <folder>\n");
        return 2;
    }
    std::vector<Mp3PackItem> items = {
        {"readme.txt", Bytes("Demo pack for Tezarium.\r\n")},
    };
    return WriteBytes(std::string(argv[1]) + "/giants-demo.pak", WriteMp3Pack(items)) ? 0 : 1;
}
