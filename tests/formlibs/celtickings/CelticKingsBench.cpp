// Benchmark, not a test: the plug-in's chunk decoder on 64 MiB of real data.
//   celtickings_bench <folder> <input files...>
// The inputs (the project's own binaries, say) are taken in turn up to 64 MiB,
// packed as 1 MiB entries into an HMMSYS pack, and that into an LZSS container
// <folder>/bench.pak. Opening it unpacks the whole pack into <folder>/bench.pak.temp:
// the time of ReadHeader, best of three, gives the rate of output.
#include <stdio.h>

#include <algorithm>
#include <string>

#include "tests/formlibs/celtickings/CelticKingsWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const size_t TotalSize = 64u << 20;
const size_t EntrySize = 1u << 20;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: celtickings_bench <folder> <input files...>\n");
        return 2;
    }
    std::vector<uint8_t> data = RepeatedInputs(argc - 2, argv + 2, TotalSize);
    if (data.size() < TotalSize) {
        fprintf(stderr, "inputs could not be read\n");
        return 1;
    }
    std::vector<PakItem> items;
    for (size_t at = 0; at < data.size(); at += EntrySize) {
        items.push_back({"bench/" + std::to_string(at / EntrySize) + ".bin",
                         std::vector<uint8_t>(data.begin() + at, data.begin() + at + EntrySize)});
    }
    std::vector<uint8_t> pack = WriteHmmsys(items);
    std::vector<uint8_t> container = WriteLzssContainer(pack);
    std::string archive = std::string(argv[1]) + "/bench.pak";
    if (!WriteBytes(archive, container)) return 1;

    FormLibSession lib("TEZF_PAK_CelticKings");
    if (!lib.Ready) return 1;
    double best = 1e9, bestCpu = 1e9;
    for (int run = 0; run < 3; ++run) {
        uint32_t count = 0;
        Stopwatch watch;
        if (!lib.Ops.OpenArchiveFile(archive.c_str()) || !lib.Ops.ReadHeader(&count)) return 1;
        best = std::min(best, watch.Seconds());
        bestCpu = std::min(bestCpu, watch.ProcessorSeconds());
        std::vector<uint8_t> temp = ReadBytes(archive + ".temp");
        bool same = count == items.size() && temp.size() >= pack.size() &&
                    std::equal(pack.begin(), pack.end(), temp.begin());
        lib.Ops.CloseArchiveFile();
        if (!same) {
            fprintf(stderr, "the unpacked copy differs\n");
            return 1;
        }
    }
    size_t unpacked = (pack.size() + PakChunkSize - 1) / PakChunkSize * PakChunkSize;
    printf(
        "%.1f MiB pack in %.1f MiB container, unpacked best of 3: %.3f s wall, %.0f MB/s of "
        "output; %.3f s processor, %.0f MB/s\n",
        unpacked / 1048576.0, container.size() / 1048576.0, best, unpacked / best / 1e6, bestCpu,
        unpacked / bestCpu / 1e6);
    return 0;
}
