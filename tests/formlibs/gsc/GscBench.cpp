// Benchmark, not a test: extracts every entry of a large generated GSC archive to
// files through the plug-in, as the host does, and reports the time.
//   gsc_bench <folder> [buffer size]
// The archive (512 MiB, 4096 entries, every other one scrambled) is made in
// <folder> on the first run.
#include <string>

#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TestFiles.h"

namespace {

const uint32_t EntryCount = 4096;
const uint32_t EntrySize = 128 * 1024;

bool MakeArchive(const std::string& path) {
    std::vector<GscItem> items(EntryCount);
    for (uint32_t i = 0; i < EntryCount; ++i) {
        items[i].Path = "bench/" + std::to_string(i % 64) + "/entry" + std::to_string(i) + ".bin";
        items[i].Scrambled = (i % 2) == 1;
    }
    // The writer is given empty items for the directory; the data follows in pieces.
    std::vector<uint8_t> head = WriteGsc(items);
    for (uint32_t i = 0; i < EntryCount; ++i) {
        uint32_t position = i * EntrySize;
        Put32(&head, GscRecordField(i, 68), ~position);
        Put32(&head, GscRecordField(i, 72), EntrySize);
    }
    return WriteRepeated(path, head, Pattern(EntrySize, 11), EntryCount);
}

}  // namespace

int main(int argc, char** argv) {
    return ExtractBenchMain(argc, argv, "gsc_bench", "TEZF_GSC_Cossacks", "bench.gsc", MakeArchive);
}
