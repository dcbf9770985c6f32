/*
 * Implements modules, folders and program paths on the wide Win32 calls. Wide converts each
 * incoming path to UTF-16, and W hands it to Windows. Narrow turns each outgoing path or name back
 * into Windows-1251 and fails for characters outside it.
 */
#include "../System.h"

#include <windows.h>

#include <string.h>

#include "../CodePage.h"

namespace platform {
namespace {

std::u16string Wide(const char* text) {
    return Utf16FromCp1251(text);
}
const wchar_t* W(const std::u16string& text) {
    // Valid on Windows, where wchar_t is 16 bits and holds UTF-16.
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
bool Narrow(const wchar_t* text, char* out, size_t capacity) {
    return Cp1251FromUtf16(reinterpret_cast<const char16_t*>(text), out, capacity);
}

}  // namespace

Module OpenModule(const char* path) {
    return LoadLibraryW(W(Wide(path)));
}

void* FindExport(Module module, const char* decoratedName) {
    // The decorated name is looked up exactly as given.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), decoratedName));
}

void CloseModule(Module module) {
    FreeLibrary(static_cast<HMODULE>(module));
}

const char* ModuleSuffix() {
    return ".dll";
}

bool ProgramPath(char* out, size_t capacity) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut short.
    if (n == 0 || n >= MAX_PATH) return false;
    return Narrow(path, out, capacity);
}

bool ModulePathOf(const void* address, char* out, size_t capacity) {
    HMODULE module = nullptr;
    // The module is found without taking a reference, so no FreeLibrary has to follow.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module))
        return false;
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    return Narrow(path, out, capacity);
}

bool SetCurrentFolder(const char* path) {
    return SetCurrentDirectoryW(W(Wide(path))) != 0;
}

bool CreateFolder(const char* path) {
    std::u16string wide = Wide(path);
    if (CreateDirectoryW(W(wide), nullptr)) return true;
    DWORD attributes = GetFileAttributesW(W(wide));
    // As on POSIX, a folder already there counts as success; a file of that name does not.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFolder(const char* path) {
    return RemoveDirectoryW(W(Wide(path))) != 0;
}

ListResult ListFolder(const char* folder, const char* pattern, ListVisitor visit, void* context) {
    std::u16string query = Wide(folder);
    // A separator goes in only between a non-empty folder and the pattern: "Plugins" and "*.dll"
    // give "Plugins\*.dll", while an empty folder searches the current one.
    if (!query.empty() && query.back() != u'\\' && query.back() != u'/') query += u'\\';
    query += Wide(pattern);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(W(query), &found);
    if (find == INVALID_HANDLE_VALUE) {
        // No matching entry is an empty listing, not a failure.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? ListResult::Done : ListResult::Failed;
    }
    ListResult result = ListResult::Done;
    for (;;) {
        char name[MAX_PATH];
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // FindFirstFileW already delivered the first entry, so each pass visits the entry in found
        // before asking for the next.
        if (Narrow(found.cFileName, name, sizeof name) && !visit(name, isFolder, context)) break;
        if (!FindNextFileW(find, &found)) {
            if (GetLastError() != ERROR_NO_MORE_FILES) result = ListResult::Failed;
            break;
        }
    }
    FindClose(find);
    return result;
}

bool TempFolder(char* out, size_t capacity) {
    wchar_t path[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, path);
    // GetTempPathW returns the length without its NUL, or the size it needs when the buffer is too
    // small, so anything above MAX_PATH means nothing usable was written.
    if (n == 0 || n > MAX_PATH) return false;
    return Narrow(path, out, capacity);
}

}  // namespace platform
