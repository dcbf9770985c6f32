// Writes the seed corpus of the ZIP fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/zip/ZipWriter.h"
#include "tests/support/TestFiles.h"

namespace {

// Folders, an empty file, extra fields, comments, a deflated entry.
std::vector<ZipItem> Mixed() {
    std::vector<ZipItem> items;
    items.push_back(StoredItem("maps/", {}));
    items.push_back(StoredItem("maps/base/level1.bsp", Pattern(300, 1)));
    items.push_back(StoredItem("empty.txt", {}));
    items.push_back(DeflatedItem("text/packed.txt", Pattern(100, 2)));
    ZipItem extra = StoredItem("sound/boom.wav", Pattern(40, 3));
    extra.LocalExtra = Pattern(28, 4);
    extra.CentralExtra = Pattern(24, 5);
    extra.Comment = "comment";
    items.push_back(extra);
    ZipItem utf8 = StoredItem(u8"тексты/привет.txt", Bytes("hi"));
    utf8.Flags = 0x0800;
    items.push_back(utf8);
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zip_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    ZipArchive mixed = WriteZip(Mixed());
    ZipArchive re = WriteZip(Mixed());
    re.Bytes[re.EndRecord] = 'R';
    re.Bytes[re.EndRecord + 1] = 'E';
    std::vector<uint8_t> truncated(mixed.Bytes.begin(), mixed.Bytes.begin() + 200);
    bool ok = WriteBytes(folder + "empty.zip", WriteZip({}).Bytes) &&
              WriteBytes(folder + "mixed.zip", mixed.Bytes) &&
              WriteBytes(folder + "comment.zip", WriteZip(Mixed(), "archive comment").Bytes) &&
              WriteBytes(folder + "zip64.zip", WriteZip(Mixed(), "", true).Bytes) &&
              WriteBytes(folder + "re.zip", re.Bytes) &&
              WriteBytes(folder + "truncated.zip", truncated);
    return ok ? 0 : 1;
}
