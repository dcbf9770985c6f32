// Format detection over FormLibs in the test program, and the name patterns.
#include <string.h>

#include <string>
#include <vector>

#include "host/core/Detect.h"
#include "host/core/Pattern.h"
#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"

namespace {

// Four FormLibs whose answers each test sets.
struct FakeFormat {
    const char* ShortName = "";
    const char* Filter = "";
    uint8_t HasHeader = 1;
    bool Opens = true;
    bool Reads = false;
    // Nonzero overrides the count ReadHeader reports; zero reports the size of Entries.
    uint32_t HeaderCount = 0;
    std::vector<FileEntry> Entries;
    // Counts OpenArchiveFile calls, to prove a FormLib was never asked.
    int OpenCalls = 0;
    // Whether the FormLib would still hold the file, so tests see which formats the host left open
    // or closed.
    bool IsOpen = false;
};
// The callbacks take no context, so each slot's state lives here, indexed by the template
// argument.
FakeFormat Fakes[4];

// Each N yields a distinct function bound to Fakes[N], so four records share one body of code.
template <int N>
FormInfo* TEZ_STDCALL GetInfo(FormInfo* info) {
    info->ShortName = Fakes[N].ShortName;
    info->Filter = Fakes[N].Filter;
    info->HasHeader = Fakes[N].HasHeader;
    return info;
}
template <int N>
bool TEZ_STDCALL OpenArchiveFile(const char*) {
    ++Fakes[N].OpenCalls;
    Fakes[N].IsOpen = Fakes[N].Opens;
    return Fakes[N].Opens;
}
template <int N>
bool TEZ_STDCALL ReadHeader(uint32_t* count) {
    FakeFormat& fake = Fakes[N];
    *count = fake.HeaderCount ? fake.HeaderCount : static_cast<uint32_t>(fake.Entries.size());
    // A failing header read leaves the file closed.
    if (!fake.Reads) fake.IsOpen = false;
    return fake.Reads;
}
template <int N>
bool TEZ_STDCALL ReadDirectory(uint32_t* count, FileEntry* entries) {
    FakeFormat& fake = Fakes[N];
    // Copies no more than the host asked for and leaves *count unchanged.
    for (uint32_t i = 0; i < *count && i < fake.Entries.size(); ++i) entries[i] = fake.Entries[i];
    return true;
}
template <int N>
bool TEZ_STDCALL CloseArchiveFile() {
    Fakes[N].IsOpen = false;
    return true;
}
const char* TEZ_STDCALL Message() {
    return "Неверный заголовок файла.";
}

template <int N>
FormLibRecord Record() {
    FormLibRecord record = {};
    record.Operations.GetInfo = GetInfo<N>;
    record.Operations.OpenArchiveFile = OpenArchiveFile<N>;
    record.Operations.ReadHeader = ReadHeader<N>;
    record.Operations.ReadDirectory = ReadDirectory<N>;
    record.Operations.CloseArchiveFile = CloseArchiveFile<N>;
    record.Operations.GetMessageText = Message;
    return record;
}

std::vector<FormLibRecord> Records() {
    return {Record<0>(), Record<1>(), Record<2>(), Record<3>()};
}

FileEntry Entry(uint32_t offset, uint32_t size) {
    FileEntry entry = {};
    strcpy(entry.Name, "a.bin");
    entry.Offset = offset;
    entry.StoredSize = entry.UnpackedSize = size;
    return entry;
}

Scratch Files("host-detect");

// A file of 1000 bytes named name.
std::string File(const char* name) {
    // Each test file has 1000 bytes, the size the plausibility checks compare offsets and counts
    // against.
    return Files.Write(name, std::vector<uint8_t>(1000, 0x55));
}

void Reset(std::vector<FakeFormat> fakes) {
    // Slots past the given list become default fakes: no name, an empty filter, a header, and a
    // ReadHeader that fails.
    for (size_t i = 0; i < 4; ++i) Fakes[i] = i < fakes.size() ? fakes[i] : FakeFormat();
}

FakeFormat Fake(const char* name, const char* filter, bool reads, uint8_t hasHeader = 1) {
    FakeFormat fake;
    fake.ShortName = name;
    fake.Filter = filter;
    fake.Reads = reads;
    fake.HasHeader = hasHeader;
    // One entry from offset 10 to 110, well inside a 1000-byte file.
    fake.Entries = {Entry(10, 100)};
    return fake;
}

}  // namespace

