// Benchmark, not a test: decodes a 64 MiB LZSS entry through the plug-in and reports
// the output rate.
//   giants_bench <folder> <file>...
// The entry is the files given, concatenated over and over up to 64 MiB (the project's
// own binaries are realistic data); the archive is made in <folder> on the first run.
#include <stdio.h>

#include <algorithm>
#include <string>

#include "platform/File.h"
#include "tests/formlibs/giants/GzpWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

const size_t StreamSize = 64u << 20;
const int Runs = 5;

bool MakeArchive(const std::string& path, int fileCount, char** files) {
    if (FileExists(path)) return true;
    std::vector<uint8_t> data = RepeatedInputs(fileCount, files, StreamSize);
    if (data.size() < StreamSize) return false;
    Stopwatch watch;
    GzpItem item = GzpPacked("bench.bin", data);
    double seconds = watch.Seconds();
    printf("encoded %zu bytes into %zu (%.1f%%) in %.1f s\n", data.size(), item.Stored.size(),
           100.0 * item.Stored.size() / data.size(), seconds);
    return WriteBytes(path, WriteGzp({item}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: giants_bench <folder> <file>...\n");
        return 2;
    }
    std::string folder = FolderArgument(argv[1]);
    std::string archive = folder + "bench.gzp";
    if (!MakeArchive(archive, argc - 2, argv + 2)) {
        fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }

    FormLibSession lib("TEZF_GZP_Giants");
    std::vector<FileEntry> entries;
    if (!lib.Ready || !lib.Open(archive, &entries) || entries.size() != 1) return 1;
    const FileEntry& entry = entries[0];
    std::vector<uint8_t> memory(entry.UnpackedSize);
    double best = 1e9, total = 0, cpu = 0;
    for (int run = 0; run < Runs; ++run) {
        Stopwatch watch;
        if (!lib.Ops.ExtractEntry(&entry, nullptr, memory.data())) return 1;
        cpu += watch.ProcessorSeconds();
        double seconds = watch.Seconds();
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
    Stopwatch watch;
    platform::FileHandle file = platform::CreateForWrite(out.c_str());
    bool ok = file != platform::NoFile && lib.Ops.ExtractEntry(&entry, file, nullptr);
    platform::CloseFile(file);
    double seconds = watch.Seconds();
    if (!ok || ReadBytes(out) != memory) return 1;
    printf("file mode: %.3f s (%.0f MB/s), output checked\n", seconds, mb / seconds);
    lib.Ops.CloseArchiveFile();
    return 0;
}
