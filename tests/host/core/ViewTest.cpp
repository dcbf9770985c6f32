// Viewing an entry: the mode, the lowered extension, which ViewLibs play it and in
// what order, every failure with its report, and the temporary file and folder.
#include <string.h>

#include <string>
#include <vector>

#include "host/core/View.h"
#include "platform/File.h"
#include "platform/System.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

// Everything the host calls, in order, from the FormLib, the ViewLibs and the windows.
std::vector<std::string> Calls;

// A FormLib whose entry bytes are the entry's name repeated UnpackedSize times,
// cut to UnpackedSize; an entry named "broken" cannot be extracted.
std::string Content(const FileEntry& entry) {
    std::string data;
    while (data.size() < entry.UnpackedSize) data += entry.Name;
    data.resize(entry.UnpackedSize);
    return data;
}
bool TEZ_STDCALL Extract(const FileEntry* entry, HANDLE out, void* memory) {
    Calls.push_back(std::string("extract ") + (memory ? "memory" : "file"));
    if (strcmp(entry->Name, "broken") == 0) return false;
    std::string data = Content(*entry);
    if (memory) {
        memcpy(memory, data.data(), data.size());
        return true;
    }
    return data.empty() || platform::WriteAll(out, data.data(), static_cast<uint32_t>(data.size()));
}
const char* TEZ_STDCALL FormMessage() {
    return "Ошибка чтения.";
}
const FormOps Form = {nullptr, nullptr,     nullptr, nullptr, Extract,
                      nullptr, FormMessage, nullptr, nullptr, nullptr};

// Up to three fake ViewLibs with their traits; each logs what it was given and,
// during Show, what the source held.
struct FakeView {
    const char* Name;
    const char* Extensions;
    uint32_t ExtensionCount;
    int32_t Method;
    bool InfoFails, SetFails, ShowFails;
    std::string Source;  // bytes of the source at Show
    std::string Path;
};
FakeView Views[3];

template <int N>
ViewInfo* TEZ_STDCALL GetInfo(ViewInfo* info) {
    if (Views[N].InfoFails) return nullptr;
    info->Name = Views[N].Name;
    info->ExtensionCount = Views[N].ExtensionCount;
    info->Extensions = Views[N].Extensions;
    info->SourceMethod = Views[N].Method;
    return info;
}
template <int N>
bool TEZ_STDCALL SetSource(int32_t mode, uint32_t length, void* memory, const char* path,
                           const char* extension) {
    FakeView& view = Views[N];
    Calls.push_back(std::string(view.Name) + " set " + std::to_string(mode) + " " +
                    std::to_string(length) + " " + path + " " + extension);
    if (view.SetFails) return false;
    view.Path = path;
    view.Source = memory ? std::string(static_cast<const char*>(memory), length) : "";
    return true;
}
template <int N>
bool TEZ_STDCALL Show(HINSTANCE instance, HWND owner) {
    FakeView& view = Views[N];
    CHECK(static_cast<void*>(instance) == &Views[N]);
    CHECK(static_cast<void*>(owner) == &Calls);
    Calls.push_back(std::string(view.Name) + " show");
    // In file mode the file must be there, whole, while the ViewLib plays it.
    if (view.Source.empty() && !view.Path.empty()) {
        std::vector<uint8_t> bytes;
        if (ReadBytes(view.Path, &bytes)) view.Source.assign(bytes.begin(), bytes.end());
    }
    return !view.ShowFails;
}
template <int N>
const char* TEZ_STDCALL Message() {
    return N == 0 ? "Сообщение A" : N == 1 ? "Сообщение B" : "Сообщение C";
}

template <int N>
ViewLibRecord Record() {
    ViewLibRecord record = {};
    record.Module = &Views[N];
    record.Operations = {GetInfo<N>, SetSource<N>, Show<N>, Message<N>, nullptr, nullptr};
    return record;
}

struct Windows : CViewWindows {
    HWND Owner() override { return reinterpret_cast<HWND>(&Calls); }
    void BeginShow() override { Calls.push_back("disable"); }
    void EndShow(bool memoryMode) override {
        Calls.push_back(memoryMode ? "enable, list focus" : "enable, window focus");
    }
};

struct Messages : CReporter {
    std::vector<std::string> Lines;
    void Report(const char* text) override { Lines.push_back(text); }
};

