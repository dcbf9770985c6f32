// Path operations of the host on NUL-terminated Windows-1251 texts of at most 260
// bytes. Both "\\" and "/" separate folders.
#pragma once

#include <stddef.h>

#include <string>

class CPathTools {
public:
    // path cut right after its last separator (searched from the last character
    // down to the second); false, out unchanged, when there is none.
    static bool FolderOf(const char* path, char* out, size_t capacity);
    // The text after the last separator, or the whole path.
    static bool NameOf(const char* path, char* out, size_t capacity);
    // Splits at the last "." (from the last character down to the second); with no
    // such dot base gets the whole name and extension is emptied. extension may be null.
    static bool SplitExtension(const char* name, char* base, size_t baseCapacity, char* extension,
                               size_t extensionCapacity);
    // Cuts path in place right after its last separator; false when there is none.
    static bool CutToFolder(char* path);
    // Appends "\\" unless the text ends with a separator; false for an empty text or
    // when there is no room.
    static bool EnsureTrailingSeparator(char* path, size_t capacity);
    // The folder element of path that starts at *position, ended with "\\"; *position
    // moves past its separator. False when the text ends before a separator.
    static bool NextComponent(const char* path, char* component, size_t capacity, size_t* position);
    // Creates, below base, every folder named in the folder part of relative, one
    // level after the other. base itself must exist. False when relative has no
    // separator or a path would not fit in 260 bytes.
    static bool CreatePath(const char* base, const char* relative);
    // The open-file dialog's filter list: the FormLib's "+"-separated pairs, then
    // "All files" with "*.*", every "+" a NUL, ended by two NULs.
    static std::string OpenFilter(const char* filter);

    static bool IsSeparator(char c) { return c == '\\' || c == '/'; }
};
