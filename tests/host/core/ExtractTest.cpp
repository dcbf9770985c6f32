// The extraction run: order, counts, the stop button, layouts, and the entries it
// must not write.
#include <string.h>

#include <string>
#include <vector>

#include "host/core/Extract.h"
#include "platform/File.h"
#include "platform/System.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

// A FormLib in the test program: each entry's bytes are "<Name>!" repeated
// StoredSize times; an entry named "fail" cannot be extracted.
std::vector<std::string> Extracted;
uint32_t BufferSize = 0;

FormInfo* TEZ_STDCALL GetInfo(FormInfo* info) {
    info->ShortName = "Fake Short";
    return info;
}
uint32_t TEZ_STDCALL SetBufferSize(uint32_t size) {
    return BufferSize = size;
}
bool TEZ_STDCALL ExtractEntry(const FileEntry* entry, HANDLE out, void* memory) {
    Extracted.push_back(entry->Name);
    if (memory || strcmp(entry->Name, "fail") == 0) return false;
    std::string data;
    for (uint32_t i = 0; i < entry->StoredSize; ++i) data += std::string(entry->Name) + "!";
    return data.empty() || platform::WriteAll(out, data.data(), static_cast<uint32_t>(data.size()));
}
const char* TEZ_STDCALL Message() {
    return "Ошибка записи данных.";
}

const FormOps Ops = {GetInfo, nullptr, nullptr, nullptr, ExtractEntry,
                     nullptr, Message, nullptr, nullptr, SetBufferSize};

std::string Expected(const char* name, uint32_t repeat) {
    std::string data;
    for (uint32_t i = 0; i < repeat; ++i) data += std::string(name) + "!";
    return data;
}

FileEntry Entry(const char* name, const char* extension = "", uint32_t size = 1) {
    FileEntry entry = {};
    strcpy(entry.Name, name);
    strcpy(entry.Extension, extension);
    entry.StoredSize = entry.UnpackedSize = size;
    return entry;
}

struct Progress : CExtractProgress {
    std::vector<std::string> Calls;
    int StopAtPump = -1;  // the click is handled while this entry's message is pumped
    int Pumps = 0;
    bool Stop = false;
    void Begin() override {
        Stop = false;
        Pumps = 0;
        Calls.push_back("begin");
    }
    void Show(const char* path, uint32_t number, uint32_t total) override {
        Calls.push_back(std::to_string(number) + " of " + std::to_string(total) + " " + path);
    }
    bool StopRequested() override { return Stop; }
    void Pump() override {
        if (Pumps++ == StopAtPump) Stop = true;
    }
    void End() override { Calls.push_back("end"); }
};

struct Messages : CReporter {
    std::vector<std::string> Lines;
    void Report(const char* text) override { Lines.push_back(text); }
};

std::string Text(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, &bytes)) return "(missing)";
    return std::string(bytes.begin(), bytes.end());
}

// Separators of entry names as the system writes them.
std::string Local(std::string path) {
    for (char& c : path) {
        if (c == '\\' || c == '/') c = Separator;
    }
    return path;
}

struct Run {
    std::string Folder;
    std::vector<FileEntry> Entries;
    std::vector<uint32_t> Order;
    bool UseOrder = false;
    uint8_t Layout = 1;
    Progress Dialog;
    Messages Report;
    ExtractOutcome Outcome;

    explicit Run(const char* tag) : Folder(ScratchFolder(tag)) {}
    bool Go() {
        Extracted.clear();
        ExtractRequest request = {
            &Ops,
            Entries.data(),
            UseOrder ? Order.data() : nullptr,
            UseOrder ? static_cast<uint32_t>(Order.size()) : static_cast<uint32_t>(Entries.size()),
            Folder.c_str(),
            Layout,
            65536};
        return RunExtraction(request, Dialog, Report, &Outcome);
    }
    std::string Out(const char* relative) const {
        return Folder + "Fake Short" + Separator + Local(relative);
    }
};

}  // namespace

