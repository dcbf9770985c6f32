// Writes the seed corpus of the Giants fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/giants/GzpWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: giants_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<uint8_t> text = Bytes("Kabuto eats smarties. Smarties flee Kabuto. Kabuto eats.");
    std::vector<uint8_t> repeated;
    for (int i = 0; i < 40; ++i) repeated.insert(repeated.end(), text.begin(), text.end());
    std::vector<GzpItem> items = {
        GzpPacked("text/story.txt", repeated),        GzpStored("sound/boom.wav", Pattern(200, 1)),
        GzpPacked("data/noise.bin", Pattern(300, 2)), {"empty.txt", 1, {}, 0},
        {"spaces.bin", 1, {0x00, 0x00}, 40},
    };
    std::vector<uint8_t> mixed = WriteGzp(items);
    std::vector<uint8_t> truncated(mixed.begin(), mixed.begin() + mixed.size() / 2);
    bool ok = WriteBytes(folder + "mixed.gzp", mixed) &&
              WriteBytes(folder + "one.gzp", WriteGzp({GzpPacked("a.txt", text)})) &&
              WriteBytes(folder + "truncated.gzp", truncated);
    return ok ? 0 : 1;
}
