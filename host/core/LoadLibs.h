// Finds, checks, binds and frees the FormLibs and ViewLibs of a plug-in folder.
#pragma once

#include <stdint.h>

#include <vector>

#include "contracts/FormLib.h"
#include "contracts/ViewLib.h"
#include "platform/System.h"

struct FormLibRecord {
    platform::Module Module;
    FormOps Operations;
    FormGetVersionFn GetVersion;
    FormMainInitsFn MainInits;
    FormDeleteAllFn DeleteAll;
    uint32_t Version;
};

struct ViewLibRecord {
    platform::Module Module;
    ViewOps Operations;
    ViewGetVersionFn GetVersion;
    ViewMainInitsFn MainInits;
    ViewDeleteAllFn DeleteAll;
    uint32_t Version;
};

class CLoadLibs {
public:
    CLoadLibs() = default;
    ~CLoadLibs();
    CLoadLibs(const CLoadLibs&) = delete;
    CLoadLibs& operator=(const CLoadLibs&) = delete;

    // Binds every library of one kind in folder, in the order the folder lists them;
    // the folder becomes the current directory. True when at least one was bound.
    bool ScanFormLibs(const char* folder);
    bool ScanViewLibs(const char* folder);
    // Unbinds (delete export) and frees every library of one kind.
    void FreeFormLibs();
    void FreeViewLibs();

    uint32_t FormLibCount() const { return static_cast<uint32_t>(FormLibs.size()); }
    uint32_t ViewLibCount() const { return static_cast<uint32_t>(ViewLibs.size()); }

    std::vector<FormLibRecord> FormLibs;
    std::vector<ViewLibRecord> ViewLibs;

    // Loads one library and checks its exports and version; a library that passes
    // stays loaded as a candidate of the running scan.
    bool ValidateFormLib(const char* path);
    bool ValidateViewLib(const char* path);

private:
    template <typename Kind>
    bool Scan(const char* folder, std::vector<typename Kind::Record>* rows);
    template <typename Kind>
    bool Validate(const char* path);
    template <typename Kind>
    static void Free(std::vector<typename Kind::Record>* rows);

    std::vector<platform::Module> Candidates;
};