// Directory order, the counter of every entry, one file per entry below the
// FormLib's folder, and "Извлечено : %d" at the end.
TEST(ExtractAllInDirectoryOrder) {
    Run run("host-extract-all");
    run.Entries = {Entry("readme.txt", "txt", 2), Entry("gfx\\units\\a.bmp", "bmp", 3),
                   Entry("empty.dat", "dat", 0)};
    // An older, longer file at a destination is replaced completely.
    platform::CreateFolder((run.Folder + "Fake Short").c_str());
    WriteBytes(run.Out("readme.txt"), Pattern(5000, 1));
    REQUIRE(run.Go());
    CHECK_EQ(BufferSize, 65536u);
    std::vector<std::string> calls = {"begin", "0 of 3 " + run.Folder + "Fake Short\\readme.txt",
                                      "1 of 3 " + run.Folder + "Fake Short\\gfx\\units\\a.bmp",
                                      "2 of 3 " + run.Folder + "Fake Short\\empty.dat", "end"};
    CHECK(run.Dialog.Calls == calls);
    CHECK_EQ(Text(run.Out("readme.txt")), Expected("readme.txt", 2));
    CHECK_EQ(Text(run.Out("gfx\\units\\a.bmp")), Expected("gfx\\units\\a.bmp", 3));
    CHECK_EQ(Text(run.Out("empty.dat")), std::string());
    CHECK(run.Report.Lines == std::vector<std::string>{"Извлечено : 3"});
    CHECK_EQ(run.Outcome.Extracted, 3u);
}

TEST(ExtractSelectedInSelectionOrder) {
    Run run("host-extract-selected");
    run.Entries = {Entry("a.txt"), Entry("b.txt"), Entry("c.txt")};
    run.UseOrder = true;
    run.Order = {2, 0};
    REQUIRE(run.Go());
    CHECK(Extracted == (std::vector<std::string>{"c.txt", "a.txt"}));
    CHECK(!FileExists(run.Out("b.txt")));
    CHECK(run.Report.Lines == std::vector<std::string>{"Извлечено : 2"});

    // Nothing selected: the dialog opens and closes, and 0 is reported.
    run.Order.clear();
    run.Dialog.Calls.clear();
    REQUIRE(run.Go());
    CHECK(run.Dialog.Calls == (std::vector<std::string>{"begin", "end"}));
    CHECK(run.Report.Lines.back() == "Извлечено : 0");
}

// A click handled while entry k's message is pumped: k is still written, the
// folders of k + 1 are made, and the run ends before k + 1's file is opened.
TEST(ExtractStopTakesEffectOneEntryLate) {
    Run run("host-extract-stop");
    run.Entries = {Entry("one\\a.txt"), Entry("two\\b.txt"), Entry("three\\c.txt"),
                   Entry("four\\d.txt")};
    run.Dialog.StopAtPump = 1;
    CHECK(run.Go());
    CHECK(run.Outcome.Stopped);
    CHECK(Extracted == (std::vector<std::string>{"one\\a.txt", "two\\b.txt"}));
    CHECK(FileExists(run.Out("two\\b.txt")));
    CHECK(!FileExists(run.Out("three\\c.txt")));
    CHECK(WriteBytes(run.Out("three\\probe"), Bytes("folder exists")));
    CHECK(!WriteBytes(run.Out("four\\probe"), Bytes("folder missing")));
    CHECK(run.Dialog.Calls.back() == "end");
    CHECK(run.Report.Lines == std::vector<std::string>{"Извлечено : 2"});
}

TEST(ExtractEntryFailureStopsTheRun) {
    Run run("host-extract-fail");
    run.Entries = {Entry("a.txt"), Entry("fail"), Entry("c.txt")};
    CHECK(!run.Go());
    CHECK(Extracted == (std::vector<std::string>{"a.txt", "fail"}));
    CHECK(run.Report.Lines == (std::vector<std::string>{"Ошибка записи данных.", "Извлечено : 1"}));
}

