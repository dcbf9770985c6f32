// Benchmark, not a test: the command-line tool against the common tools on the
// same files, start-up included, best of five runs each.
//   cli_bench <folder>      (scripts/bench cli puts the folder in /dev/shm)
// The inputs are made in <folder> on the first run: a stored ZIP of 100,000
// entries, a stored ZIP of 20,000 files of 10 KiB, a GSC pack of 512 MiB, a ZIP of
// 1 GiB and 1 GiB of bytes no format reads.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/System.h"
#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/formlibs/zip/ZipWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/TestFiles.h"

namespace {

// Path of the tool under test, set in main to the program's own folder plus "tez".
std::string Tez;

// A stored ZIP of count entries of size(i) bytes, written as it goes.
bool MakeZip(const std::string& path, uint32_t count, uint32_t (*size)(uint32_t)) {
    // An existing file is reused as it stands, so the inputs are written only on the first run.
    if (FileExists(path)) return true;
    platform::FileHandle file = platform::CreateForWrite(path.c_str());
    if (file == platform::NoFile) return false;
    std::vector<uint8_t> directory;
    // Offset of the next local header; it stays within 32 bits here, since 20,000 files of 10 KiB
    // come to about 200 MiB.
    uint32_t position = 0;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        // Entries are grouped 500 to a folder: entry 1234 becomes data/2/file1234.bin.
        std::string name = "data/" + std::to_string(i / 500) + "/file" + std::to_string(i) + ".bin";
        ZipItem item = StoredItem(name, Pattern(size(i), i));
        std::vector<uint8_t> local = ZipLocalHeader(item);
        // The central record is built with the local header's offset before position is advanced
        // past it.
        std::vector<uint8_t> central = ZipCentralRecord(item, position);
        directory.insert(directory.end(), central.begin(), central.end());
        local.insert(local.end(), item.Data.begin(), item.Data.end());
        ok = platform::WriteAll(file, local.data(), static_cast<uint32_t>(local.size()));
        position += static_cast<uint32_t>(local.size());
    }
    // The end records take the entry count, the central directory's offset (which is where the
    // last entry ends) and its size.
    std::vector<uint8_t> end =
        ZipEndRecords(count, position, static_cast<uint32_t>(directory.size()), "");
    directory.insert(directory.end(), end.begin(), end.end());
    ok = ok && platform::WriteAll(file, directory.data(), static_cast<uint32_t>(directory.size()));
    // The file is closed even after a failed write; the result is false if either the writes or
    // the close failed.
    return platform::CloseFile(file) && ok;
}

// Sizes cycle through 1 to 64 bytes: entry 0 has 1 byte and entry 64 has 1 again.
uint32_t Tiny(uint32_t i) {
    return 1 + i % 64;
}
uint32_t TenKiB(uint32_t) {
    return 10 * 1024;
}

// 1 GiB: eight stored entries of 128 MiB whose data is left as a hole.
bool MakeLargeZip(const std::string& path) {
    if (FileExists(path)) return true;
    const uint32_t size = 128u << 20;
    std::vector<uint8_t> directory;
    uint32_t position = 0;
    std::string locals;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> headers;
    for (uint32_t i = 0; i < 8; ++i) {
        // The item is made with no data, so its headers describe zero bytes until the size fields
        // are patched below.
        ZipItem item = StoredItem("big" + std::to_string(i) + ".bin", {});
        std::vector<uint8_t> local = ZipLocalHeader(item);
        std::vector<uint8_t> central = ZipCentralRecord(item, position);
        // Sizes at 18 and 22 of the local header, 20 and 24 of the central record.
        for (int k = 0; k < 4; ++k) {
            // The size goes in little-endian, byte k of 4, into both the compressed and
            // uncompressed fields, which are equal for stored data.
            uint8_t byte = static_cast<uint8_t>(size >> (8 * k));
            local[18 + k] = local[22 + k] = byte;
            central[20 + k] = central[24 + k] = byte;
        }
        // Each local header is kept with its offset, because only the headers are written and the
        // file is filled by seeking.
        headers.push_back({position, local});
        directory.insert(directory.end(), central.begin(), central.end());
        // The next offset skips the header and the 128 MiB of data that is never written; eight
        // entries still end below 4 GiB, so 32 bits hold it.
        position += static_cast<uint32_t>(local.size()) + size;
    }
    std::vector<uint8_t> end =
        ZipEndRecords(8, position, static_cast<uint32_t>(directory.size()), "");
    directory.insert(directory.end(), end.begin(), end.end());
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (const auto& header : headers) {
        // Seeking past the end and writing leaves the skipped range unwritten, and it reads back
        // as zero bytes.
        ok = ok && fseek(file, header.first, SEEK_SET) == 0 &&
             fwrite(header.second.data(), 1, header.second.size(), file) == header.second.size();
    }
    ok = ok && fseek(file, position, SEEK_SET) == 0 &&
         fwrite(directory.data(), 1, directory.size(), file) == directory.size();
    return fclose(file) == 0 && ok;
}

