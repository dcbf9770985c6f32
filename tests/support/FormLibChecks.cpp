// The checks of the format plug-in tests, and those of FormLibSession: only test
// programs link this file.
#include "FormLibChecks.h"

#include <vector>

#include "Check.h"
#include "FormLibSession.h"
#include "LockProbeClient.h"

// Each call must fail. The message is checked after the open and after the extraction.
void CheckFreshObjectRefuses(FormLibClient& lib, const std::string& path) {
    uint32_t count = 0;
    FileEntry entry = {};
    std::vector<uint8_t> memory(16);
    CHECK(!lib.Ops.OpenArchiveFile(path.c_str()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
    CHECK(!lib.Ops.ReadHeader(&count));
    CHECK(!lib.Ops.ReadDirectory(&count, &entry));
    CHECK(!lib.Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(lib.Ops.GetMessageText(), OutOfOrder);
}

// With no archive open, header and directory must each fail and each set OutOfOrder.
void FormLibSession::CheckOutOfOrderWithoutArchive() {
    uint32_t count = 1;
    FileEntry entry = {};
    CHECK(!Ops.ReadHeader(&count));
    CHECK_TEXT(Ops.GetMessageText(), OutOfOrder);
    CHECK(!Ops.ReadDirectory(&count, &entry));
    CHECK_TEXT(Ops.GetMessageText(), OutOfOrder);
}

// count starts at 99, so the check proves the plug-in resets it to 0 on failure.
void FormLibSession::CheckHeaderFails(const std::string& path, const char* message) {
    REQUIRE(Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 99;
    CHECK(!Ops.ReadHeader(&count));
    CHECK_EQ(count, 0u);
    CHECK_TEXT(Ops.GetMessageText(), message);
}

// After the failed header, nothing should remain open, so CloseArchiveFile must return false. On
// Windows, the lock probe must then open the file for writing (exit 0), showing the plug-in
// released it.
void FormLibSession::CheckHeaderCloses(const std::string& path, const char* message) {
    CheckHeaderFails(path, message);
    CHECK(!Ops.CloseArchiveFile());
#ifdef _WIN32
    CHECK_EQ(RunLockProbe("write", path), 0);
#endif
}

// The REQUIRE checks make the directory check run only after a successful open and header.
void FormLibSession::CheckDirectoryFails(const std::string& path, const char* message) {
    uint32_t count = 0;
    REQUIRE(Ops.OpenArchiveFile(path.c_str()));
    REQUIRE(Ops.ReadHeader(&count));
    std::vector<FileEntry> entries(count);
    CHECK(!Ops.ReadDirectory(&count, entries.data()));
    CHECK_TEXT(Ops.GetMessageText(), message);
}

// Expects an archive opened and its header read but no directory. Extraction is then out of order,
// yet closing must still succeed.
void FormLibSession::CheckOpenWithoutDirectory() {
    FileEntry entry = {};
    std::vector<uint8_t> memory(1);
    CHECK(!Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(Ops.GetMessageText(), OutOfOrder);
    CHECK(Ops.CloseArchiveFile());
}

std::vector<uint32_t> FormLibSession::CheckExtracts(const FileEntry& entry,
                                                    const std::vector<uint8_t>& expected) {
    // Guard bytes of 0xEE follow the entry's size: with UnpackedSize 10 and Guard 4, the buffer is
    // 14 bytes, and the last 4 must still be 0xEE, so the plug-in wrote no more than UnpackedSize.
    std::vector<uint8_t> data(entry.UnpackedSize + Guard, 0xEE);
    CHECK(Ops.ExtractEntry(&entry, nullptr, data.data()));
    if (Guard > 0) {
        CHECK(std::vector<uint8_t>(data.end() - Guard, data.end()) ==
              std::vector<uint8_t>(Guard, 0xEE));
    }
    data.resize(entry.UnpackedSize);
    CHECK_EQ(data, expected);
    bool ok = false;
    // The same entry is then extracted to a pipe, and those write sizes are returned to the
    // caller.
    std::vector<uint32_t> chunks = ToChunks(entry, &data, &ok);
    CHECK(ok);
    CHECK_EQ(data, expected);
    return chunks;
}

// Both the memory and the pipe extraction must fail with the message. The pipe must receive no
// write at all, so nothing is output before the refusal.
void FormLibSession::CheckRefuses(const FileEntry& entry, const char* message) {
    std::vector<uint8_t> data;
    CHECK(!ToMemory(entry, &data));
    CHECK_TEXT(Ops.GetMessageText(), message);
    bool ok = true;
    CHECK(ToChunks(entry, &data, &ok).empty());
    CHECK(!ok);
    CHECK_TEXT(Ops.GetMessageText(), message);
}

// Unlike CheckRefuses, the failure may come partway through: part of the data may reach the pipe,
// but never more than UnpackedSize. The memory extraction must not write past UnpackedSize either,
// which the 64 guard bytes show.
void FormLibSession::CheckFails(const FileEntry& entry, const char* message) {
    const size_t guard = 64;
    std::vector<uint8_t> memory(entry.UnpackedSize + guard, 0xEE);
    CHECK(!Ops.ExtractEntry(&entry, nullptr, memory.data()));
    CHECK_TEXT(Ops.GetMessageText(), message);
    CHECK(std::vector<uint8_t>(memory.end() - guard, memory.end()) ==
          std::vector<uint8_t>(guard, 0xEE));
    std::vector<uint8_t> data;
    bool ok = true;
    ToChunks(entry, &data, &ok);
    CHECK(!ok);
    CHECK_TEXT(Ops.GetMessageText(), message);
    CHECK(data.size() <= entry.UnpackedSize);
}
