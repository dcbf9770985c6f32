// Finding the FormLib that reads a file: each is asked in turn to open it and read
// its directory, formats with strong signatures first, and the first that delivers
// a directory lying inside the file wins. Shared by every front end.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "Archive.h"
#include "LoadLibs.h"

struct DetectAttempt {
    int32_t FormLib;
    bool Read;            // the directory was read and lies inside the file
    std::string Message;  // why it was refused otherwise (Windows-1251)
};

enum class DetectResult { Found, Unknown, Ambiguous, Unreadable };

struct Detection {
    // Found: the archive, open in its FormLib with its directory read.
    std::unique_ptr<COpenArchive> Archive;
    std::vector<DetectAttempt> Attempts;  // in the order tried
    std::vector<int32_t> Candidates;      // Ambiguous: the FormLibs that all read it
};

// How much a format's own check proves: lower ranks are tried first.
uint32_t DetectRank(const FormInfo& info);
// The order of the FormLibs to try: by rank, then those whose file patterns match
// the file's name, then binding order.
std::vector<int32_t> DetectOrder(const std::vector<FormLibRecord>& formLibs, const char* path);

DetectResult DetectFormat(const std::vector<FormLibRecord>& formLibs, const char* path,
                          Detection* out);
// A readable message of a failed detection, one line per FormLib tried.
std::string DetectReport(const std::vector<FormLibRecord>& formLibs, const char* path,
                         DetectResult result, const Detection& detection);