bool MakeNoise(const std::string& path) {
    if (FileExists(path)) return true;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    // One MiB of pattern at the start and a single byte at the last offset make the file exactly 1
    // GiB, with zeros in between.
    std::vector<uint8_t> head = Pattern(1 << 20, 7);
    bool ok = fwrite(head.data(), 1, head.size(), file) == head.size();
    ok = ok && fseek(file, (1 << 30) - 1, SEEK_SET) == 0 && fputc(0x5A, file) != EOF;
    return fclose(file) == 0 && ok;
}

bool MakeGsc(const std::string& path) {
    if (FileExists(path)) return true;
    // 4096 entries of 128 KiB make the 512 MiB pack, 256 entries to a folder, with backslash
    // separators.
    std::vector<GscItem> items(4096);
    for (uint32_t i = 0; i < items.size(); ++i) {
        items[i].Path = "data\\" + std::to_string(i / 256) + "\\item" + std::to_string(i) + ".bin";
        items[i].Data = Pattern(128 * 1024, i);
    }
    return WriteBytes(path, WriteGsc(items));
}

// Total user and system time of all children that have been waited for; system waits for its
// command, so the difference taken around one run gives that run's time.
double ChildProcessorSeconds() {
    struct rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    // Seconds and microseconds are added separately, then the microseconds are scaled, so a carry
    // across both fields is still counted.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double Wall;
    double Processor;  // user and system time of the command, which other loads do not stretch
};

// Best wall and processor times of runs of command; before each run, prepare
// (when given).
Timing Best(const std::string& command, const std::string& prepare = "", int runs = 5) {
    // Starting at 1e9 lets the first run set both bests; {-1, -1} is returned when a run cannot be
    // made.
    Timing best = {1e9, 1e9};
    for (int r = 0; r < runs; ++r) {
        if (!prepare.empty() && system(prepare.c_str()) != 0) return {-1, -1};
        double processor = ChildProcessorSeconds();
        Stopwatch watch;
        int status = system(command.c_str());
        double took = watch.Seconds();
        processor = ChildProcessorSeconds() - processor;
        // tez ends with 2 on a file no format reads; that run still counts.
        if (status != 0 && command.find("noise") == std::string::npos) {
            fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
            return {-1, -1};
        }
        // Wall and processor bests are kept apart, so they can come from different runs.
        if (took < best.Wall) best.Wall = took;
        if (processor < best.Processor) best.Processor = processor;
    }
    return best;
}

void Line(const char* what, Timing timing) {
    printf("  %-50s %8.1f ms wall %8.1f ms processor\n", what, timing.Wall * 1000,
           timing.Processor * 1000);
}

