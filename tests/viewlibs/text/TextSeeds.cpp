// Writes the seed corpus of the text fuzz target into the folder given.
#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

// Returns 2 on wrong use, 1 if any seed could not be written, 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: text_seeds <folder>\n");
        return 2;
    }
    // Seed names are appended to this folder with a slash.
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;
    int n = 0;
    for (const DemoEntry& entry : DemoViewerEntries()) {
        // Each demo text under texts/ becomes text0, text1 and so on; WriteBytes is called before
        // && ok, so a failed write does not skip the rest.
        if (strncmp(entry.Name, "texts/", 6) == 0)
            ok = WriteBytes(folder + "text" + std::to_string(n++), entry.Bytes) && ok;
    }
    // Seeds for both UTF-16 byte orders, each with its mark, and one binary seed.
    ok = WriteBytes(folder + "utf16le", {0xFF, 0xFE, 'O', 0, 'K', 0, '\r', 0, '\n', 0}) && ok;
    ok = WriteBytes(folder + "utf16be", {0xFE, 0xFF, 0, 'O', 0, 'K', 0, '\n'}) && ok;
    ok = WriteBytes(folder + "binary", Pattern(100, 4)) && ok;
    return ok ? 0 : 1;
}
