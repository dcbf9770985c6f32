// Writes the demo Zanzarah archive into the folder given (see samples/).
#include <stdio.h>

#include <string>

#include "tests/formlibs/zanzarah/ZanzarahWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zanzarah_samples <folder>\n");
        return 2;
    }
    // Names keep the "..\\" prefix and backslashes that the plug-in strips when listing, and one
    // of them is Cyrillic.
    std::vector<ZanzarahItem> items = {
        {"..\\Data\\readme.txt", Bytes("Demo pack for Tezarium.\r\n")},
        {"..\\Data\\Sounds\\beep.wav", DemoBeep()},
        {"..\\Data\\Textures\\gradient.bmp", DemoPicture()},
        {"..\\Data\\Texts\\русский.txt", Bytes("Привет из архива.\r\n")},
        {"..\\Data\\Models\\tree.msh", Pattern(5000, 9)},
    };
    // Exits 0 when zanzarah-demo.pak is written and 1 when writing fails.
    return WriteBytes(std::string(argv[1]) + "/zanzarah-demo.pak", WriteZanzarah(items)) ? 0 : 1;
}
