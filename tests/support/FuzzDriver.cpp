/*
 * Replays fuzzer input through one format reader in the order a host uses it. The bytes go to a
 * scratch file for this process, and then come open, header, directory, and extraction of up to
 * 256 listed entries, first into a memory block and then to /dev/null with a 4096-byte buffer.
 * Each stage runs only when the one before it succeeded. Close and deletion of the reader follow
 * whenever a reader was given.
 */
#include "FuzzDriver.h"

#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "formlibs/frame/FormReader.h"
#include "tests/support/TestFiles.h"

namespace {

// The host refuses arrays it cannot allocate; the fuzzer keeps them modest.
const uint32_t MaxEntries = 1 << 16;
const uint32_t MaxEntryBytes = 1 << 24;

void RemoveInput();

const std::string& InputPath() {
    // The process id keeps parallel fuzzing processes apart, and the atexit registration, done
    // once with the path, removes the file when the process exits.
    static std::string path = "/dev/shm/tez-fuzz-" + std::to_string(getpid());
    static bool registered = atexit(RemoveInput) == 0;
    (void)registered;
    return path;
}

void RemoveInput() {
    platform::RemoveFile(InputPath().c_str());
}

}  // namespace

int FuzzFormReader(CFormReader* reader, const uint8_t* data, size_t size) {
    if (!reader) return 0;
    WriteBytes(InputPath(), std::vector<uint8_t>(data, data + size));
    FormInfo info;
    reader->GetInfo(&info);
    uint32_t count = 0;
    if (reader->OpenArchiveFile(InputPath().c_str()) && reader->ReadHeader(&count) &&
        count <= MaxEntries) {
        // A zero count still gets one element, so ReadDirectory is handed real storage.
        std::vector<FileEntry> entries(count ? count : 1);
        if (reader->ReadDirectory(&count, entries.data())) {
            platform::FileHandle sink = platform::CreateForWrite("/dev/null");
            reader->SetBufferSize(4096);
            // At most 256 entries are extracted per input, however many the directory lists.
            for (uint32_t i = 0; i < count && i < 256; ++i) {
                if (entries[i].UnpackedSize <= MaxEntryBytes) {
                    // Left uninitialised: zero-filling 16 MiB per entry slows fuzzing tenfold.
                    std::unique_ptr<uint8_t[]> memory(new uint8_t[entries[i].UnpackedSize]);
                    reader->ExtractEntry(&entries[i], nullptr, memory.get());
                }
                reader->ExtractEntry(&entries[i], sink, nullptr);
            }
            platform::CloseFile(sink);
        }
    }
    reader->CloseArchiveFile();
    delete reader;
    return 0;
}
