// Path splitting, joining and folder creation.
#include <string.h>

#include "host/core/PathTools.h"
#include "platform/System.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

// The scratch folder is made on the first call and kept in a static, so every test in this file
// works in the same folder.
const std::string& Folder() {
    static std::string folder = ScratchFolder("host-paths");
    return folder;
}

// The callback accepts each entry, so the listing runs to the end; it exists only so that a
// successful listing can serve as an existence check.
bool Ignore(const char*, bool, void*) {
    return true;
}

// A folder counts as present only when listing it ends in Done; the callers pass the path with its
// trailing separator.
bool FolderExists(const std::string& path) {
    return platform::ListFolder(path.c_str(), "*", Ignore, nullptr) == platform::ListResult::Done;
}

}  // namespace

// FolderOf keeps everything up to and including the last separator of either kind, and NameOf
// keeps what follows it. Without a usable separator, FolderOf returns false and NameOf yields the
// whole path.
TEST(PathFolderAndName) {
    struct {
        const char* Path;
        bool HasFolder;
        const char* Folder;
        const char* Name;
    } cases[] = {
        {"C:\\Games\\Tez\\TezMain.exe", true, "C:\\Games\\Tez\\", "TezMain.exe"},
        {"/home/tez/TezMain", true, "/home/tez/", "TezMain"},
        {"dir/sub\\file", true, "dir/sub\\", "file"},
        {"TezMain.exe", false, "unchanged", "TezMain.exe"},
        // The first character is never taken as the separator.
        {"\\TezMain.exe", false, "unchanged", "\\TezMain.exe"},
        {"C:\\", true, "C:\\", ""},
    };
    for (const auto& c : cases) {
        // The folder buffer starts as "unchanged", so a false result can be checked to leave the
        // buffer untouched.
        char folder[260] = "unchanged", name[260];
        CHECK_EQ(CPathTools::FolderOf(c.Path, folder, sizeof folder), c.HasFolder);
        CHECK_TEXT(folder, c.Folder);
        CHECK(CPathTools::NameOf(c.Path, name, sizeof name));
        CHECK_TEXT(name, c.Name);
    }
}

// The split is at the last dot: "archive.tar.gz" gives "archive.tar" and "gz". A leading dot is
// not an extension, and a trailing dot is dropped, leaving an empty extension.
TEST(PathSplitExtension) {
    struct {
        const char* Name;
        const char* Base;
        const char* Extension;
    } cases[] = {
        {"TezMain.exe", "TezMain", "exe"},
        {"archive.tar.gz", "archive.tar", "gz"},
        {"noext", "noext", ""},
        {".cfg", ".cfg", ""},
        {"trail.", "trail", ""},
    };
    for (const auto& c : cases) {
        // The extension buffer starts as "old" so the cases without an extension prove it is
        // cleared to "".
        char base[260], extension[260] = "old";
        CHECK(CPathTools::SplitExtension(c.Name, base, sizeof base, extension, sizeof extension));
        CHECK_TEXT(base, c.Base);
        CHECK_TEXT(extension, c.Extension);
    }
    char base[260];
    // A null extension buffer with size 0 is accepted, and only the base is written.
    CHECK(CPathTools::SplitExtension("a.b", base, sizeof base, nullptr, 0));
    CHECK_TEXT(base, "a");
}

