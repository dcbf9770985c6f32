// The checking members of FormLibSession: only test programs link this file.
#include "Check.h"
#include "FormLibSession.h"

void FormLibSession::CheckHeaderFails(const std::string& path, const char* message) {
    REQUIRE(Ops.OpenArchiveFile(path.c_str()));
    uint32_t count = 99;
    CHECK(!Ops.ReadHeader(&count));
    CHECK_EQ(count, 0u);
    CHECK_TEXT(Ops.GetMessageText(), message);
}

std::vector<uint32_t> FormLibSession::CheckExtracts(const FileEntry& entry,
                                                    const std::vector<uint8_t>& expected) {
    std::vector<uint8_t> data(entry.UnpackedSize + Guard, 0xEE);
    CHECK(Ops.ExtractEntry(&entry, nullptr, data.data()));
    if (Guard > 0) {
        CHECK(std::vector<uint8_t>(data.end() - Guard, data.end()) ==
              std::vector<uint8_t>(Guard, 0xEE));
    }
    data.resize(entry.UnpackedSize);
    CHECK_EQ(data, expected);
    bool ok = false;
    std::vector<uint32_t> chunks = ToChunks(entry, &data, &ok);
    CHECK(ok);
    CHECK_EQ(data, expected);
    return chunks;
}

void FormLibSession::CheckRefuses(const FileEntry& entry, const char* message) {
    std::vector<uint8_t> data;
    CHECK(!ToMemory(entry, &data));
    CHECK_TEXT(Ops.GetMessageText(), message);
    bool ok = true;
    CHECK(ToChunks(entry, &data, &ok).empty());
    CHECK(!ok);
    CHECK_TEXT(Ops.GetMessageText(), message);
}
