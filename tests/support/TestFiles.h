// Files and folders for tests: fixtures are written by code into a scratch folder.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#ifdef _WIN32
const char Separator = '\\';
#else
const char Separator = '/';
#endif

// Folder of the running test program, with a trailing separator.
std::string ProgramFolder();
// A fresh, empty folder for one test program's files, with a trailing separator.
std::string ScratchFolder(const char* name);
void RemoveTree(const std::string& folder);

// The fixture files of one test program, in its scratch folder made fresh on first use.
class Scratch {
public:
    explicit Scratch(const char* name) : name(name) {}
    // The folder, with a trailing separator.
    const std::string& Folder();
    // Writes bytes to the file of that name in the folder; returns the file's path.
    std::string Write(const std::string& file, const std::vector<uint8_t>& bytes);

private:
    const char* name;
    std::string folder;
    bool made = false;
};

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file; false when it cannot be read.
bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

std::vector<uint8_t> Bytes(const char* text);
// Deterministic filler bytes that differ from position to position.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed);
