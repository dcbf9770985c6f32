// Benchmark, not a test: extracts every entry of a large generated BIG archive to
// files through the plug-in, as the host does, and reports the time.
//   generals_bench <folder> [buffer size]
// The archive (512 MiB, 4096 entries) is made in <folder> on the first run; compare
// with "cp" of the same file.
#include <string>

#include "tests/formlibs/generals/BigWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TestFiles.h"

namespace {

const uint32_t EntryCount = 4096;
const uint32_t EntrySize = 128 * 1024;

bool MakeArchive(const std::string& path) {
    std::vector<BigItem> items(EntryCount);
    for (uint32_t i = 0; i < EntryCount; ++i) {
        items[i].Path =
            "data\\bench\\" + std::to_string(i % 64) + "\\entry" + std::to_string(i) + ".bin";
    }
    // The directory is written for empty items; the data follows in pieces.
    std::vector<uint8_t> head = WriteBig(items);
    uint32_t dataStart = static_cast<uint32_t>(head.size());
    for (uint32_t i = 0; i < EntryCount; ++i) {
        Put32Be(&head, BigRecordAt(head, i), dataStart + i * EntrySize);
        Put32Be(&head, BigRecordAt(head, i) + 4, EntrySize);
    }
    return WriteRepeated(path, head, Pattern(EntrySize, 11), EntryCount);
}

}  // namespace

int main(int argc, char** argv) {
    return ExtractBenchMain(argc, argv, "generals_bench", "TEZF_BIG_CCGenerals", "bench.big",
                            MakeArchive);
}
