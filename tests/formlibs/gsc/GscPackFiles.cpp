// Packs files into a GSC archive under the names given, unscrambled:
//   gsc_pack_files <archive> <name in archive>=<file> ...
// scripts/setup makes the demo archive of sounds and music with it.
#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: gsc_pack_files <archive> <name>=<file> ...\n");
        return 2;
    }
    std::vector<GscItem> items;
    for (int i = 2; i < argc; ++i) {
        const char* equals = strchr(argv[i], '=');
        GscItem item;
        if (!equals || equals == argv[i] || !ReadBytes(equals + 1, &item.Data)) {
            fprintf(stderr, "gsc_pack_files: cannot pack %s\n", argv[i]);
            return 1;
        }
        item.Path.assign(argv[i], static_cast<size_t>(equals - argv[i]));
        items.push_back(item);
    }
    return WriteBytes(argv[1], WriteGsc(items)) ? 0 : 1;
}
