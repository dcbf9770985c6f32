// A bound format plug-in that has given its information, as the host keeps it, with
// the calls test programs and benchmarks make of it again and again.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "FormLibClient.h"

struct FormLibSession : FormLibClient {
    FormInfo Info = {};
    bool Ready = false;  // bound, and GetInfo called
    // Bytes past UnpackedSize in CheckExtracts' memory block that must stay as they were.
    size_t Guard = 0;

    // Binds the plug-in of that base name (see PluginPath) and calls GetInfo.
    explicit FormLibSession(const char* plugin);

    // OpenArchiveFile, ReadHeader and ReadDirectory; entries gets what is listed.
    bool Open(const std::string& path, std::vector<FileEntry>* entries);
    // Into a block of exactly UnpackedSize bytes, filled with 0xEE first.
    bool ToMemory(const FileEntry& entry, std::vector<uint8_t>* data);
    // Into a message pipe: data gets the bytes, the result the size of each write.
    std::vector<uint32_t> ToChunks(const FileEntry& entry, std::vector<uint8_t>* data, bool* ok);

    // The checks below report through the test harness; they are defined apart, in
    // FormLibChecks.cpp, so that a benchmark with its own main can use the rest.

    // With no archive open, ReadHeader and ReadDirectory are refused as out of order.
    void CheckOutOfOrderWithoutArchive();
    // The archive at path opens, then ReadHeader fails with message and a count of 0.
    void CheckHeaderFails(const std::string& path, const char* message);
    // As CheckHeaderFails, and the failure closed the archive: the host's own close
    // finds nothing to close, and on Windows another process may write the file again.
    void CheckHeaderCloses(const std::string& path, const char* message);
    // The archive at path opens and its header reads, then ReadDirectory into as many
    // entries as the header counts fails with message.
    void CheckDirectoryFails(const std::string& path, const char* message);
    // After a failed directory the archive is still open: extraction is refused as out
    // of order, and close succeeds.
    void CheckOpenWithoutDirectory();
    // Both modes succeed and deliver exactly expected; returns the sizes of the writes.
    std::vector<uint32_t> CheckExtracts(const FileEntry& entry,
                                        const std::vector<uint8_t>& expected);
    // Both modes fail with message and deliver nothing.
    void CheckRefuses(const FileEntry& entry, const char* message);
    // Both modes fail with message, having written nothing past UnpackedSize: data
    // found broken on the way may leave part of it in the file.
    void CheckFails(const FileEntry& entry, const char* message);
};