FileEntry Entry(const char* name, const char* extension, uint32_t size) {
    FileEntry entry = {};
    strcpy(entry.Name, name);
    strcpy(entry.Extension, extension);
    entry.StoredSize = entry.UnpackedSize = size;
    return entry;
}

// One double click's world: the entries, up to three ViewLibs, a program folder.
struct Setup {
    std::string Folder;
    std::vector<FileEntry> Entries;
    std::vector<ViewLibRecord> Libs;
    Windows Window;
    Messages Report;

    explicit Setup(const char* tag, uint32_t viewLibs = 3) : Folder(ScratchFolder(tag)) {
        Calls.clear();
        Views[0] = {"A", "wav\0ogg", 2, MethodMemory, false, false, false, "", ""};
        Views[1] = {"B", "mod\0wav\0wav", 3, MethodFile, false, false, false, "", ""};
        Views[2] = {"C", "mp3", 1, MethodBySize, false, false, false, "", ""};
        ViewLibRecord all[] = {Record<0>(), Record<1>(), Record<2>()};
        Libs.assign(all, all + viewLibs);
    }
    CViewer Viewer() {
        ViewContext context = {&Form,
                               Entries.data(),
                               static_cast<uint32_t>(Entries.size()),
                               Libs.data(),
                               static_cast<uint32_t>(Libs.size()),
                               Folder.c_str()};
        return CViewer(context, Window, Report);
    }
    bool Auto(uint32_t e) { return Viewer().ViewEntry(e, true, -1, 16384); }
    bool Manual(uint32_t e, int32_t selected) {
        return Viewer().ViewEntry(e, false, selected, 16384);
    }
    std::string Temp() const { return Folder + "Temp\\"; }
};

}  // namespace

TEST(ModeByMethodAndSize) {
    struct Case {
        int32_t Method;
        uint32_t Size;
        ViewMode Mode;
    } cases[] = {
        {1, 100000, ViewMode::Memory}, {2, 0, ViewMode::File},    {4, 16384, ViewMode::Memory},
        {4, 16385, ViewMode::File},    {4, 0, ViewMode::Memory},  {0, 1, ViewMode::Invalid},
        {3, 1, ViewMode::Invalid},     {5, 1, ViewMode::Invalid}, {-1, 1, ViewMode::Invalid},
    };
    for (const Case& c : cases) {
        CHECK(ChooseViewMode(c.Method, c.Size, 16384) == c.Mode);
    }
}

TEST(LoweringSetsBit0x20InEveryByte) {
    struct Case {
        const char* In;
        const char* Out;
    } cases[] = {
        {"WAV", "wav"}, {"Mp3", "mp3"}, {"ЗВУК", "звук"}, {"s3m", "s3m"}, {"_", "\x7f"}, {"", ""},
    };
    for (const Case& c : cases) {
        char out[16];
        LowerExtension(c.In, out, sizeof out);
        CHECK_TEXT(out, c.Out);
    }
    char small[3];
    LowerExtension("ABCDEF", small, sizeof small);
    CHECK_TEXT(small, "ab");
}

// "WAV" matches A once and B twice (B lists it twice), in index order, each with
// its own mode and the lowered extension; C does not list it.
TEST(AutomaticViewTriesEveryViewLibAndExtension) {
    Setup world("host-view-auto");
    world.Entries = {Entry("sfx\\boom.WAV", "WAV", 40)};
    REQUIRE(world.Auto(0));
    std::string temp = world.Temp() + "boom.WAV";
    std::vector<std::string> calls = {"extract memory",
                                      "A set 1 40 sfx\\boom.WAV wav",
                                      "disable",
                                      "A show",
                                      "enable, list focus",
                                      "extract file",
                                      "B set 2 40 " + temp + " wav",
                                      "disable",
                                      "B show",
                                      "enable, window focus",
                                      "extract file",
                                      "B set 2 40 " + temp + " wav",
                                      "disable",
                                      "B show",
                                      "enable, window focus"};
    CHECK(Calls == calls);
    CHECK(world.Report.Lines.empty());
    CHECK_EQ(Views[0].Source, Content(world.Entries[0]));
    CHECK_EQ(Views[1].Source, Content(world.Entries[0]));
    CHECK(!FileExists(temp));
    CHECK(!platform::RemoveFolder(world.Temp().c_str()));  // gone already
}

