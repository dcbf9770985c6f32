// Benchmark, not a test: extracts every entry of a large generated BIG archive to
// files through the plug-in, as the host does, and reports the time.
//   generals_bench <folder> [buffer size]
// The archive (512 MiB, 4096 entries) is made in <folder> on the first run; compare
// with "cp" of the same file.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "platform/File.h"
#include "platform/System.h"
#include "tests/formlibs/generals/BigWriter.h"
#include "tests/support/FormLibClient.h"
#include "tests/support/TestFiles.h"

namespace {

const uint32_t EntryCount = 4096;
const uint32_t EntrySize = 128 * 1024;

bool MakeArchive(const std::string& path) {
    if (FileExists(path)) return true;
    std::vector<BigItem> items(EntryCount);
    for (uint32_t i = 0; i < EntryCount; ++i) {
        items[i].Path =
            "data\\bench\\" + std::to_string(i % 64) + "\\entry" + std::to_string(i) + ".bin";
    }
    // The directory is written for empty items; the data follows in pieces.
    std::vector<uint8_t> head = WriteBig(items);
    uint32_t dataStart = static_cast<uint32_t>(head.size());
    for (uint32_t i = 0; i < EntryCount; ++i) {
        SetBe32(&head, BigRecordAt(head, i), dataStart + i * EntrySize);
        SetBe32(&head, BigRecordAt(head, i) + 4, EntrySize);
    }
    platform::FileHandle file = platform::CreateForWrite(path.c_str());
    if (file == platform::NoFile) return false;
    bool ok = platform::WriteAll(file, head.data(), static_cast<uint32_t>(head.size()));
    std::vector<uint8_t> data = Pattern(EntrySize, 11);
    for (uint32_t i = 0; ok && i < EntryCount; ++i) {
        ok = platform::WriteAll(file, data.data(), EntrySize);
    }
    return platform::CloseFile(file) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: generals_bench <folder> [buffer size]\n");
        return 2;
    }
    std::string folder = std::string(argv[1]);
    if (folder.back() != '/' && folder.back() != '\\') folder += Separator;
    uint32_t bufferSize = argc > 2 ? static_cast<uint32_t>(strtoul(argv[2], nullptr, 10)) : 16384;
    std::string archive = folder + "bench.big";
    if (!MakeArchive(archive)) {
        fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }
    std::string out = folder + "out" + Separator;
    platform::CreateFolder(out.c_str());

    FormLibClient lib;
    FormInfo info;
    if (!lib.Bind(PluginPath("TEZF_BIG_CCGenerals"))) return 1;
    lib.Ops.GetInfo(&info);
    lib.Ops.SetBufferSize(bufferSize);

    auto start = std::chrono::steady_clock::now();
    uint32_t count = 0;
    if (!lib.Ops.OpenArchiveFile(archive.c_str()) || !lib.Ops.ReadHeader(&count)) return 1;
    std::vector<FileEntry> entries(count);
    if (!lib.Ops.ReadDirectory(&count, entries.data())) return 1;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        std::string path = out + std::to_string(i) + ".bin";
        platform::FileHandle file = platform::CreateForWrite(path.c_str());
        if (file == platform::NoFile || !lib.Ops.ExtractEntry(&entries[i], file, nullptr)) {
            fprintf(stderr, "entry %u failed\n", i);
            return 1;
        }
        platform::CloseFile(file);
        bytes += entries[i].UnpackedSize;
    }
    lib.Ops.CloseArchiveFile();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("extracted %u entries, %.0f MiB, buffer %u: %.3f s, %.0f MiB/s\n", count,
           bytes / 1048576.0, bufferSize, seconds, bytes / 1048576.0 / seconds);
    return 0;
}
