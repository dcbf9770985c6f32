// Benchmark, not a test: a deflated ZIP of 20,000 files, about 200 MiB unpacked,
// extracted through the plug-in into a folder tree as the host does, against
// "unzip -q" and "bsdtar -xf" of the same archive in the same run; then inflating
// alone, every entry into memory: MB/s of output on one core, beside zlib's own
// inflating of the same entries from memory, the ceiling of this machine.
//   zip_inflate_bench <folder> [runs]      (the folder on tmpfs: /dev/shm/...)
// The archive is made in <folder> on the first run (zlib, level 6).
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "formlibs/frame/Bytes.h"
#include "platform/File.h"
#include "platform/System.h"
#include "tests/formlibs/zip/ZipWriter.h"
#include "tests/support/Bench.h"
#include "tests/support/FormLibSession.h"
#include "tests/support/TestFiles.h"

namespace {

// Entries in the generated archive; main stops when the plug-in's listing reports any other
// number.
const uint32_t Count = 20000;

// 2 to 19 KiB of text of entry i, words and numbers that deflate about as well
// as game scripts and texts.
std::vector<uint8_t> EntryText(uint32_t i) {
    // Thirty-two words, picked by state % 32, so every index is in range.
    static const char* const words[] = {
        "the",    "unit",   "moves", "to",    "position", "and",   "attacks", "enemy",
        "tower",  "gold",   "wood",  "stone", "if",       "then",  "else",    "end",
        "sprite", "frame",  "sound", "play",  "wait",     "set",   "flag",    "quest",
        "dialog", "answer", "yes",   "no",    "castle",   "north", "river",   "bridge"};
    // Length runs from 2048 to 19455 bytes, and the product wraps at 32 bits; for i = 1,
    // 2654435761 >> 8 = 10368889 and 10368889 % 17408 = 11129, so entry 1 holds 13177 bytes.
    uint32_t size = 2048 + (i * 2654435761u >> 8) % 17408;
    // Seeded from i alone, so a reused archive and a freshly made one hold the same text for the
    // same entry.
    uint32_t state = i * 747796405u + 2891336453u;
    std::string text;
    while (text.size() < size) {
        // One 32-bit xorshift step per token; the choice of number or word, the token and its
        // separator all come from this one value.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // About one token in 16 is a number below 100000 instead of a word.
        if (state % 16 == 0) {
            text += std::to_string(state % 100000);
        } else {
            text += words[state % 32];
        }
        text += state % 11 == 0 ? "\r\n" : " ";
    }
    // The last token usually overshoots, so the text may end in the middle of a word.
    text.resize(size);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Local headers and data go straight to the file while the central records gather in memory;
// position is the offset of the next local header and, at the end, of the directory. Returns false
// when creating, any write or closing fails.
bool MakeArchive(const std::string& path) {
    platform::FileHandle file = platform::CreateForWrite(path.c_str());
    if (file == platform::NoFile) return false;
    std::vector<uint8_t> directory;
    uint32_t position = 0;
    bool ok = true;
    for (uint32_t i = 0; ok && i < Count; ++i) {
        std::string name =
            "data/" + std::to_string(i / 200) + "/entry" + std::to_string(i) + ".txt";
        ZipItem item = ZlibItem(name, EntryText(i), 6);
        std::vector<uint8_t> local = ZipLocalHeader(item);
        // The central record takes the offset before position moves past this entry.
        std::vector<uint8_t> central = ZipCentralRecord(item, position);
        directory.insert(directory.end(), central.begin(), central.end());
        local.insert(local.end(), item.Data.begin(), item.Data.end());
        ok = platform::WriteAll(file, local.data(), static_cast<uint32_t>(local.size()));
        position += static_cast<uint32_t>(local.size());
    }
    std::vector<uint8_t> end =
        ZipEndRecords(Count, position, static_cast<uint32_t>(directory.size()), "");
    directory.insert(directory.end(), end.begin(), end.end());
    // After a failed entry write the directory is not written, but the file is still closed.
    ok = ok && platform::WriteAll(file, directory.data(), static_cast<uint32_t>(directory.size()));
    return platform::CloseFile(file) && ok;
}

// Processor seconds of zlib inflating every entry of the archive image, walking
// its local headers; -1 when an entry does not come out whole.
double ZlibAlone(const std::vector<uint8_t>& zip, std::vector<uint8_t>* block) {
    z_stream stream = {};
    // A negative window size gives raw deflate with no zlib header or trailer, the form ZIP uses
    // for method 8.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return -1;
    Stopwatch watch;
    bool ok = true;
    // Walks consecutive local headers from offset 0, stopping at the first failed entry or the
    // first spot without the local-header signature; in MakeArchive's output that spot is the
    // central directory.
    for (size_t p = 0; ok && p + 30 <= zip.size() && Le32(&zip[p]) == 0x04034B50;) {
        uint32_t stored = Le32(&zip[p + 18]), unpacked = Le32(&zip[p + 22]);
        // Data follows the 30 fixed bytes, the name (length at 26) and the local extra field
        // (length at 28).
        size_t data = p + 30 + Le16(&zip[p + 26]) + Le16(&zip[p + 28]);
        // Reset keeps the one stream's allocation across entries, so setup is paid once.
        inflateReset(&stream);
        stream.next_in = const_cast<uint8_t*>(&zip[data]);
        stream.avail_in = stored;
        stream.next_out = block->data();
        stream.avail_out = unpacked;
        // One Z_FINISH call is enough because all input and all output room are given at once; the
        // entry counts only when the stream ends having filled exactly the unpacked size.
        ok = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
        p = data + stored;
    }
    // Read before inflateEnd so teardown is not timed.
    double seconds = watch.ProcessorSeconds();
    inflateEnd(&stream);
    return ok ? seconds : -1;
}

// Sorts a copy; with an even count the upper middle wins, e.g. values[2] of 4. Needs one value at
// least, which runs >= 1 gives.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Shell(const std::string& command) {
    return system(command.c_str()) == 0;
}

// Seconds a command takes, or -1 when it fails.
double Timed(const std::string& command) {
    Stopwatch watch;
    return Shell(command) ? watch.Seconds() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: zip_inflate_bench <folder> [runs]\n");
        return 2;
    }
    std::string folder = FolderArgument(argv[1]);
    // A missing, non-numeric (atoi gives 0) or negative count falls back to 1 run.
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    if (runs < 1) runs = 1;
    platform::CreateFolder(folder.c_str());
    std::string archive = folder + "inflate.zip";
    // An archive already in the folder is reused; only the entry count below checks it.
    if (!FileExists(archive) && !MakeArchive(archive)) {
        fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }
    FormLibSession lib("TEZF_ZIP_Archive");
    if (!lib.Ready) return 1;
    std::vector<FileEntry> entries;
    if (!lib.Open(archive, &entries) || entries.size() != Count) {
        fprintf(stderr, "listing failed: %s\n", lib.Ops.GetMessageText());
        return 1;
    }
    // Closed again so each timed run pays for opening and listing too.
    lib.Ops.CloseArchiveFile();
    uint64_t bytes = 0, stored = 0;
    uint32_t largest = 0;
    for (const FileEntry& entry : entries) {
        bytes += entry.UnpackedSize;
        stored += entry.StoredSize;
        largest = std::max(largest, entry.UnpackedSize);
    }
    // Sizes here in MiB of 1048576 bytes; the rates below in MB/s of 1e6 bytes.
    printf("archive: %u deflated entries, %.1f MiB unpacked, %.1f MiB stored\n", Count,
           bytes / 1048576.0, stored / 1048576.0);

