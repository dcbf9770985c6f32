// Benchmark, not a test: lists a ZIP of 100,000 stored entries through the
// plug-in, then extracts every entry into a folder tree as the host does and
// compares the time with "cp -r" of the same files; then the same for a ZIP of
// 64 entries of 4 MiB, also against "cp" of the archive itself.
//   zip_bench <folder> [runs]
// The archives (the first with ZIP64 end records) and the trees of the same
// files are made in <folder> on the first run.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "platform/File.h"
#include "platform/System.h"
#include "tests/formlibs/zip/ZipWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

// Entry i of an archive: 1 to 4096 bytes in the small one, 4 MiB in the large.
struct Shape {
    const char* Name;
    uint32_t Count;
    bool Large;
    uint32_t Size(uint32_t i) const { return Large ? 4u << 20 : 1 + (i * 2654435761u >> 7) % 4096; }
};

const Shape Small = {"small", 100000, false};
const Shape Large = {"large", 64, true};

std::string EntryName(uint32_t i) {
    return "bench/" + std::to_string(i / 1000) + "/entry" + std::to_string(i) + ".bin";
}

bool MakeFolders(const std::string& root, uint32_t i) {
    std::string bench = root + "bench";
    return platform::CreateFolder(root.c_str()) && platform::CreateFolder(bench.c_str()) &&
           platform::CreateFolder((bench + "/" + std::to_string(i / 1000)).c_str());
}

// The archive and, beside it, the same files as a tree for cp.
bool MakeInputs(const Shape& shape, const std::string& archive, const std::string& tree) {
    if (FileExists(archive)) return true;
    platform::FileHandle file = platform::CreateForWrite(archive.c_str());
    if (file == platform::NoFile) return false;
    std::vector<uint8_t> directory;
    uint32_t position = 0;
    bool ok = true;
    for (uint32_t i = 0; ok && i < shape.Count; ++i) {
        ZipItem item = StoredItem(EntryName(i), Pattern(shape.Size(i), i));
        std::vector<uint8_t> local = ZipLocalHeader(item);
        std::vector<uint8_t> central = ZipCentralRecord(item, position);
        directory.insert(directory.end(), central.begin(), central.end());
        local.insert(local.end(), item.Data.begin(), item.Data.end());
        ok = platform::WriteAll(file, local.data(), static_cast<uint32_t>(local.size()));
        position += static_cast<uint32_t>(local.size());
        if (i % 1000 == 0) ok = ok && MakeFolders(tree, i);
        ok = ok && WriteBytes(tree + item.Name, item.Data);
    }
    std::vector<uint8_t> end =
        ZipEndRecords(shape.Count, position, static_cast<uint32_t>(directory.size()), "");
    directory.insert(directory.end(), end.begin(), end.end());
    ok = ok && platform::WriteAll(file, directory.data(), static_cast<uint32_t>(directory.size()));
    return platform::CloseFile(file) && ok;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Extracts every entry to out + its name, making the folders on the way.
bool ExtractAll(FormLibClient& lib, const std::vector<FileEntry>& entries, const std::string& out) {
    std::string lastFolder;
    for (const FileEntry& entry : entries) {
        std::string path = out + entry.Name;
        std::string folder = path.substr(0, path.find_last_of('\\'));
        if (folder != lastFolder) {
            for (size_t at = out.size(); (at = path.find('\\', at + 1)) != std::string::npos;) {
                platform::CreateFolder(path.substr(0, at).c_str());
            }
            lastFolder = folder;
        }
        platform::FileHandle file = platform::CreateForWrite(path.c_str());
        if (file == platform::NoFile) return false;
        bool ok = lib.Ops.ExtractEntry(&entry, file, nullptr);
        if (!platform::CloseFile(file) || !ok) return false;
    }
    return true;
}

// Lists and extracts one archive shape, printing the figures.
bool Run(const Shape& shape, const std::string& folder, int runs) {
    std::string archive = folder + shape.Name + ".zip";
    std::string tree = folder + shape.Name + "-tree/";
    if (!MakeInputs(shape, archive, tree)) {
        fprintf(stderr, "cannot write %s\n", archive.c_str());
        return false;
    }
    FormLibSession lib("TEZF_ZIP_Archive");
    if (!lib.Ready) return false;
    std::vector<FileEntry> entries;

    std::vector<double> listing;
    for (int r = 0; r < runs; ++r) {
        Stopwatch watch;
        bool ok = lib.Open(archive, &entries);
        listing.push_back(watch.Seconds());
        lib.Ops.CloseArchiveFile();
        if (!ok || entries.size() != shape.Count) {
            fprintf(stderr, "listing failed: %s\n", lib.Ops.GetMessageText());
            return false;
        }
    }
    uint64_t bytes = 0;
    for (const FileEntry& entry : entries) bytes += entry.UnpackedSize;
    printf("%s: listing %zu entries: median %.4f s, best %.4f s over %d runs\n", shape.Name,
           entries.size(), Median(listing), *std::min_element(listing.begin(), listing.end()),
           runs);

    std::vector<double> extraction, copying, single;
    std::string out = folder + "out/";
    std::string copy = folder + "copy";
    for (int r = 0; r < runs; ++r) {
        std::string clean = "rm -rf '" + out + "' '" + copy + "' '" + copy + ".zip'";
        if (system(clean.c_str()) != 0) return false;
        platform::CreateFolder(out.c_str());
        Stopwatch extracting;
        bool ok = lib.Open(archive, &entries) && ExtractAll(lib, entries, out);
        lib.Ops.CloseArchiveFile();
        extraction.push_back(extracting.Seconds());
        if (!ok) {
            fprintf(stderr, "extraction failed: %s\n", lib.Ops.GetMessageText());
            return false;
        }
        Stopwatch copyingTree;
        if (system(("cp -r '" + tree + "' '" + copy + "'").c_str()) != 0) return false;
        copying.push_back(copyingTree.Seconds());
        Stopwatch copyingArchive;
        if (system(("cp '" + archive + "' '" + copy + ".zip'").c_str()) != 0) return false;
        single.push_back(copyingArchive.Seconds());
    }
    double ours = Median(extraction), cp = Median(copying), cpOne = Median(single);
    printf("%s: extracting %zu entries, %.1f MiB: median %.3f s (%.0f MiB/s)\n", shape.Name,
           entries.size(), bytes / 1048576.0, ours, bytes / 1048576.0 / ours);
    printf("%s: cp -r of the same files: median %.3f s, ratio %.2f\n", shape.Name, cp, ours / cp);
    printf("%s: cp of the archive file: median %.3f s, ratio %.2f\n", shape.Name, cpOne,
           ours / cpOne);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: zip_bench <folder> [runs]\n");
        return 2;
    }
    std::string folder = FolderArgument(argv[1]);
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    if (runs < 1) runs = 1;
    return Run(Small, folder, runs) && Run(Large, folder, runs) ? 0 : 1;
}