TEST(PatternsMatchNames) {
    struct {
        const char* Pattern;
        const char* Name;
        bool Match;
    } cases[] = {
        {"*.txt", "readme.TXT", true},
        {"*.txt", "texts\\a.txt", true},
        {"texts/*", "texts\\a.txt", true},
        {"TEXTS\\A.TXT", "texts/a.txt", true},
        {"?.txt", "ab.txt", false},
        {"a?c", "abc", true},
        {"*", "", true},
        {"", "a", false},
        {"*a*b*c", "xxaxxbxxcxx", false},
        {"*a*b*c", "xxaxxbxxc", true},
        {"Привет*", "привет.txt", true},
        {"*.wav", "sound.wave", false},
        {"**a", "bba", true},
    };
    for (const auto& c : cases) {
        // Each mismatch is reported with its pattern and name, so one failing case does not hide
        // the others.
        if (MatchPattern(c.Pattern, c.Name) != c.Match) {
            check::Fail(__FILE__, __LINE__, std::string(c.Pattern) + " / " + c.Name);
        }
    }
    // The filter alternates descriptions and pattern lists separated by +; only the lists are
    // kept, split on ;, and empty pieces such as the one after *.drs; are dropped.
    CHECK(FilterPatterns("ZIP(.dat; .bos)+*.dat;*.bos+DRS Pack(.drs)+*.drs;+") ==
          (std::vector<std::string>{"*.dat", "*.bos", "*.drs"}));
    CHECK(FilterPatterns("").empty());
}

// Strong signatures first, then ZIP, then Fallout II's trailer, then formats
// without a header; within a rank the ones whose patterns fit the name.
TEST(DetectOrderByRankThenName) {
    Reset({Fake("ZIP Archive", "Z+*.dat+", false), Fake("Headerless", "H+*.pak+", false, 0),
           Fake("Strong B", "B+*.big+", false), Fake("Strong P", "P+*.big;*.PAK+", false)});
    // For x.pak both strong FormLibs rank first, and 3 leads because *.PAK fits with case ignored;
    // ZIP follows, then the headerless one.
    CHECK(DetectOrder(Records(), "C:\\games\\x.pak") == (std::vector<int32_t>{3, 2, 0, 1}));
    Fakes[0].ShortName = "DAT FalloutII";
    Fakes[2].Filter = "B+*.pak+";
    // Now both strong filters fit, so index order stands, and DAT FalloutII comes after them but
    // before the headerless format.
    CHECK(DetectOrder(Records(), "/games/x.pak") == (std::vector<int32_t>{2, 3, 0, 1}));
}

// The first rank with a reader decides; weaker FormLibs are never asked.
TEST(DetectFirstRankThatReadsWins) {
    std::string path = File("a.dat");
    Reset({Fake("ZIP Archive", "Z+*.dat+", true), Fake("Strong", "S+*.s+", true),
           Fake("Other", "O+*.o+", false)});
    Detection found;
    // Strong ranks above ZIP, so the ZIP fake, which would also read, is never opened.
    REQUIRE(DetectFormat(Records(), path.c_str(), &found) == DetectResult::Found);
    CHECK_EQ(found.Archive->FormLibIndex, 1);
    CHECK_EQ(found.Archive->EntryCount, 1u);
    CHECK(Fakes[1].IsOpen);
    CHECK_EQ(Fakes[0].OpenCalls, 0);
    CHECK_EQ(found.Attempts.size(), 3u);  // the fourth fake has no name and rank 0 too
    CHECK_EQ(DetectReport(Records(), "a.dat", DetectResult::Found, found),
             std::string("Формат: Strong."));
}

