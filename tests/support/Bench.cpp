/*
 * Shared helpers for the benchmarks: argument and input handling, writing a large file from a
 * repeated block, and wall-clock and processor timing. The extraction benchmark flows from
 * ExtractBenchMain, which builds the archive only if it is missing, into BenchExtractToFiles. That
 * function opens the archive through a plug-in session and extracts every entry into an out
 * folder. It then times PlainWriteSeconds, which writes files of the same sizes straight from
 * memory. EntryPath maps entry names to paths under out, and a set of folders already made, kept
 * per run, stops it from creating any folder twice.
 */
#include "Bench.h"

#include <stdio.h>
#include <stdlib.h>

#include <set>

#include "FormLibSession.h"
#include "TestFiles.h"
#include "platform/File.h"

std::string FolderArgument(const char* argument) {
    std::string folder = argument;
    // Adds Separator unless the argument already ends in either slash, so "data" becomes "data" +
    // Separator; an empty argument becomes Separator alone.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += Separator;
    return folder;
}

// Appends whole files in turn, pass after pass, then trims; with two 3-byte files and size 8 the
// passes reach 6, then 9, and the result is cut to 8.
std::vector<uint8_t> RepeatedInputs(int count, char** paths, size_t size) {
    std::vector<uint8_t> all;
    while (all.size() < size) {
        size_t before = all.size();
        for (int i = 0; i < count && all.size() < size; ++i) {
            std::vector<uint8_t> bytes = ReadBytes(paths[i]);
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        // A full pass that adds nothing, for example because every file is empty, ends the loop
        // instead of spinning forever.
        if (all.size() == before) break;
    }
    if (all.size() > size) all.resize(size);
    return all;
}

bool WriteRepeated(const std::string& path, const std::vector<uint8_t>& head,
                   const std::vector<uint8_t>& block, uint32_t count) {
    platform::FileHandle file = platform::CreateForWrite(path.c_str());
    if (file == platform::NoFile) return false;
    bool ok = platform::WriteAll(file, head.data(), static_cast<uint32_t>(head.size()));
    // Stops at the first failed write; the file is still closed, and the call returns true only if
    // every write and the close succeed.
    for (uint32_t i = 0; ok && i < count; ++i) {
        ok = platform::WriteAll(file, block.data(), static_cast<uint32_t>(block.size()));
    }
    return platform::CloseFile(file) && ok;
}

double Stopwatch::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Stopwatch::ProcessorSeconds() const {
    return static_cast<double>(clock() - processorStart) / CLOCKS_PER_SEC;
}

namespace {

// out + the entry's own path, its folders made on the way, as the host lays them out.
std::string EntryPath(const std::string& out, const FileEntry& entry, std::set<std::string>* made) {
    std::string path = out;
    // Both slash kinds in entry names become Separator, so names built on either host work.
    for (const char* p = entry.Name; *p; ++p) path += (*p == '\\' || *p == '/') ? Separator : *p;
    // The search starts past out, so out's own folders are not made here; the final name has no
    // separator after it, so only its parent folders are created.
    for (size_t at = path.find(Separator, out.size()); at != std::string::npos;
         at = path.find(Separator, at + 1)) {
        std::string folder = path.substr(0, at);
        if (made->insert(folder).second) platform::CreateFolder(folder.c_str());
    }
    return path;
}

// The same files written straight from memory, without the plug-in: the cost of
// creating and writing them on this system, which extraction cannot go below.
double PlainWriteSeconds(const std::vector<FileEntry>& entries, const std::string& out,
                         uint32_t bufferSize) {
    std::set<std::string> made;
    // A zero buffer size falls back to 16384 bytes; the chunk holds zeros, because only the number
    // of bytes written counts.
    std::vector<uint8_t> chunk(bufferSize ? bufferSize : 16384);
    Stopwatch watch;
    for (const FileEntry& entry : entries) {
        platform::FileHandle file = platform::CreateForWrite(EntryPath(out, entry, &made).c_str());
        if (file == platform::NoFile) return -1;
        // Writes UnpackedSize bytes in chunk-sized pieces; 40000 bytes with a 16384-byte chunk go
        // out as 16384, 16384 and 7232.
        for (uint32_t left = entry.UnpackedSize; left > 0;) {
            uint32_t n = left < chunk.size() ? left : static_cast<uint32_t>(chunk.size());
            platform::WriteAll(file, chunk.data(), n);
            left -= n;
        }
        platform::CloseFile(file);
    }
    return watch.Seconds();
}

}  // namespace

bool ExtractAllToFiles(FormLibClient& lib, const std::vector<FileEntry>& entries,
                       const std::string& out) {
    std::set<std::string> made;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        std::string path = EntryPath(out, entries[i], &made);
        platform::FileHandle file = platform::CreateForWrite(path.c_str());
        // ExtractEntry runs only when the file was created; a failure is reported with the
        // library's last message text.
        bool ok = file != platform::NoFile && lib.Ops.ExtractEntry(&entries[i], file, nullptr);
        if (file != platform::NoFile) platform::CloseFile(file);
        if (!ok) {
            fprintf(stderr, "entry %u failed: %s\n", i, lib.Ops.GetMessageText());
            return false;
        }
    }
    return true;
}

bool BenchExtractToFiles(const char* plugin, const std::string& archive, const std::string& out,
                         uint32_t bufferSize) {
    platform::CreateFolder(out.c_str());
    FormLibSession lib(plugin);
    if (!lib.Ready) return false;
    lib.Ops.SetBufferSize(bufferSize);

    // Timing starts after the plug-in is loaded, so it covers opening, extraction and closing the
    // archive.
    Stopwatch watch;
    std::vector<FileEntry> entries;
    if (!lib.Open(archive, &entries)) return false;
    if (!ExtractAllToFiles(lib, entries, out)) return false;
    uint64_t bytes = 0;
    for (const FileEntry& entry : entries) bytes += entry.UnpackedSize;
    lib.Ops.CloseArchiveFile();
    double seconds = watch.Seconds();
    printf("extracted %u entries, %.0f MiB, buffer %u: %.3f s, %.0f MiB/s\n",
           static_cast<uint32_t>(entries.size()), bytes / 1048576.0, bufferSize, seconds,
           bytes / 1048576.0 / seconds);
    printf("writing the same files without the plug-in: %.3f s\n",
           PlainWriteSeconds(entries, out, bufferSize));
    return true;
}

int ExtractBenchMain(int argc, char** argv, const char* program, const char* plugin,
                     const char* archiveName, bool (*make)(const std::string& path)) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <folder> [buffer size]\n", program);
        return 2;
    }
    std::string folder = FolderArgument(argv[1]);
    // Without a second argument the buffer is 16384 bytes; text that is not a number gives 0, and
    // PlainWriteSeconds then uses its 16384-byte fallback.
    uint32_t bufferSize = argc > 2 ? static_cast<uint32_t>(strtoul(argv[2], nullptr, 10)) : 16384;
    std::string archive = folder + archiveName;
    // make runs only when the archive is missing, so later runs reuse the same archive.
    if (!FileExists(archive) && !make(archive)) {
        fprintf(stderr, "cannot write %s\n", archive.c_str());
        return 1;
    }
    return BenchExtractToFiles(plugin, archive, folder + "out" + Separator, bufferSize) ? 0 : 1;
}