// A file that cannot be opened is reported with its path and never counted.
TEST(ExtractOutputThatCannotBeOpened) {
    Run run("host-extract-noopen");
    std::string missing = run.Folder + "missing" + Separator;
    run.Folder = missing;
    run.Entries = {Entry("a.txt"), Entry("b.txt")};
    CHECK(!run.Go());
    CHECK(Extracted.empty());
    CHECK(run.Report.Lines ==
          (std::vector<std::string>{"Невозможно создать файл: " + missing + "Fake Short\\a.txt",
                                    "Извлечено : 0"}));
    CHECK_EQ(run.Outcome.Extracted, 0u);
}

// Names that would leave the extraction folder, or that Windows cannot hold as a
// file, are skipped with a message naming them; the rest of the run goes on.
TEST(ExtractSkipsUnsafeNames) {
    Run run("host-extract-unsafe");
    run.Folder += std::string("root") + Separator;
    platform::CreateFolder(run.Folder.c_str());
    const char* unsafe[] = {"..\\evil.txt",  "a\\..\\..\\evil.txt",
                            "C:\\evil.txt",  "C:evil.txt",
                            "\\evil.txt",    "/evil.txt",
                            "a\\.. \\b.txt", "a\\...\\b.txt",
                            "a\\.\\b.txt",   "dir\\",
                            "a\\\\b.txt",    "con.txt",
                            "x\\LPT1",       "a\\b|c.txt",
                            "a?.txt",        ""};
    run.Entries.push_back(Entry("good.txt"));
    for (const char* name : unsafe) run.Entries.push_back(Entry(name));
    run.Entries.push_back(Entry("dir\\last.txt"));
    CHECK(!run.Go());
    CHECK(Extracted == (std::vector<std::string>{"good.txt", "dir\\last.txt"}));
    size_t count = sizeof unsafe / sizeof unsafe[0];
    REQUIRE(run.Report.Lines.size() == count + 2);
    for (size_t i = 0; i < count; ++i) {
        CHECK_EQ(run.Report.Lines[i], std::string("Недопустимое имя, файл пропущен: ") + unsafe[i]);
    }
    CHECK_EQ(run.Report.Lines[count], std::string("Пропущено файлов: 16."));
    CHECK_EQ(run.Report.Lines[count + 1], std::string("Извлечено : 2"));
    CHECK_EQ(run.Outcome.Skipped, 16u);
    CHECK(!FileExists(run.Folder + ".." + Separator + "evil.txt"));
    CHECK(!FileExists(run.Folder + "evil.txt"));
}

TEST(SafeEntryNames) {
    const char* safe[] = {
        "a.txt",   "gfx\\units\\a.bmp", "gfx/a.bmp", "..a",  "a..b", "Ящик\\письмо.txt",
        ".hidden", "console.txt",       "com10",     "nul_x"};
    for (const char* name : safe) CHECK(SafeEntryName(name));
    const char* unsafe[] = {"..",     ".",      "a\\..", "a\\ ", "tail.", "NUL",  "aux.wav",
                            "Com3.x", "a\\b<c", "a>b",   "a\"b", "a*b",   "a\tb", "a:b"};
    for (const char* name : unsafe) CHECK(!SafeEntryName(name));
}

// A destination that does not fit in 260 bytes is refused with the entry's name.
TEST(ExtractSkipsPathsTooLong) {
    Run run("host-extract-long");
    std::string shortEnough(259 - run.Folder.size() - strlen("Fake Short\\"), 'n');
    std::string tooLong = shortEnough + "x";
    run.Entries = {Entry(tooLong.c_str()), Entry(shortEnough.c_str())};
    CHECK(!run.Go());
    CHECK(Extracted == std::vector<std::string>{shortEnough});
    CHECK(run.Report.Lines ==
          (std::vector<std::string>{"Слишком длинный путь, файл пропущен: " + tooLong,
                                    "Пропущено файлов: 1.", "Извлечено : 1"}));
}

