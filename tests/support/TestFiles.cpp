/*
 * Builds and inspects fixtures on disk for tests: folders under the program and temp paths,
 * recursive removal, whole-file reads and writes through the platform layer, and generated byte
 * content. Scratch makes its folder lazily on the first Folder or Write call, and that wipes
 * whatever an earlier run left under the same name.
 */
#include "TestFiles.h"

#include <string.h>

#include "platform/File.h"
#include "platform/System.h"

std::string ProgramFolder() {
    char path[260];
    if (!platform::ProgramPath(path, sizeof path)) return std::string();
    std::string folder = path;
    size_t cut = folder.find_last_of("\\/");
    // Keeps everything up to and including the last slash or backslash; a path with neither gives
    // an empty string.
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

std::string ScratchFolder(const char* name) {
    char temp[260];
    if (!platform::TempFolder(temp, sizeof temp)) return std::string();
    // TempFolder's result is used as a prefix with no separator added in between.
    std::string folder = std::string(temp) + "tez-" + name;
    // Removes a folder left by an earlier run before creating it again, so the tests start from an
    // empty folder.
    RemoveTree(folder + Separator);
    platform::CreateFolder(folder.c_str());
    return folder + Separator;
}

const std::string& Scratch::Folder() {
    if (!made) {
        folder = ScratchFolder(name);
        made = true;
    }
    return folder;
}

std::string Scratch::Write(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::string path = Folder() + file;
    WriteBytes(path, bytes);
    return path;
}

namespace {

struct Listing {
    std::vector<std::string> Files;
    std::vector<std::string> Folders;
};

bool Collect(const char* name, bool isFolder, void* context) {
    Listing* listing = static_cast<Listing*>(context);
    // Skipping the dot entries keeps RemoveTree from recursing into the folder itself or its
    // parent.
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return true;
    (isFolder ? listing->Folders : listing->Files).push_back(name);
    return true;
}

}  // namespace

void RemoveTree(const std::string& folder) {
    Listing listing;
    platform::ListFolder(folder.c_str(), "*", Collect, &listing);
    // Files go first and subfolders are emptied recursively, because RemoveFolder on this folder
    // runs last.
    for (const std::string& file : listing.Files) platform::RemoveFile((folder + file).c_str());
    for (const std::string& sub : listing.Folders) RemoveTree(folder + sub + Separator);
    platform::RemoveFolder(folder.c_str());
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::FileHandle file = platform::CreateForWrite(path.c_str());
    if (file == platform::NoFile) return false;
    // An empty vector writes nothing, but the file is still created.
    bool written = bytes.empty() ||
                   platform::WriteAll(file, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Close runs even after a failed write, and a failure of either makes the result false.
    return platform::CloseFile(file) && written;
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    platform::FileHandle file = platform::OpenForSharedRead(path.c_str());
    if (file == platform::NoFile) return false;
    uint64_t size = 0;
    bool ok = platform::QueryFileSize(file, &size);
    if (ok) {
        bytes->resize(size);
        // A zero-length file gives an empty vector without calling ReadExactAt.
        ok = size == 0 ||
             platform::ReadExactAt(file, 0, bytes->data(), static_cast<uint32_t>(size)) ==
                 platform::ReadResult::Ok;
    }
    platform::CloseFile(file);
    return ok;
}

// An unreadable file also gives an empty vector, so callers cannot tell it from an empty file.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    ReadBytes(path, &bytes);
    return bytes;
}

bool FileExists(const std::string& path) {
    platform::FileHandle file = platform::OpenForSharedRead(path.c_str());
    if (file == platform::NoFile) return false;
    platform::CloseFile(file);
    return true;
}

std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + strlen(text));
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // Each byte is bits 16 to 23 of the next step of x. For seed 0, x starts at 1 and becomes
    // 1103527590, so the first byte is 198.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}