// Two of one rank read the file: the name decides, or nothing does.
TEST(DetectAmbiguousWithinRank) {
    std::string named = File("a.one");
    std::string other = File("a.xyz");
    Reset({Fake("One", "1+*.one+", true), Fake("Two", "2+*.two+", true),
           Fake("Three", "3+*.three+", false)});
    Detection found;
    // Both read a.one, but only One's pattern fits, so One stays open and Two is closed.
    REQUIRE(DetectFormat(Records(), named.c_str(), &found) == DetectResult::Found);
    CHECK_EQ(found.Archive->FormLibIndex, 0);
    CHECK(Fakes[0].IsOpen);
    CHECK(!Fakes[1].IsOpen);

    Detection unsure;
    // For a.xyz neither pattern fits, so both are closed and listed as candidates.
    REQUIRE(DetectFormat(Records(), other.c_str(), &unsure) == DetectResult::Ambiguous);
    CHECK(!unsure.Archive);
    CHECK(unsure.Candidates == (std::vector<int32_t>{0, 1}));
    CHECK(!Fakes[0].IsOpen && !Fakes[1].IsOpen);
    CHECK_EQ(DetectReport(Records(), "a.xyz", DetectResult::Ambiguous, unsure),
             std::string("Формат не определён однозначно: a.xyz\nЧитают его:\n  One\n  Two"));
}

// A weak format must point inside the file, a headerless one must list something,
// and no count larger than the file is believed.
TEST(DetectRefusesImplausibleDirectories) {
    std::string path = File("b.bin");
    Reset({Fake("ZIP Archive", "Z+*.zip+", true), Fake("Headerless", "H+*.h+", true, 0),
           Fake("Strong", "S+*.s+", true), Fake("", "", false)});
    // The second entry ends at 901 + 100 = 1001, one byte past the 1000-byte file.
    Fakes[0].Entries = {Entry(10, 100), Entry(900, 101)};
    Fakes[1].Entries.clear();
    // 1001 entries cannot fit in 1000 bytes, so the count is refused before the entries are looked
    // at.
    Fakes[2].HeaderCount = 1001;
    Detection none;
    REQUIRE(DetectFormat(Records(), path.c_str(), &none) == DetectResult::Unknown);
    for (const FakeFormat& fake : Fakes) CHECK(!fake.IsOpen);
    // Attempts appear in rank order, strong slots first, then ZIP, then headerless; the nameless
    // slot's line carries the FormLib's own message.
    CHECK_EQ(DetectReport(Records(), "b.bin", DetectResult::Unknown, none),
             std::string("Формат не распознан: b.bin\nПроверены:\n"
                         "  Strong: Архив объявляет слишком много файлов: 1001.\n"
                         "  : Неверный заголовок файла.\n"
                         "  ZIP Archive: Записи выходят за конец файла.\n"
                         "  Headerless: Нет записей."));
    // At the file's end exactly is inside; so is a strong format's entry beyond it.
    Fakes[0].Entries = {Entry(900, 100)};
    Detection zip;
    // 900 + 100 ends at 1000, exactly the file's end, and passes; Strong still fails on its count
    // of 1001, so ZIP is found.
    REQUIRE(DetectFormat(Records(), path.c_str(), &zip) == DetectResult::Found);
    CHECK_EQ(zip.Archive->FormLibIndex, 0);
    Fakes[2].HeaderCount = 0;
    Fakes[2].Entries = {Entry(5000, 10)};
    Detection packed;
    // The strong format's entry at 5000 lies past the 1000-byte file, yet it is accepted.
    REQUIRE(DetectFormat(Records(), path.c_str(), &packed) == DetectResult::Found);
    CHECK_EQ(packed.Archive->FormLibIndex, 2);
}

TEST(DetectMissingFile) {
    Reset({Fake("Strong", "S+*.s+", true)});
    Detection none;
    std::string path = Files.Folder() + "missing.s";
    // A file that cannot be opened is refused before any FormLib is asked to open it.
    CHECK(DetectFormat(Records(), path.c_str(), &none) == DetectResult::Unreadable);
    CHECK_EQ(Fakes[0].OpenCalls, 0);
    CHECK_EQ(DetectReport(Records(), "missing.s", DetectResult::Unreadable, none),
             std::string("Невозможно открыть файл: missing.s"));
}