// Layout 2: one folder per extension, entries without one in a folder of their own;
// a name met twice gets a number instead of overwriting, in both layouts.
TEST(ExtractLayoutsAndNameClashes) {
    Run byFolders("host-extract-layout1");
    byFolders.Entries = {Entry("a.txt", "txt", 1), Entry("A.TXT", "TXT", 2),
                         Entry("a (2).txt", "txt", 3), Entry("a.txt", "txt", 4)};
    REQUIRE(byFolders.Go());
    CHECK_EQ(Text(byFolders.Out("a.txt")), Expected("a.txt", 1));
    CHECK_EQ(Text(byFolders.Out("A (2).TXT")), Expected("A.TXT", 2));
    // "a (2).txt" of the archive is taken now, so it gets "a (2) (2).txt".
    CHECK_EQ(Text(byFolders.Out("a (2) (2).txt")), Expected("a (2).txt", 3));
    CHECK_EQ(Text(byFolders.Out("a (3).txt")), Expected("a.txt", 4));
    std::string base = byFolders.Folder + "Fake Short\\";
    CHECK(byFolders.Report.Lines ==
          (std::vector<std::string>{"Файл A.TXT сохранён под именем " + base + "A (2).TXT",
                                    "Файл a (2).txt сохранён под именем " + base + "a (2) (2).txt",
                                    "Файл a.txt сохранён под именем " + base + "a (3).txt",
                                    "Извлечено : 4"}));
    CHECK_EQ(byFolders.Outcome.Renamed, 3u);

    Run byFormats("host-extract-layout2");
    byFormats.Layout = 2;
    byFormats.Entries = {Entry("gfx\\a.bmp", "bmp", 1), Entry("snd\\b.wav", "wav", 1),
                         Entry("docs\\readme", "", 1), Entry("other\\a.bmp", "bmp", 2)};
    REQUIRE(byFormats.Go());
    CHECK_EQ(Text(byFormats.Out("bmp\\a.bmp")), Expected("gfx\\a.bmp", 1));
    CHECK_EQ(Text(byFormats.Out("wav\\b.wav")), Expected("snd\\b.wav", 1));
    CHECK_EQ(Text(byFormats.Out("Без расширения\\readme")), Expected("docs\\readme", 1));
    CHECK_EQ(Text(byFormats.Out("bmp\\a (2).bmp")), Expected("other\\a.bmp", 2));
    CHECK(!FileExists(byFormats.Out("gfx\\a.bmp")));
}

// An extraction folder set without its trailing separator still works.
TEST(ExtractFolderWithoutSeparator) {
    Run run("host-extract-nosep");
    run.Folder.pop_back();
    run.Entries = {Entry("x\\a.txt")};
    REQUIRE(run.Go());
    CHECK_EQ(Text(run.Folder + Separator + "Fake Short" + Separator + "x" + Separator + "a.txt"),
             Expected("x\\a.txt", 1));
}

// The command-line run: straight into the folder, past a failed entry (named with
// the message, its partial file removed), and no totals of its own.
TEST(ExtractKeepsGoingWithoutFormLibFolder) {
    Run run("host-extract-keepgoing");
    run.Entries = {Entry("a.txt"), Entry("fail"), Entry("sub\\c.txt", "txt", 2)};
    Extracted.clear();
    ExtractRequest request = {&Ops, run.Entries.data(), nullptr, 3, run.Folder.c_str(), 1, 65536};
    request.FormLibFolder = false;
    request.KeepGoing = true;
    request.ReportTotals = false;
    CHECK(!RunExtraction(request, run.Dialog, run.Report, &run.Outcome));
    CHECK(Extracted == (std::vector<std::string>{"a.txt", "fail", "sub\\c.txt"}));
    CHECK(run.Report.Lines == (std::vector<std::string>{"fail: Ошибка записи данных."}));
    CHECK_EQ(run.Outcome.Extracted, 2u);
    CHECK_EQ(run.Outcome.FailedCount, 1u);
    CHECK_EQ(Text(run.Folder + "a.txt"), Expected("a.txt", 1));
    CHECK_EQ(Text(run.Folder + Local("sub\\c.txt")), Expected("sub\\c.txt", 2));
    CHECK(!FileExists(run.Folder + "fail"));
}
