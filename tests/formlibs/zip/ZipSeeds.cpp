// Writes the seed corpus of the ZIP fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/zip/ZipWriter.h"
#include "tests/support/TestFiles.h"

namespace {

// Folders, an empty file, extra fields, comments, deflated entries (zlib's own,
// of stored blocks, raw data under the deflate method), an encrypted entry, bzip2.
std::vector<ZipItem> Mixed() {
    // Builds a fresh list each call, so every WriteZip(Mixed()) below holds the same entries.
    std::vector<ZipItem> items;
    items.push_back(StoredItem("maps/", {}));
    items.push_back(StoredItem("maps/base/level1.bsp", Pattern(300, 1)));
    items.push_back(StoredItem("empty.txt", {}));
    items.push_back(DeflatedItem("text/packed.txt", Pattern(100, 2)));
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i % 37) + " of the text\n";
    std::vector<uint8_t> plain(text.begin(), text.end());
    // The same text at levels 9 and 1 gives two different streams of one content.
    items.push_back(ZlibItem("text/zlib9.txt", plain, 9));
    items.push_back(ZlibItem("text/zlib1.txt", plain, 1));
    ZipItem raw = StoredItem("text/raw.txt", Pattern(60, 6));
    // Raw bytes relabelled as deflate, both sizes 60 and the CRC-32 of the raw bytes.
    raw.Method = 8;
    raw.UnpackedSize = 60;
    raw.Crc = ZipCrc32(raw.Data.data(), raw.Data.size());
    items.push_back(raw);
    ZipItem encrypted = ZlibItem("secret.txt", plain, 6);
    // Flag bit 0 marks the entry encrypted though its data is an ordinary deflate stream.
    encrypted.Flags = 1;
    items.push_back(encrypted);
    ZipItem bzip2 = StoredItem("bzip2.bin", Pattern(30, 7));
    bzip2.Method = 12;
    // Method 12 over 30 stored bytes that claim 300 unpacked.
    bzip2.UnpackedSize = 300;
    items.push_back(bzip2);
    ZipItem extra = StoredItem("sound/boom.wav", Pattern(40, 3));
    extra.LocalExtra = Pattern(28, 4);
    extra.CentralExtra = Pattern(24, 5);
    extra.Comment = "comment";
    items.push_back(extra);
    ZipItem utf8 = StoredItem(u8"тексты/привет.txt", Bytes("hi"));
    // Flag 0x0800 marks the name as UTF-8.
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
    // A separate copy, so patching its end-record signature to RE leaves mixed untouched.
    ZipArchive re = WriteZip(Mixed());
    re.Bytes[re.EndRecord] = 'R';
    re.Bytes[re.EndRecord + 1] = 'E';
    // Keeps only the first 200 bytes of mixed, which end within its first entries, so the
    // directory and end record are gone.
    std::vector<uint8_t> truncated(mixed.Bytes.begin(), mixed.Bytes.begin() + 200);
    // Also an archive with no entries, one with an archive comment and one with ZIP64 records; any
    // failed write makes the exit code 1.
    bool ok = WriteBytes(folder + "empty.zip", WriteZip({}).Bytes) &&
              WriteBytes(folder + "mixed.zip", mixed.Bytes) &&
              WriteBytes(folder + "comment.zip", WriteZip(Mixed(), "archive comment").Bytes) &&
              WriteBytes(folder + "zip64.zip", WriteZip(Mixed(), "", true).Bytes) &&
              WriteBytes(folder + "re.zip", re.Bytes) &&
              WriteBytes(folder + "truncated.zip", truncated);
    return ok ? 0 : 1;
}
