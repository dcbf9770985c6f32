// Writes the demo ZIP-structured archive into the folder given (see samples/).
#include <stdio.h>

#include <string>

#include "tests/formlibs/zip/ZipWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zip_samples <folder>\n");
        return 2;
    }
    std::vector<ZipItem> items;
    items.push_back(StoredItem("readme.txt", Bytes("Demo archive for Tezarium.\r\n")));
    // A name ending in a slash and no data, the form of a folder entry.
    items.push_back(StoredItem("sound/", {}));
    items.push_back(StoredItem("sound/beep.wav", DemoBeep()));
    items.push_back(StoredItem("pictures/gradient.bmp", DemoPicture()));
    // A plain literal with no UTF-8 flag, so the name is stored as the bytes the compiler gives
    // it.
    items.push_back(StoredItem("texts/русский.txt", Bytes("Привет из архива.\r\n")));
    for (DemoEntry& entry : DemoViewerEntries())
        items.push_back(StoredItem(entry.Name, entry.Bytes));
    // Deflated by zlib, as most entries of real archives.
    std::string text;
    // Forty nearly identical lines, which deflate shrinks.
    for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + " of a deflated text.\r\n";
    items.push_back(ZlibItem("texts/packed.txt", std::vector<uint8_t>(text.begin(), text.end())));
    // Exit code 0 only when fallouti-demo.dat is written in the folder.
    return WriteBytes(std::string(argv[1]) + "/fallouti-demo.dat", WriteZip(items).Bytes) ? 0 : 1;
}
