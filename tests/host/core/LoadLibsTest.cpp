// The plug-in loader over real modules: the GSC FormLib and the test fakes.
#include <string.h>

#include <algorithm>

#include "host/core/LoadLibs.h"
#include "platform/System.h"
#include "tests/support/Check.h"
#include "tests/support/FormLibClient.h"
#include "tests/support/TestFiles.h"

namespace {

std::string FakePath(const char* name) {
    return ProgramFolder() + "hostfakes" + Separator + name + platform::ModuleSuffix();
}

bool CopyModule(const std::string& from, const std::string& folder, const char* name) {
    std::vector<uint8_t> bytes;
    return ReadBytes(from, &bytes) && WriteBytes(folder + name + platform::ModuleSuffix(), bytes);
}

// A plug-in folder holding the named fakes (and the GSC FormLib when asked).
std::string PluginFolder(const char* tag, std::vector<const char*> fakes, bool gsc) {
    std::string folder = ScratchFolder(tag);
    for (const char* fake : fakes) CopyModule(FakePath(fake), folder, fake);
    if (gsc) CopyModule(PluginPath("TEZF_GSC_Cossacks"), folder, "TEZF_GSC_Cossacks");
    return folder;
}

bool Collect(const char* name, bool, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(name);
    return true;
}

// The module file names of the folder in the order the system lists them.
std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    std::string pattern = std::string("*") + platform::ModuleSuffix();
    platform::ListFolder(folder.c_str(), pattern.c_str(), Collect, &names);
    for (std::string& name : names) name.resize(name.size() - strlen(platform::ModuleSuffix()));
    return names;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(b);
        }
    }
    return lines;
}

std::vector<std::string> FormNames(CLoadLibs& loader) {
    std::vector<std::string> names;
    for (FormLibRecord& row : loader.FormLibs) {
        FormInfo info = {};
        row.Operations.GetInfo(&info);
        names.push_back(info.ShortName);
    }
    return names;
}

std::vector<std::string> ViewNames(CLoadLibs& loader) {
    std::vector<std::string> names;
    for (ViewLibRecord& row : loader.ViewLibs) {
        ViewInfo info = {};
        row.Operations.GetInfo(&info);
        names.push_back(info.Name);
    }
    return names;
}

// The libraries of the listing that should bind, in listing order, by their names.
std::vector<std::string> Expected(const std::vector<std::string>& listing,
                                  const std::vector<std::pair<std::string, std::string>>& keep) {
    std::vector<std::string> names;
    for (const std::string& file : listing) {
        for (const auto& k : keep) {
            if (k.first == file) names.push_back(k.second);
        }
    }
    return names;
}

}  // namespace

// Wrong version, a missing export, a failed init and a file that is no library are
// left out; a library with both kinds is bound in each role; rows keep listing order.
TEST(LoaderBindsValidLibrariesOnly) {
    std::string folder = PluginFolder("host-loader",
                                      {"TEZF_FakeSix", "TEZF_FakeVersion2", "TEZF_FakeInitFails",
                                       "TEZF_FakeNoDelete", "TEZV_FakeView", "TEZX_FakeBoth"},
                                      true);
    WriteBytes(folder + "garbage" + platform::ModuleSuffix(), Bytes("not a library"));
    std::vector<std::string> listing = ListingOrder(folder);
    std::string log = folder + "fakes.log";
    {
        CLoadLibs loader;
        REQUIRE(loader.ScanFormLibs(folder.c_str()));
        REQUIRE(loader.ScanViewLibs(folder.c_str()));
        CHECK(FormNames(loader) == Expected(listing, {{"TEZF_GSC_Cossacks", "GSC Cossacks"},
                                                      {"TEZF_FakeSix", "FakeSix"},
                                                      {"TEZX_FakeBoth", "FakeBoth"}}));
        CHECK(ViewNames(loader) ==
              Expected(listing, {{"TEZV_FakeView", "FakeView"}, {"TEZX_FakeBoth", "FakeBoth"}}));
        for (FormLibRecord& row : loader.FormLibs) CHECK_EQ(row.Version, 1u);

        // The failed init was undone at once; nothing else reached that library.
        std::vector<std::string> lines = Lines(log);
        std::vector<std::string> initFails;
        for (const std::string& line : lines) {
            if (line.find("TEZF_FakeInitFails") == 0) initFails.push_back(line);
        }
        CHECK_EQ(initFails.size(), 2u);
        if (initFails.size() == 2) {
            CHECK_EQ(initFails[0], "TEZF_FakeInitFails form init " + folder);
            CHECK_TEXT(initFails[1].c_str(), "TEZF_FakeInitFails form delete");
        }
        for (const std::string& line : lines) {
            CHECK(line.find("TEZF_FakeVersion2") == std::string::npos);
            CHECK(line.find("TEZF_FakeNoDelete") == std::string::npos);
        }
        WriteBytes(log, {});
        loader.FreeFormLibs();
        CHECK_EQ(loader.FormLibCount(), 0u);
        CHECK_EQ(loader.ViewLibCount(), 2u);
    }
    // FreeFormLibs unbound the two fakes; the destructor the ViewLibs.
    std::vector<std::string> lines = Lines(log);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {"TEZF_FakeSix form delete", "TEZV_FakeView view delete",
                                         "TEZX_FakeBoth form delete", "TEZX_FakeBoth view delete"};
    CHECK(lines == expected);
}

TEST(LoaderFolderWithoutTrailingSeparator) {
    std::string folder = PluginFolder("host-loader-nosep", {"TEZF_FakeSix"}, true);
    std::string bare = folder.substr(0, folder.size() - 1);
    CLoadLibs loader;
    CHECK(loader.ScanFormLibs(bare.c_str()));
    CHECK_EQ(loader.FormLibCount(), 2u);
    // The library is told the folder with its separator.
    std::vector<std::string> lines = Lines(folder + "fakes.log");
    CHECK(lines.size() == 1 && lines[0] == "TEZF_FakeSix form init " + bare + "\\");
}

TEST(LoaderNothingToBind) {
    CLoadLibs loader;
    std::string empty = ScratchFolder("host-loader-empty");
    CHECK(!loader.ScanFormLibs(empty.c_str()));
    CHECK(!loader.ScanViewLibs(empty.c_str()));
    std::string missing = empty + "missing" + Separator;
    CHECK(!loader.ScanFormLibs(missing.c_str()));
    // Only libraries of the other kind.
    std::string views = PluginFolder("host-loader-views", {"TEZV_FakeView"}, false);
    CHECK(!loader.ScanFormLibs(views.c_str()));
    CHECK(loader.ScanViewLibs(views.c_str()));
    CHECK_EQ(loader.FormLibCount(), 0u);
    CHECK_EQ(loader.ViewLibCount(), 1u);
}
