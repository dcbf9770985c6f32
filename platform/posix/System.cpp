/*
 * Implements modules, folders and program paths with dlopen/dlsym, readdir, fnmatch and /proc.
 * Every incoming path goes from Windows-1251 to UTF-8 through PosixPath, and every returned path
 * or name goes back through Cp1251FromUtf8. A result with no Windows-1251 form fails the call or,
 * in ListFolder, skips the entry.
 */
#include "../System.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../CodePage.h"
#include "PosixPath.h"

namespace platform {

std::string PosixPath(const char* path) {
    std::string out = Utf8FromCp1251(path);
    // Converting first is enough: UTF-8 multibyte sequences use only bytes 0x80 and up, so any
    // 0x5C here is a real backslash, and "Data\song.xm" becomes "Data/song.xm".
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

Module OpenModule(const char* path) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at
    // the first call; RTLD_LOCAL keeps the module's symbols out of later modules' lookups.
    return dlopen(PosixPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindExport(Module module, const char* decoratedName) {
    // "_FormMainInits@8" is exported natively as "FormMainInits".
    std::string name = decoratedName[0] == '_' ? decoratedName + 1 : decoratedName;
    size_t at = name.find('@');
    // Everything from '@' is dropped, so "_Init@4" becomes "Init"; a name with neither '_' nor '@'
    // is looked up as given.
    if (at != std::string::npos) name.resize(at);
    return dlsym(module, name.c_str());
}

void CloseModule(Module module) {
    dlclose(module);
}

const char* ModuleSuffix() {
    return ".so";
}

bool ProgramPath(char* out, size_t capacity) {
    char path[4096];
    // readlink writes no NUL, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return Cp1251FromUtf8(path, out, capacity);
}

bool ModulePathOf(const void* address, char* out, size_t capacity) {
    Dl_info info;
    if (dladdr(address, &info) == 0 || !info.dli_fname) return false;
    // The main program's own name may be relative to where it was started.
    if (strchr(info.dli_fname, '/') == nullptr) return ProgramPath(out, capacity);
    char* full = realpath(info.dli_fname, nullptr);
    if (!full) return false;
    bool ok = Cp1251FromUtf8(full, out, capacity);
    free(full);
    return ok;
}

bool SetCurrentFolder(const char* path) {
    return chdir(PosixPath(path).c_str()) == 0;
}

bool CreateFolder(const char* path) {
    std::string native = PosixPath(path);
    if (mkdir(native.c_str(), 0755) == 0) return true;
    struct stat info;
    // mkdir fails when the path exists, so a folder (not a file) already there still counts as
    // success.
    return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveFolder(const char* path) {
    return rmdir(PosixPath(path).c_str()) == 0;
}

ListResult ListFolder(const char* folder, const char* pattern, ListVisitor visit, void* context) {
    std::string native = PosixPath(folder);
    DIR* dir = opendir(native.empty() ? "." : native.c_str());
    if (!dir) return ListResult::Failed;
    std::string match = PosixPath(pattern);
    ListResult result = ListResult::Done;
    for (;;) {
        // readdir returns null both at the end and on error; only errno, cleared before each call,
        // tells them apart.
        errno = 0;
        struct dirent* item = readdir(dir);
        if (!item) {
            if (errno != 0) result = ListResult::Failed;
            break;
        }
        if (fnmatch(match.c_str(), item->d_name, FNM_CASEFOLD) != 0) continue;
        char name[260];
        // name holds 260 bytes, so entries whose Windows-1251 form is longer are skipped as well.
        if (!Cp1251FromUtf8(item->d_name, name, sizeof name)) continue;
        std::string full = native + "/" + item->d_name;
        struct stat info;
        bool isFolder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (!visit(name, isFolder, context)) break;
    }
    closedir(dir);
    return result;
}

bool TempFolder(char* out, size_t capacity) {
    const char* base = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string path = (base && *base) ? base : "/tmp";
    if (path.back() != '/') path += '/';
    return Cp1251FromUtf8(path.c_str(), out, capacity);
}

}  // namespace platform
