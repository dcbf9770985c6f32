// Benchmark, not a test: decodes a 64 MiB LZSS entry through the plug-in and reports
// the output rate.
//   giants_bench <folder> <file>...
// The entry is the files given, concatenated over and over up to 64 MiB (the project's
// own binaries are realistic data); the archive is made in <folder> on the first run.
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/File.h"
#include "tests/formlibs/giants/GzpWriter.h"
#include "tests/support/FormLibClient.h"
#include "tests/support/TestFiles.h"

namespace {

const size_t StreamSize = 64u << 20;
const int Runs = 5;

bool MakeArchive(const std::string& path, int fileCount, char** files) {
    if (FileExists(path)) return true;
    std::vector<uint8_t> data;
    while (data.size() < StreamSize) {
        size_t before = data.size();
        for (int i = 0; i < fileCount && data.size() < StreamSize; ++i) {
            std::vector<uint8_t> bytes = ReadBytes(files[i]);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        if (data.size() == before) return false;
    }
    data.resize(StreamSize);
    auto start = std::chrono::steady_clock::now();
    GzpItem item = GzpPacked("bench.bin", data);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("encoded %zu bytes into %zu (%.1f%%) in %.1f s\n", data.size(), item.Stored.size(),
           100.0 * item.Stored.size() / data.size(), seconds);
    return WriteBytes(path, WriteGzp({item}));
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: giants_bench <folder> <file>...\n");
        return 2;
    }
    std::string folder = std::string(argv[1]);
    if (folder.back() != '/' && folder.back() != '\\') folder += Separator;
    std::string archive = folder + "bench.gzp";
    if (!MakeArchive(archive, argc - 2, argv + 2)) {
        fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }

    FormLibClient lib;
    FormInfo info;
    if (!lib.Bind(PluginPath("TEZF_GZP_Giants"))) return 1;
    lib.Ops.GetInfo(&info);
    uint32_t count = 0;
    FileEntry entry;
    if (!lib.Ops.OpenArchiveFile(archive.c_str()) || !lib.Ops.ReadHeader(&count) || count != 1 ||
        !lib.Ops.ReadDirectory(&count, &entry)) {
        return 1;
    }
    std::vector<uint8_t> memory(entry.UnpackedSize);
    // Wall time, and processor time, which other load on the machine does not inflate.
    double best = 1e9, total = 0, cpu = 0;
    for (int run = 0; run < Runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        clock_t cpuStart = clock();
        if (!lib.Ops.ExtractEntry(&entry, nullptr, memory.data())) return 1;
        cpu += static_cast<double>(clock() - cpuStart) / CLOCKS_PER_SEC;
        double seconds = Seconds(start);
        best = std::min(best, seconds);
        total += seconds;
    }
    double mb = entry.UnpackedSize / 1e6;
    printf(
        "memory mode: %.1f MB from %.1f MB, best %.3f s (%.0f MB/s), mean %.3f s (%.0f MB/s), "
        "processor time %.3f s per run (%.0f MB/s)\n",
        mb, entry.StoredSize / 1e6, best, mb / best, total / Runs, mb * Runs / total, cpu / Runs,
        mb * Runs / cpu);

    std::string out = folder + "bench.out";
    auto start = std::chrono::steady_clock::now();
    platform::FileHandle file = platform::CreateForWrite(out.c_str());
    bool ok = file != platform::NoFile && lib.Ops.ExtractEntry(&entry, file, nullptr);
    platform::CloseFile(file);
    double seconds = Seconds(start);
    if (!ok || ReadBytes(out) != memory) return 1;
    printf("file mode: %.3f s (%.0f MB/s), output checked\n", seconds, mb / seconds);
    lib.Ops.CloseArchiveFile();
    return 0;
}