// No ViewLib lists the extension, or it holds "_": nothing is shown or reported.
TEST(AutomaticViewWithoutMatchDoesNothing) {
    const char* extensions[] = {"txt", "wa_", "_", ""};
    for (const char* extension : extensions) {
        Setup world("host-view-nomatch");
        world.Entries = {Entry("a", extension, 10)};
        CHECK(world.Auto(0));
        CHECK(Calls.empty());
        CHECK(world.Report.Lines.empty());
    }
}

TEST(ManualViewHandsAnyExtensionUnchanged) {
    Setup world("host-view-manual");
    world.Entries = {Entry("Track.XYZ", "XYZ", 5)};
    REQUIRE(world.Manual(0, 0));
    std::vector<std::string> calls = {"extract memory", "A set 1 5 Track.XYZ XYZ", "disable",
                                      "A show", "enable, list focus"};
    CHECK(Calls == calls);
}

TEST(FailuresBeforeAnyCallAreReported) {
    {
        Setup world("host-view-fail", 0);
        world.Entries = {Entry("a.wav", "wav", 5)};
        CHECK(!world.Auto(0));
        CHECK(!world.Manual(0, 0));
        CHECK(world.Report.Lines ==
              std::vector<std::string>(2, "Нет загруженных библиотек просмотра."));
    }
    {
        Setup world("host-view-fail");
        world.Entries = {Entry("a.wav", "wav", 5)};
        CHECK(!world.Manual(0, -1));
        CHECK(!world.Manual(0, 3));
        CHECK(world.Report.Lines ==
              std::vector<std::string>(2, "Не выбрана библиотека просмотра."));
    }
    {
        // GetInfo fails: in automatic mode the ViewLibs after it are not tried.
        Setup world("host-view-fail");
        world.Entries = {Entry("a.wav", "wav", 5)};
        Views[1].InfoFails = true;
        CHECK(!world.Manual(0, 1));
        CHECK(!world.Auto(0));
        CHECK((world.Report.Lines ==
               std::vector<std::string>(2, "Невозможно получить информацию о библиотеке.")));
        std::vector<std::string> calls = {"extract memory", "A set 1 5 a.wav wav", "disable",
                                          "A show", "enable, list focus"};
        CHECK(Calls == calls);
    }
    {
        // A method the host does not know stops the automatic run there.
        Setup world("host-view-fail");
        world.Entries = {Entry("a.wav", "wav", 5)};
        Views[0].Method = 3;
        CHECK(!world.Auto(0));
        CHECK(Calls.empty());
        CHECK(world.Report.Lines == std::vector<std::string>{"Неверный метод."});
    }
}

TEST(MemoryModeFailures) {
    {
        Setup world("host-view-memfail");
        world.Entries = {Entry("broken", "wav", 5)};
        CHECK(!world.Manual(0, 0));
        CHECK(Calls == std::vector<std::string>{"extract memory"});
        CHECK(world.Report.Lines == std::vector<std::string>{"Ошибка чтения."});
    }
    {
        Setup world("host-view-memfail");
        world.Entries = {Entry("a.wav", "wav", 5)};
        Views[0].SetFails = true;
        CHECK(!world.Manual(0, 0));
        CHECK_EQ(Calls.size(), 2u);  // no Show
        CHECK(world.Report.Lines == std::vector<std::string>{"Сообщение A"});
    }
    {
        // Show fails: reported, and the main window is enabled again.
        Setup world("host-view-memfail");
        world.Entries = {Entry("a.wav", "wav", 5)};
        Views[0].ShowFails = true;
        CHECK(!world.Manual(0, 0));
        CHECK_EQ(Calls.back(), std::string("enable, list focus"));
        CHECK(world.Report.Lines == std::vector<std::string>{"Сообщение A"});
    }
}

// The boundary of method 4 is the buffer size itself.
TEST(BySizeBoundaryIsTheBufferSize) {
    Setup world("host-view-boundary");
    world.Entries = {Entry("a.mp3", "mp3", 16384), Entry("b.mp3", "mp3", 16385)};
    REQUIRE(world.Auto(0));
    CHECK_EQ(Calls[0], std::string("extract memory"));
    Calls.clear();
    REQUIRE(world.Auto(1));
    CHECK_EQ(Calls[0], std::string("extract file"));
    CHECK_EQ(Views[2].Source, Content(world.Entries[1]));
}

