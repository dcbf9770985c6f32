// Benchmark, not a test: the plug-in's LZSS decoder on 64 MiB of real data.
//   homeworld_bench <folder> <input files...>
// The inputs (the project's own binaries, say) are taken in turn up to 64 MiB,
// cut into 1 MiB entries, compressed and written to <folder>/bench.big; every
// entry is then extracted into memory through the plug-in, best of three runs.
#include <stdio.h>

#include <algorithm>
#include <string>

#include "tests/formlibs/homeworld/HomeworldWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const size_t TotalSize = 64u << 20;
const size_t EntrySize = 1u << 20;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: homeworld_bench <folder> <input files...>\n");
        return 2;
    }
    std::vector<uint8_t> data = RepeatedInputs(argc - 2, argv + 2, TotalSize);
    if (data.size() < TotalSize) {
        fprintf(stderr, "inputs could not be read\n");
        return 1;
    }
    std::vector<HomeworldItem> items;
    size_t stored = 0;
    for (size_t at = 0; at < data.size(); at += EntrySize) {
        std::vector<uint8_t> piece(data.begin() + at, data.begin() + at + EntrySize);
        items.push_back(HomeworldPacked("bench/" + std::to_string(at / EntrySize) + ".bin", piece));
        stored += items.back().Stored.size();
    }
    std::string archive = std::string(argv[1]) + "/bench.big";
    if (!WriteBytes(archive, WriteHomeworld(items))) return 1;

    FormLibSession lib("TEZF_BIG_Homeworld");
    std::vector<FileEntry> entries;
    if (!lib.Ready || !lib.Open(archive, &entries)) return 1;
    uint32_t count = static_cast<uint32_t>(entries.size());
    std::vector<uint8_t> out(EntrySize);
    double best = 1e9, bestCpu = 1e9;
    for (int run = 0; run < 3; ++run) {
        Stopwatch watch;
        for (uint32_t i = 0; i < count; ++i) {
            if (!lib.Ops.ExtractEntry(&entries[i], nullptr, out.data())) return 1;
        }
        best = std::min(best, watch.Seconds());
        bestCpu = std::min(bestCpu, watch.ProcessorSeconds());
    }
    lib.Ops.CloseArchiveFile();
    uint32_t last = count - 1;
    bool same = std::equal(out.begin(), out.end(), data.begin() + last * EntrySize);
    printf(
        "%u entries, %.1f MiB packed to %.1f MiB, best of 3: %.3f s wall, %.0f MB/s of output; "
        "%.3f s processor, %.0f MB/s%s\n",
        count, data.size() / 1048576.0, stored / 1048576.0, best, data.size() / best / 1e6, bestCpu,
        data.size() / bestCpu / 1e6, same ? "" : " (OUTPUT DIFFERS)");
    return same ? 0 : 1;
}
