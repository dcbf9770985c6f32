// What the benchmark programs share. They are not tests: run by hand, never by ctest.
#pragma once

#include <stdint.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

// A folder named on the command line, with a trailing separator.
std::string FolderArgument(const char* argument);

// The files given, read in turn and over again up to size bytes; shorter when they
// cannot be read.
std::vector<uint8_t> RepeatedInputs(int count, char** paths, size_t size);

// A new file at path: head, then count copies of block.
bool WriteRepeated(const std::string& path, const std::vector<uint8_t>& head,
                   const std::vector<uint8_t>& block, uint32_t count);

// Wall time, and processor time, which other loads on the machine do not stretch,
// since the watch was made.
class Stopwatch {
public:
    double Seconds() const;
    double ProcessorSeconds() const;

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    clock_t processorStart = clock();
};

struct FormLibClient;
struct FileEntry;

// Extracts every entry to a file of its own below the folder out (which exists), in
// the entry's own folders, as the host does. False, with a word on stderr, on the
// first entry that fails.
bool ExtractAllToFiles(FormLibClient& lib, const std::vector<FileEntry>& entries,
                       const std::string& out);

// Opens the archive through the plug-in with that buffer size and extracts every
// entry to a file of its own below the folder out, in the entry's own folders, as the
// host does; prints the count, size, time and rate, then the time of writing the same
// files without the plug-in. False, with a word on stderr for a failed entry, on any failure.
bool BenchExtractToFiles(const char* plugin, const std::string& archive, const std::string& out,
                         uint32_t bufferSize);

// The whole of a benchmark "<program> <folder> [buffer size]": make writes the archive
// <folder>/<archiveName> unless it is there, then BenchExtractToFiles into <folder>/out
// with the buffer size given (16384 when none). The exit code of the program.
int ExtractBenchMain(int argc, char** argv, const char* program, const char* plugin,
                     const char* archiveName, bool (*make)(const std::string& path));