TEST(PathCutAndTrailingSeparator) {
    char path[260] = "C:\\Tez\\file.txt";
    // CutToFolder truncates in place just after the last separator; with no separator it returns
    // false and leaves the text.
    CHECK(CPathTools::CutToFolder(path));
    CHECK_TEXT(path, "C:\\Tez\\");
    char none[260] = "file.txt";
    CHECK(!CPathTools::CutToFolder(none));
    CHECK_TEXT(none, "file.txt");

    // A backslash is appended only when the last character is not already a separator; a forward
    // slash counts as one, and an empty string fails.
    struct {
        const char* Before;
        bool Result;
        const char* After;
    } cases[] = {
        {"C:\\Games", true, "C:\\Games\\"},
        {"C:\\Games\\", true, "C:\\Games\\"},
        {"C:/Games/", true, "C:/Games/"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        char buffer[260];
        strcpy(buffer, c.Before);
        CHECK_EQ(CPathTools::EnsureTrailingSeparator(buffer, sizeof buffer), c.Result);
        CHECK_TEXT(buffer, c.After);
    }
    // Eight bytes holding seven characters leave no room for a separator plus NUL, so the call
    // fails without touching the text.
    char full[8] = "1234567";
    CHECK(!CPathTools::EnsureTrailingSeparator(full, sizeof full));
    CHECK_TEXT(full, "1234567");
}

// Each folder component comes back ending in a backslash, even where the path used '/'. The final
// name "a.bmp" is never returned, so the walk stops at position 13+4+6 = 23, just past the last
// separator.
TEST(PathNextComponent) {
    const char* path = "GSC Cossacks\\gfx/units\\a.bmp";
    char component[260];
    size_t position = 0;
    std::vector<std::string> parts;
    while (CPathTools::NextComponent(path, component, sizeof component, &position)) {
        parts.push_back(component);
    }
    CHECK_EQ(parts.size(), 3u);
    if (parts.size() == 3) {
        CHECK_TEXT(parts[0].c_str(), "GSC Cossacks\\");
        CHECK_TEXT(parts[1].c_str(), "gfx\\");
        CHECK_TEXT(parts[2].c_str(), "units\\");
    }
    CHECK_EQ(position, strlen("GSC Cossacks\\gfx/units\\"));
    // A component that does not fit the buffer ends the walk.
    char small[4];
    position = 0;
    CHECK(!CPathTools::NextComponent(path, small, sizeof small, &position));
    CHECK_EQ(position, 0u);
}

// Every folder before the last separator is created under the base; the part after it is treated
// as a file name and never created.
TEST(PathCreatePath) {
    std::string base = Folder();
    CHECK(CPathTools::CreatePath(base.c_str(), "GSC Cossacks\\gfx\\units\\a.bmp"));
    CHECK(
        FolderExists(base + "GSC Cossacks" + Separator + "gfx" + Separator + "units" + Separator));
    CHECK(!FileExists(base + "GSC Cossacks" + Separator + "gfx" + Separator + "units" + Separator +
                      "a.bmp"));
    // Again over existing folders.
    CHECK(CPathTools::CreatePath(base.c_str(), "GSC Cossacks/gfx/b.bmp"));
    // No separator: nothing is created.
    CHECK(!CPathTools::CreatePath(base.c_str(), "plain.txt"));
    // The base itself is never created.
    std::string missing = base + "missing" + Separator;
    // The call reports success even though the base stays absent, so its result says nothing about
    // the base existing.
    CHECK(CPathTools::CreatePath(missing.c_str(), "Short\\a.txt"));
    CHECK(!FolderExists(missing));
    // A path that would not fit in 260 bytes stops there.
    std::string deep(300, 'd');
    // Three hundred characters plus "\x" cannot fit in 260 bytes together with the base, so the
    // call fails.
    CHECK(!CPathTools::CreatePath(base.c_str(), (deep + "\\x").c_str()));
}

// Each '+' becomes a NUL, and an "All files" / "*.*" pair is appended. The literal's own NUL makes
// sizeof include the final double NUL, so the size check also proves that ending.
TEST(PathOpenFilter) {
    std::string filter = CPathTools::OpenFilter("GSC Pack(.gsc)+*.gsc+");
    const char expected[] = "GSC Pack(.gsc)\0*.gsc\0All files\0*.*\0";
    CHECK_EQ(filter.size(), sizeof expected);
    CHECK(filter == std::string(expected, sizeof expected));
    // A ';' inside a pattern is kept as it is, so one entry can list several patterns.
    std::string two = CPathTools::OpenFilter("A+*.a+B+*.b;*.c+");
    const char expectedTwo[] = "A\0*.a\0B\0*.b;*.c\0All files\0*.*\0";
    CHECK(two == std::string(expectedTwo, sizeof expectedTwo));
}