// Each ratio is a over b, so a value below 1 means the first command was faster.
void Ratio(const char* what, Timing a, Timing b, const char* target) {
    printf("  ratio %s: %.2f wall, %.2f processor (target %s)\n", what, a.Wall / b.Wall,
           a.Processor / b.Processor, target);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: cli_bench <folder>\n");
        return 2;
    }
    std::string folder = FolderArgument(argv[1]);
    Tez = ProgramFolder() + "tez";
    std::string list = folder + "list100k.zip", many = folder + "files20k.zip";
    std::string gsc = folder + "bench512.gsc", large = folder + "large1g.zip";
    std::string noise = folder + "noise1g.bin";
    platform::CreateFolder(folder.c_str());
    if (!MakeZip(list, 100000, Tiny) || !MakeZip(many, 20000, TenKiB) || !MakeGsc(gsc) ||
        !MakeLargeZip(large) || !MakeNoise(noise)) {
        fprintf(stderr, "cannot write the inputs in %s\n", folder.c_str());
        return 1;
    }
    // Output is discarded, so printing to a terminal is not part of the timed run.
    std::string quiet = " >/dev/null 2>&1";
    std::string out = folder + "out";
    // Used as the preparation of each extraction run so every run starts with no output folder,
    // and once more at the end.
    std::string clean = "rm -rf '" + out + "' '" + folder + "copy.gsc'";

    printf("list, stored ZIP of 100,000 entries:\n");
    Timing tezList = Best(Tez + " list '" + list + "'" + quiet);
    Timing unzipList = Best("unzip -l '" + list + "'" + quiet);
    Line("tez list", tezList);
    Line("unzip -l", unzipList);
    Ratio("tez/unzip", tezList, unzipList, "<= 0.5");

    printf("extract, stored ZIP of 20,000 files of 10 KiB (200 MiB):\n");
    Timing tezExtract = Best(Tez + " extract '" + many + "' -o '" + out + "'" + quiet, clean);
    Timing unzipExtract = Best("unzip -q '" + many + "' -d '" + out + "'" + quiet, clean);
    // bsdtar needs the folder to exist, so the mkdir is part of its timed command.
    Timing tarExtract =
        Best("mkdir -p '" + out + "' && bsdtar -xf '" + many + "' -C '" + out + "'" + quiet, clean);
    Line("tez extract", tezExtract);
    Line("unzip -q", unzipExtract);
    Line("bsdtar -xf", tarExtract);

    printf("extract, GSC pack of 512 MiB (4096 entries):\n");
    Timing tezGsc = Best(Tez + " extract '" + gsc + "' -o '" + out + "'" + quiet, clean);
    // Copying the pack gives the cost of just reading and writing its bytes, the floor the GSC
    // extraction is measured against.
    Timing copy = Best("cp '" + gsc + "' '" + folder + "copy.gsc'", clean);
    Line("tez extract", tezGsc);
    Line("cp of the pack", copy);
    Ratio("tez/cp", tezGsc, copy, "<= 1.3");

    printf("detection, 1 GiB files:\n");
    // Eleven runs each, since the differences measured here are small.
    Timing named = Best(Tez + " list --format zip '" + large + "'" + quiet, "", 11);
    Timing found = Best(Tez + " list '" + large + "'" + quiet, "", 11);
    Timing load = Best(Tez + " formats" + quiet, "", 11);
    Timing unknown = Best(Tez + " list '" + noise + "'" + quiet, "", 11);
    Line("tez list --format zip, ZIP of 1 GiB", named);
    Line("tez list, ZIP of 1 GiB found (13 FormLibs asked)", found);
    Line("tez formats (plug-ins loaded, nothing opened)", load);
    Line("tez list, 1 GiB no format reads (all 15 asked)", unknown);
    // The cost of detection is taken as the gap between two runs: a found ZIP against one whose
    // format was named, and a file no format reads against loading the plug-ins alone.
    printf("  added by detection: %.1f ms (ZIP), %.1f ms (all fifteen; target < 20)\n",
           (found.Wall - named.Wall) * 1000, (unknown.Wall - load.Wall) * 1000);
    // The result of the final clean-up is not checked.
    system(clean.c_str());
    return 0;
}
