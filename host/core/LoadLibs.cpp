/*
 * Loads plug-in libraries of two kinds through one set of templates, with FormKind and ViewKind
 * supplying each kind's record type, function-pointer types and export names. A scan makes the
 * folder current, lists its module files and hands each to Validate through a member-function
 * pointer. Validate keeps in Candidates each module that reports version 1 and has both other
 * exports. The scan then binds each candidate into a record and calls its init export with the
 * folder and the record's operations table. It keeps only those whose init succeeds, and Free
 * calls each kept library's delete export before closing its module.
 */
#include "LoadLibs.h"

#include <string>

#include "PathTools.h"
#include "Text.h"

struct FormKind {
    typedef FormLibRecord Record;
    typedef FormGetVersionFn GetVersionFn;
    typedef FormMainInitsFn MainInitsFn;
    typedef FormDeleteAllFn DeleteAllFn;
    static constexpr const char* GetVersion = FORM_GET_VERSION_EXPORT;
    static constexpr const char* MainInits = FORM_MAIN_INITS_EXPORT;
    static constexpr const char* DeleteAll = FORM_DELETE_ALL_EXPORT;
};

struct ViewKind {
    typedef ViewLibRecord Record;
    typedef ViewGetVersionFn GetVersionFn;
    typedef ViewMainInitsFn MainInitsFn;
    typedef ViewDeleteAllFn DeleteAllFn;
    static constexpr const char* GetVersion = VIEW_GET_VERSION_EXPORT;
    static constexpr const char* MainInits = VIEW_MAIN_INITS_EXPORT;
    static constexpr const char* DeleteAll = VIEW_DELETE_ALL_EXPORT;
};

namespace {

// Casts the untyped export address to the kind's function-pointer type; Validate tests the result
// for null before calling it.
template <typename Fn>
Fn Export(platform::Module module, const char* name) {
    return reinterpret_cast<Fn>(platform::FindExport(module, name));
}

// Carries the loader, the kind's Validate member and the joined folder through ListFolder's void*
// context into VisitLibrary.
struct ScanState {
    CLoadLibs* Loader;
    bool (CLoadLibs::*Validate)(const char*);
    const char* Folder;
};

// Skips folders and names whose joined path does not fit in 260 bytes; the validation result is
// ignored and true is returned for every entry.
bool VisitLibrary(const char* name, bool isFolder, void* context) {
    ScanState* scan = static_cast<ScanState*>(context);
    if (isFolder) return true;
    char path[260];
    if (FormatText(path, sizeof path, "%s%s", scan->Folder, name)) {
        (scan->Loader->*scan->Validate)(path);
    }
    return true;
}

}  // namespace

// Each kind's libraries get their delete export called before their module is closed.
CLoadLibs::~CLoadLibs() {
    FreeFormLibs();
    FreeViewLibs();
}

bool CLoadLibs::ScanFormLibs(const char* folder) {
    return Scan<FormKind>(folder, &FormLibs);
}

bool CLoadLibs::ScanViewLibs(const char* folder) {
    return Scan<ViewKind>(folder, &ViewLibs);
}

bool CLoadLibs::ValidateFormLib(const char* path) {
    return Validate<FormKind>(path);
}

bool CLoadLibs::ValidateViewLib(const char* path) {
    return Validate<ViewKind>(path);
}

void CLoadLibs::FreeFormLibs() {
    Free<FormKind>(&FormLibs);
}

void CLoadLibs::FreeViewLibs() {
    Free<ViewKind>(&ViewLibs);
}

template <typename Kind>
bool CLoadLibs::Validate(const char* path) {
    platform::Module module = platform::OpenModule(path);
    if (!module) return false;
    auto getVersion = Export<typename Kind::GetVersionFn>(module, Kind::GetVersion);
    // A library must report version 1 and export both init and delete; on any failure the module
    // is closed again, so only passing modules stay loaded.
    if (!getVersion || getVersion() != 1 || !platform::FindExport(module, Kind::MainInits) ||
        !platform::FindExport(module, Kind::DeleteAll)) {
        platform::CloseModule(module);
        return false;
    }
    Candidates.push_back(module);
    return true;
}

template <typename Kind>
bool CLoadLibs::Scan(const char* folder, std::vector<typename Kind::Record>* rows) {
    // Earlier records and candidates are dropped before the new scan starts.
    rows->clear();
    Candidates.clear();
    // Paths are joined by concatenation; a folder typed without its backslash gets one.
    char base[260];
    if (!CopyText(base, sizeof base, folder) ||
        !CPathTools::EnsureTrailingSeparator(base, sizeof base) ||
        !platform::SetCurrentFolder(base)) {
        return false;
    }
    std::string pattern = std::string("*") + platform::ModuleSuffix();
    ScanState scan = {this, &CLoadLibs::Validate<Kind>, base};
    // A listing that fails part-way ends the scan; what was found so far is bound.
    platform::ListFolder(base, pattern.c_str(), VisitLibrary, &scan);

    for (platform::Module module : Candidates) {
        typename Kind::Record row = {};
        row.Module = module;
        row.GetVersion = Export<typename Kind::GetVersionFn>(module, Kind::GetVersion);
        row.MainInits = Export<typename Kind::MainInitsFn>(module, Kind::MainInits);
        row.DeleteAll = Export<typename Kind::DeleteAllFn>(module, Kind::DeleteAll);
        // GetVersion was already checked in Validate to be present and to return 1, so it is
        // called here without a test.
        row.Version = row.GetVersion();
        // A library that could not set itself up has not written its table: it is
        // unbound again and never called through it.
        if (!row.MainInits(base, &row.Operations)) {
            row.DeleteAll();
            platform::CloseModule(module);
            continue;
        }
        rows->push_back(row);
    }
    Candidates.clear();
    // False when no library of this kind initialised, and also when the folder did not fit, could
    // not get its separator or could not be made current.
    return !rows->empty();
}

template <typename Kind>
void CLoadLibs::Free(std::vector<typename Kind::Record>* rows) {
    for (typename Kind::Record& row : *rows) {
        row.DeleteAll();
        platform::CloseModule(row.Module);
    }
    rows->clear();
}
