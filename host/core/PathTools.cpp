/*
 * Path helpers on fixed 260-byte char buffers, with both separators accepted everywhere.
 * LastSeparator and CopyPart back FolderOf and NameOf. CreatePath combines CutToFolder,
 * NextComponent and AppendText to build a relative folder chain under base, one level at a time.
 * OpenFilter turns the "+"-separated filter into the NUL-separated list of the open-file dialog.
 */
#include "PathTools.h"

#include <string.h>

#include "Text.h"
#include "platform/System.h"

namespace {

// Position of the last separator from the last character down to the second; 0 for none.
size_t LastSeparator(const char* path) {
    // Stops before index 0, so a separator as the first character is never found and "\\name" has
    // no folder; "a\\b" gives 1.
    for (size_t i = strlen(path); i > 1; --i) {
        if (CPathTools::IsSeparator(path[i - 1])) return i - 1;
    }
    return 0;
}

bool CopyPart(char* out, size_t capacity, const char* text, size_t length) {
    // The length must leave a byte for the NUL, so a 260-byte buffer holds at most 259 characters.
    if (length >= capacity) return false;
    memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

}  // namespace

bool CPathTools::FolderOf(const char* path, char* out, size_t capacity) {
    size_t at = LastSeparator(path);
    // at + 1 keeps the separator: "C:\\x\\f.txt" gives "C:\\x\\".
    return at != 0 && CopyPart(out, capacity, path, at + 1);
}

bool CPathTools::NameOf(const char* path, char* out, size_t capacity) {
    size_t at = LastSeparator(path);
    // With no separator after the first character, the whole path is the name.
    const char* name = at != 0 ? path + at + 1 : path;
    return CopyText(out, capacity, name);
}

bool CPathTools::SplitExtension(const char* name, char* base, size_t baseCapacity, char* extension,
                                size_t extensionCapacity) {
    size_t length = strlen(name);
    size_t dot = 0;
    // Stopping before index 0 keeps a leading dot in the name, so ".cfg" has no extension;
    // "a.tar.gz" splits into "a.tar" and "gz".
    for (size_t i = length; i > 1; --i) {
        if (name[i - 1] == '.') {
            dot = i - 1;
            break;
        }
    }
    if (dot == 0) {
        if (extension && extensionCapacity) extension[0] = '\0';
        return CopyText(base, baseCapacity, name);
    }
    bool ok = CopyPart(base, baseCapacity, name, dot);
    // The extension is copied even when base did not fit; the result is false if either copy
    // failed.
    if (extension) ok = CopyText(extension, extensionCapacity, name + dot + 1) && ok;
    return ok;
}

bool CPathTools::CutToFolder(char* path) {
    // Unlike LastSeparator this also checks the first character, so "\\x" is cut to "\\".
    for (size_t i = strlen(path); i > 0; --i) {
        if (IsSeparator(path[i - 1])) {
            path[i] = '\0';
            return true;
        }
    }
    return false;
}

bool CPathTools::EnsureTrailingSeparator(char* path, size_t capacity) {
    size_t length = strlen(path);
    if (length == 0) return false;
    if (IsSeparator(path[length - 1])) return true;
    // Room is needed for both the backslash and the NUL.
    if (length + 1 >= capacity) return false;
    path[length] = '\\';
    path[length + 1] = '\0';
    return true;
}

bool CPathTools::NextComponent(const char* path, char* component, size_t capacity,
                               size_t* position) {
    size_t start = *position;
    // A position past the end is refused. At the end exactly, the loop finds no separator, so a
    // trailing part without a separator is never returned.
    if (start > strlen(path)) return false;
    for (size_t i = start; path[i]; ++i) {
        if (!IsSeparator(path[i])) continue;
        // length + 2 covers the appended backslash and the NUL; a doubled separator yields an
        // empty component, which comes out as a lone backslash.
        size_t length = i - start;
        if (length + 2 > capacity) return false;
        memcpy(component, path + start, length);
        component[length] = '\\';
        component[length + 1] = '\0';
        *position = i + 1;
        return true;
    }
    return false;
}

bool CPathTools::CreatePath(const char* base, const char* relative) {
    char working[260];
    char built[260];
    // Dropping the file name leaves every folder level followed by a separator, so "a\\b\\f.txt"
    // yields "a\\" and then "b\\".
    if (!CopyText(working, sizeof working, relative) || !CutToFolder(working)) return false;
    if (!CopyText(built, sizeof built, base)) return false;
    char component[260];
    size_t position = 0;
    while (NextComponent(working, component, sizeof component, &position)) {
        // Components are appended as they stand, so base is expected to end with its own
        // separator; built grows by one level before each CreateFolder.
        if (!AppendText(built, sizeof built, component)) return false;
        // An existing folder, or one that cannot be made, shows when the file is opened.
        platform::CreateFolder(built);
    }
    return true;
}

std::string CPathTools::OpenFilter(const char* filter) {
    // Every "+" becomes a NUL; the last one, from "*.*+", together with the NUL appended below,
    // closes the list with two NULs, and the string's size counts the embedded NULs.
    std::string list = std::string(filter) + "All files+*.*+";
    for (char& c : list) {
        if (c == '+') c = '\0';
    }
    list += '\0';
    return list;
}