// A Temp folder and a file of the same name left behind by a killed run are
// reused and replaced, then removed.
TEST(LeftOverTempFolderIsReused) {
    Setup world("host-view-leftover");
    world.Entries = {Entry("sound\\music\\theme.wav", "wav", 30)};
    REQUIRE(platform::CreateFolder(world.Temp().c_str()));
    REQUIRE(WriteBytes(world.Temp() + "theme.wav", Pattern(5000, 3)));
    REQUIRE(world.Manual(0, 1));
    CHECK_EQ(Views[1].Path, world.Temp() + "theme.wav");
    CHECK_EQ(Views[1].Source, Content(world.Entries[0]));
    CHECK(world.Report.Lines.empty());
    CHECK(!FileExists(world.Temp() + "theme.wav"));
    CHECK(!platform::RemoveFolder(world.Temp().c_str()));
    // Memory-mode views never need the folder.
    REQUIRE(world.Manual(0, 0));
}

// A file named Temp where the folder should be: the folder cannot be made.
TEST(TempFolderThatCannotBeMade) {
    Setup world("host-view-nofolder");
    world.Entries = {Entry("a.wav", "wav", 30)};
    REQUIRE(WriteBytes(world.Folder + "Temp", Bytes("a file")));
    CHECK(!world.Manual(0, 1));
    CHECK(Calls.empty());
    CHECK(world.Report.Lines == std::vector<std::string>{"Невозможно создать путь."});
}

TEST(FileModeFailuresRemoveTheTemporaryFile) {
    for (int step = 0; step < 3; ++step) {
        Setup world("host-view-filefail");
        world.Entries = {Entry(step == 0 ? "broken" : "x\\a.mod", "mod", 30)};
        if (step == 1) Views[1].SetFails = true;
        if (step == 2) Views[1].ShowFails = true;
        CHECK(!world.Manual(0, 1));
        CHECK(world.Report.Lines ==
              std::vector<std::string>{step == 0 ? "Ошибка чтения." : "Сообщение B"});
        CHECK(!FileExists(world.Temp() + (step == 0 ? "broken" : "a.mod")));
        CHECK(!platform::RemoveFolder(world.Temp().c_str()));
        CHECK_EQ(Calls.back(), std::string(step == 2   ? "enable, window focus"
                                           : step == 1 ? "B set 2 30 " + world.Temp() + "a.mod mod"
                                                       : "extract file"));
    }
}

// The last element of an archive name becomes the file name only when it stays a
// plain file name inside the folder.
TEST(TemporaryFileNames) {
    struct Case {
        const char* Name;
        const char* Extension;
        const char* File;
    } cases[] = {
        {"sound\\music\\theme.wav", "wav", "theme.wav"},
        {"a/b/c.ogg", "ogg", "c.ogg"},
        {"plain", "", "plain"},
        {"dir\\..", "wav", "entry.wav"},
        {"..", "", "entry"},
        {"dir\\", "wav", "entry.wav"},
        {"", "mod", "entry.mod"},
        {"music\\CON.wav", "wav", "entry.wav"},
        {"x\\a:b.wav", "wav", "entry.wav"},
        {"x\\a?.wav", "w?v", "entry"},
        {"x\\trailing. ", "wav", "entry.wav"},
    };
    for (const Case& c : cases) {
        FileEntry entry = Entry(c.Name, c.Extension, 1);
        char path[260];
        REQUIRE(TemporaryFilePath("T\\", entry, path, sizeof path));
        CHECK_EQ(std::string(path), std::string("T\\") + c.File);
    }
    // Texts from the archive without their NUL stay inside their fields; a name
    // that cannot be a file name here gives "entry".
    FileEntry full = Entry("", "", 1);
    memset(full.Name, 'n', sizeof full.Name);
    memset(full.Extension, 'e', sizeof full.Extension);
    char path[260];
    REQUIRE(TemporaryFilePath("T\\", full, path, sizeof path));
    CHECK_TEXT(path, "T\\entry");
    full.Name[0] = '\\';
    full.Name[1] = 'x';
    full.Name[2] = '\0';
    REQUIRE(TemporaryFilePath("T\\", full, path, sizeof path));
    CHECK_TEXT(path, "T\\entry");
    CHECK(!TemporaryFilePath(std::string(250, 'f').c_str(), Entry("0123456789.wav", "wav", 1), path,
                             sizeof path));
}
