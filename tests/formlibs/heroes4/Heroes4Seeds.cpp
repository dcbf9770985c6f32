// Writes the seed corpus of the Heroes IV fuzz target into the folder given.
#include <stdio.h>

#include <string>

#include "tests/formlibs/heroes4/Heroes4Writer.h"
#include "tests/support/TestFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: heroes4_seeds <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    std::vector<uint8_t> text;
    // Forty copies of a 28-byte line make 1120 bytes of long repeats for deflate.
    for (int i = 0; i < 40; ++i) {
        const char* line = "The griffin tower is ready. ";
        text.insert(text.end(), line, line + 28);
    }
    std::vector<H4rItem> items(5);
    items[0].Name = "data.icons.town.bmp";
    items[0].Data = Pattern(200, 1);
    items[1].Name = "text.readme.txt";
    items[1].Data = text;
    items[1].Kind = H4rKind::Compressed;
    items[2].Name = "skipped";
    // A record that the listing steps over, carrying an ignored string.
    items[2].Kind = H4rKind::Skipped;
    items[2].Ignored = "tail";
    items[3].Name = "text.fields.txt";
    items[3].Data = text;
    items[3].Kind = H4rKind::Compressed;
    // Every optional gzip header field at once, so the reader has to skip each of them.
    items[3].GzipFlags = GzipExtra | GzipName | GzipComment | GzipHeaderCrc;
    // A 270-byte name and a 270-byte ignored string, both longer than the 259 name bytes the
    // listing keeps.
    items[4].Name = std::string(270, 'n');
    items[4].Data = Bytes("x");
    items[4].Ignored = std::string(270, 'i');
    // One archive with no records and one with all five records above.
    bool ok = WriteBytes(folder + "empty.h4r", WriteH4r({}).Bytes) &&
              WriteBytes(folder + "mixed.h4r", WriteH4r(items).Bytes);
    return ok ? 0 : 1;
}