    std::string ours = folder + "ours/", unzip = folder + "unzip/", bsdtar = folder + "bsdtar/";
    // Paths sit in single quotes, so a folder name containing a quote breaks every command built
    // this way.
    std::string clean = "rm -rf '" + ours + "' '" + unzip + "' '" + bsdtar + "'";
    std::vector<double> oursTimes, unzipTimes, bsdtarTimes;
    // Reads the archive once so it is cached before the first timed run.
    Shell("cat '" + archive + "' >/dev/null");  // warm the cache
    for (int r = 0; r < runs; ++r) {
        // Each run starts from empty trees, so every tool creates every file.
        if (!Shell(clean) || !Shell("mkdir -p '" + ours + "' '" + unzip + "' '" + bsdtar + "'")) {
            return 1;
        }
        Stopwatch watch;
        bool ok = lib.Open(archive, &entries) && ExtractAllToFiles(lib, entries, ours);
        lib.Ops.CloseArchiveFile();
        oursTimes.push_back(watch.Seconds());
        if (!ok) return 1;
        // A failed command gives -1 and ends the benchmark.
        unzipTimes.push_back(Timed("unzip -q -o '" + archive + "' -d '" + unzip + "'"));
        bsdtarTimes.push_back(Timed("bsdtar -xf '" + archive + "' -C '" + bsdtar + "'"));
        if (unzipTimes.back() < 0 || bsdtarTimes.back() < 0) return 1;
        // Only the first run is compared; later runs extract the same archive into emptied trees.
        if (r == 0 && (!Shell("diff -r -q '" + ours + "' '" + unzip + "'") ||
                       !Shell("diff -r -q '" + ours + "' '" + bsdtar + "'"))) {
            fprintf(stderr, "the extracted trees differ\n");
            return 1;
        }
    }
    Shell(clean);
    // A ratio above 1 means the plug-in took longer.
    double o = Median(oursTimes), u = Median(unzipTimes), b = Median(bsdtarTimes);
    printf("extracting to files, median of %d runs:\n", runs);
    printf("  plug-in   %.3f s  (%.0f MB/s of output)\n", o, bytes / 1e6 / o);
    printf("  unzip -q  %.3f s  plug-in / unzip = %.2f\n", u, o / u);
    printf("  bsdtar    %.3f s  plug-in / bsdtar = %.2f\n", b, o / b);

    // Inflating alone: every entry into one block in memory, one thread.
    std::vector<uint8_t> block(largest);
    std::vector<double> wall, processor, zlib;
    // The whole archive in memory, so zlib's pass reads no file.
    std::vector<uint8_t> image = ReadBytes(archive);
    for (int r = 0; r < runs; ++r) {
        zlib.push_back(ZlibAlone(image, &block));
        if (zlib.back() < 0) {
            fprintf(stderr, "zlib alone failed\n");
            return 1;
        }
        if (!lib.Open(archive, &entries)) return 1;
        Stopwatch watch;
        for (const FileEntry& entry : entries) {
            // Every entry is written over the same block; only the time is kept.
            if (!lib.Ops.ExtractEntry(&entry, nullptr, block.data())) {
                fprintf(stderr, "%s: %s\n", entry.Name, lib.Ops.GetMessageText());
                return 1;
            }
        }
        wall.push_back(watch.Seconds());
        processor.push_back(watch.ProcessorSeconds());
        lib.Ops.CloseArchiveFile();
    }
    double w = Median(wall), p = Median(processor), z = Median(zlib);
    printf(
        "inflating into memory, median of %d runs: %.3f s wall, %.3f s processor: "
        "%.0f MB/s of output on one core\n",
        runs, w, p, bytes / 1e6 / p);
    printf("zlib alone, the same entries from memory: %.3f s processor: %.0f MB/s\n", z,
           bytes / 1e6 / z);
    return 0;
}
