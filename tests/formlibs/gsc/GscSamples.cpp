// Writes the demo GSC archive into the folder given (see samples/).
#include <stdio.h>

#include <string>

#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gsc_samples <folder>\n");
        return 2;
    }
    // Five fixed items, two of them scrambled with the default key's high byte. WriteGsc keeps the
    // given order, so the viewer entries appended below follow these five in both the directory
    // and the data.
    std::vector<GscItem> items(5);
    items[0] = {"readme.txt", Bytes("Demo pack for Tezarium.\r\n"), false};
    items[1] = {"sound/beep.wav", DemoBeep(), false};
    items[2] = {"pictures/gradient.bmp", DemoPicture(), true};
    // The Cyrillic name tests a path outside ASCII in the 64-byte path field.
    items[3] = {"texts/русский.txt", Bytes("Привет из архива.\r\n"), true};
    items[4] = {"data/units/peasant.dat", Pattern(5000, 9), false};
    for (DemoEntry& entry : DemoViewerEntries()) items.push_back({entry.Name, entry.Bytes, false});
    return WriteBytes(std::string(argv[1]) + "/cossacks-demo.gsc", WriteGsc(items)) ? 0 : 1;
}
