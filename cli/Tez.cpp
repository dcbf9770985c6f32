// tez: lists, tests and extracts game archives from the command line through the
// same FormLibs, loader, detection and extraction run as TezMain.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Console.h"
#include "host/core/Archive.h"
#include "host/core/Detect.h"
#include "host/core/Extract.h"
#include "host/core/LoadLibs.h"
#include "host/core/PathTools.h"
#include "host/core/Pattern.h"
#include "host/core/Settings.h"
#include "host/core/Text.h"
#include "platform/CodePage.h"
#include "platform/System.h"

namespace {

// Process exit codes: 0 when everything was done, 1 when some entries or patterns failed or the
// run was interrupted, 2 for bad parameters or an archive or plug-in folder that could not be
// opened.
const int ExitOk = 0;
const int ExitSomeFailed = 1;
const int ExitUsage = 2;

// Run prints this text when there is no command or the command is --help; each command's own text
// comes from the table in Run.
const char* const MainHelp =
    "Использование: tez КОМАНДА [ПАРАМЕТРЫ]\n"
    "\n"
    "Команды:\n"
    "  formats   библиотеки форматов: имя, игры, шаблоны файлов\n"
    "  list      содержимое архива\n"
    "  extract   извлечение файлов архива\n"
    "  test      проверка чтения всех файлов архива\n"
    "\n"
    "tez КОМАНДА --help описывает команду. Формат архива определяется по\n"
    "содержимому, если не указан параметром --format.\n"
    "Код возврата: 0 - всё выполнено, 1 - часть файлов не удалась,\n"
    "2 - ошибка в параметрах или архив не открывается.\n";

const char* const FormatsHelp =
    "Использование: tez formats [--json]\n"
    "\n"
    "Перечисляет библиотеки форматов: короткое имя, игры и шаблоны файлов.\n"
    "  --json    по объекту JSON на строку\n";

const char* const ListHelp =
    "Использование: tez list АРХИВ [--format ИМЯ] [--json] [ШАБЛОН...]\n"
    "\n"
    "Выводит файлы архива: размер, размер в архиве, признак сжатия (*),\n"
    "расширение и имя, затем итоги.\n"
    "  --format ИМЯ  библиотека формата (имя из tez formats или его слово)\n"
    "  --json        по объекту JSON на файл: name, extension, size,\n"
    "                stored_size, compressed; больше ничего на выводе\n"
    "  ШАБЛОН        только файлы с подходящими именами (* и ?, без учёта\n"
    "                регистра, \\ и / равнозначны)\n";

const char* const ExtractHelp =
    "Использование: tez extract АРХИВ [-o ПАПКА] [--format ИМЯ]\n"
    "                   [--layout tree|by-extension] [ШАБЛОН...]\n"
    "\n"
    "Извлекает все файлы архива или подходящие под шаблоны.\n"
    "  -o ПАПКА      куда извлекать (по умолчанию текущая папка); создаётся\n"
    "  --format ИМЯ  библиотека формата\n"
    "  --layout tree          папки файлов как в архиве (по умолчанию)\n"
    "  --layout by-extension  папка на каждое расширение\n"
    "  ШАБЛОН        * и ?, без учёта регистра, \\ и / равнозначны\n"
    "Имена, ведущие за пределы папки (.., абсолютные пути, имена устройств),\n"
    "пропускаются; совпавшие имена получают номер: имя (2).расш.\n";

const char* const TestHelp =
    "Использование: tez test АРХИВ [--format ИМЯ] [ШАБЛОН...]\n"
    "\n"
    "Читает каждый файл архива в память через библиотеку формата и\n"
    "называет те, что не читаются. Ничего не записывает.\n";

void Print(console::Stream stream, const std::string& text) {
    console::Write(stream, text);
}

void Error(const std::string& text) {
    Print(console::Err, "tez: " + text + "\n");
}

// Prints the message and a pointer to the command's help, then gives ExitUsage so callers can
// return it directly.
int UsageError(const std::string& text, const char* command) {
    Error(text);
    Print(console::Err, std::string("Справка: tez ") + command + " --help\n");
    return ExitUsage;
}

// A leading separator or a second character ':' makes a path absolute; e.g. both "\\data" and
// "C:x" count.
bool IsAbsolute(const std::string& path) {
    if (!path.empty() && CPathTools::IsSeparator(path[0])) return true;
    return path.size() >= 2 && path[1] == ':';
}

// path below folder unless it is absolute; false when it is relative and the
// folder is unknown.
bool Joined(const std::string& folder, const std::string& path, std::string* full) {
    if (IsAbsolute(path)) {
        *full = path;
        return true;
    }
    // StartFolder is left empty when the current folder could not be read or converted, so a
    // relative path then has nothing to join to.
    if (folder.empty()) {
        Error("текущая папка не записывается в кодировке Windows-1251; укажите полный путь: " +
              path);
        return false;
    }
    *full = folder;
    // Adds a backslash only when the folder does not already end in a separator; e.g. "D:\\a" and
    // "x" give "D:\\a\\x".
    if (!CPathTools::IsSeparator(full->back())) *full += '\\';
    *full += path;
    return true;
}

// The parsed command line of one command.
struct Options {
    std::string Command;
    // The first operand, except for formats; the remaining operands become Patterns.
    std::string Archive;
    std::string Output;
    std::string Format;
    std::string Layout;
    std::vector<std::string> Patterns;
    bool Json = false;
    bool Help = false;
};

// Reads options and operands; "--name value", "--name=value" and "-o DIR"/"-oDIR".
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
    // After "--" every argument, even one starting with '-', is an operand; a lone "-" is an
    // operand anyway, being shorter than two characters.
    bool operandsOnly = false;
    std::vector<std::string> operands;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options->Help = true;
            continue;
        }
        if (arg == "--json") {
            options->Json = true;
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        size_t equals = arg.find('=');
        // Only long options may carry "=value"; "-o" may have its value glued on, e.g. "-oout"
        // gives name "-o" and value "out".
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        } else if (arg.compare(0, 2, "-o") == 0 && arg.size() > 2) {
            name = "-o";
            value = arg.substr(2);
            hasValue = true;
        }
        std::string* target = nullptr;
        if (name == "-o" || name == "--output") target = &options->Output;
        if (name == "--format") target = &options->Format;
        if (name == "--layout") target = &options->Layout;
        // Any other dash argument, including "--help=x" or "-x", is rejected.
        if (!target) {
            *error = "неизвестный параметр " + arg;
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                *error = "у параметра " + name + " нет значения";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--format --json"
            // sets the format to "--json".
            value = args[++i];
        }
        *target = value;
    }
    // formats takes no archive, so all its operands stay in Patterns, where Run rejects them.
    if (options->Command != "formats" && !operands.empty()) {
        options->Archive = operands[0];
        operands.erase(operands.begin());
    }
    options->Patterns = operands;
    return true;
}

std::string ShortNameOf(const FormLibRecord& record) {
    FormInfo info = {};
    record.Operations.GetInfo(&info);
    // A null ShortName becomes the empty string.
    return info.ShortName ? info.ShortName : "";
}

// Compares byte by byte through FoldCase; texts of different lengths never match.
bool SameFolded(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(a[i])) !=
            FoldCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A FormLib named by its whole short name or by one word of it ("gsc", "zip").
int32_t FindFormLib(const CLoadLibs& loader, const std::string& wanted, std::string* error) {
    std::vector<int32_t> byWord;
    for (uint32_t i = 0; i < loader.FormLibCount(); ++i) {
        std::string name = ShortNameOf(loader.FormLibs[i]);
        if (SameFolded(name, wanted)) return static_cast<int32_t>(i);
        size_t start = 0;
        // start may reach name.size(), so a trailing separator yields an empty last word; the loop
        // ends once start passes the end.
        while (start <= name.size()) {
            size_t end = name.find_first_of(" ,", start);
            if (end == std::string::npos) end = name.size();
            if (SameFolded(name.substr(start, end - start), wanted)) {
                byWord.push_back(static_cast<int32_t>(i));
                break;
            }
            start = end + 1;
        }
    }
    if (byWord.size() == 1) return byWord[0];
    if (byWord.empty()) {
        *error = "нет библиотеки формата \"" + wanted + "\" (список: tez formats)";
    } else {
        *error = "имя \"" + wanted + "\" подходит нескольким форматам:";
        for (int32_t i : byWord) *error += " \"" + ShortNameOf(loader.FormLibs[i]) + "\"";
    }
    return -1;
}

// The session of one command: plug-ins loaded, then the archive open.
class CSession {
public:
    ~CSession() {
        // The archive is closed through its FormLib's operations while Loader still holds them;
        // only then is the COpenArchive destroyed.
        if (Archive) Ops().CloseArchiveFile();
        Archive.reset();
    }

    bool LoadFormLibs() {
        // The plug-ins are looked for in the Plug folder beside the program file.
        char program[PathSize], folder[PathSize];
        if (!platform::ProgramPath(program, sizeof program) ||
            !CPathTools::FolderOf(program, folder, sizeof folder) ||
            !AppendText(folder, sizeof folder, "Plug\\")) {
            Error("не найдена папка программы");
            return false;
        }
        // The scan makes the plug-in folder current; the user's paths are relative
        // to the folder the tool was started in.
        if (!console::CurrentFolder(&StartFolder)) StartFolder.clear();
        bool found = Loader.ScanFormLibs(folder);
        // Restored only when the start folder was known; otherwise the plug-in folder stays
        // current, and Joined refuses relative paths.
        if (!StartFolder.empty()) platform::SetCurrentFolder(StartFolder.c_str());
        if (!found) {
            Error(std::string("нет библиотек форматов в ") + folder);
            return false;
        }
        return true;
    }

    // Opens the archive with the named FormLib, or finds its format.
    bool Open(const Options& options) {
        std::string path;
        if (!Joined(StartFolder, options.Archive, &path)) return false;
        if (!options.Format.empty()) {
            std::string error;
            int32_t index = FindFormLib(Loader, options.Format, &error);
            if (index < 0) {
                Error(error);
                return false;
            }
            // Open errors carry the archive name as the user typed it, not the joined path.
            struct : CReporter {
                std::string Archive;
                void Report(const char* text) override {
                    Error(Archive + ": " + (text ? text : ""));
                }
            } reporter;
            reporter.Archive = options.Archive;
            Archive = OpenArchive(Loader.FormLibs[static_cast<size_t>(index)].Operations, index,
                                  path.c_str(), reporter);
            return Archive != nullptr;
        }
        Detection detection;
        // Without --format the FormLibs are tried on the file; a Found result hands over the
        // opened archive in detection, while any other result gives only a report.
        DetectResult result = DetectFormat(Loader.FormLibs, path.c_str(), &detection);
        std::string report =
            DetectReport(Loader.FormLibs, options.Archive.c_str(), result, detection);
        if (result != DetectResult::Found) {
            Error(report);
            if (result == DetectResult::Ambiguous) {
                Print(console::Err, "Укажите формат параметром --format.\n");
            }
            return false;
        }
        // The success report also goes to the error stream, so standard output holds only the
        // listing or the JSON.
        Print(console::Err, "tez: " + report + "\n");
        Archive = std::move(detection.Archive);
        return true;
    }

    // Valid only while Archive is set: it indexes Loader.FormLibs with the archive's FormLibIndex.
    const FormOps& Ops() const {
        return Loader.FormLibs[static_cast<size_t>(Archive->FormLibIndex)].Operations;
    }

    CLoadLibs Loader;
    std::unique_ptr<COpenArchive> Archive;
    std::string StartFolder;
};

// Entry indices in directory order whose names match any pattern (all without
// patterns); a pattern that matches nothing is named and counts as a failure.
std::vector<uint32_t> Chosen(const COpenArchive& archive, const std::vector<std::string>& patterns,
                             bool* allMatched) {
    // Entries come in directory order, not pattern order, and an entry matching several patterns
    // is still taken once.
    std::vector<uint32_t> chosen;
    // Records for each pattern whether it matched anything, so every unused pattern is reported
    // after the scan.
    std::vector<bool> used(patterns.size(), false);
    for (uint32_t i = 0; i < archive.EntryCount; ++i) {
        bool take = patterns.empty();
        for (size_t p = 0; p < patterns.size(); ++p) {
            if (MatchPattern(patterns[p].c_str(), archive.Entries[i].Name)) {
                used[p] = true;
                take = true;
            }
        }
        if (take) chosen.push_back(i);
    }
    *allMatched = true;
    for (size_t p = 0; p < patterns.size(); ++p) {
        if (!used[p]) {
            Error("ни один файл не подходит под шаблон " + patterns[p]);
            *allMatched = false;
        }
    }
    return chosen;
}

// The rows of a listing, put together by hand in a block: they go out by the
// hundred thousand.
class CRows {
public:
    // Room for one more row of at most 1600 bytes (two names, escaped, and numbers).
    void Reserve() {
        // E.g. a 65536-byte block with 64000 bytes used grows to 135168.
        if (Block.size() - Used < 1600) Block.resize(Block.size() * 2 + 4096);
    }
    void Text(const char* text) {
        while (*text) Block[Used++] = *text++;
    }
    // Pads with spaces up to width; a longer text is kept whole, e.g. width 6 and "texture" take 7
    // columns.
    void Padded(const char* text, size_t width) {
        size_t start = Used;
        Text(text);
        while (Used - start < width) Block[Used++] = ' ';
    }
    // A name with "/" between folders.
    void Slashed(const char* name) {
        for (; *name; ++name) Block[Used++] = *name == '\\' ? '/' : *name;
    }
    // A JSON string; slashed as above when asked.
    void Json(const char* text, bool slashed) {
        Block[Used++] = '"';
        for (; *text; ++text) {
            unsigned char c = static_cast<unsigned char>(*text);
            // With slashed set a backslash becomes '/' instead of being escaped.
            if (slashed && c == '\\') {
                Block[Used++] = '/';
            } else if (c == '"' || c == '\\') {
                Block[Used++] = '\\';
                Block[Used++] = static_cast<char>(c);
            } else if (c < 0x20) {
                Used += static_cast<size_t>(snprintf(&Block[Used], 8, "\\u%04x", c));
            } else {
                Block[Used++] = static_cast<char>(c);
            }
        }
        Block[Used++] = '"';
    }
    // value right-aligned in width columns.
    void Number(uint64_t value, size_t width) {
        char digits[24];
        size_t n = 0;
        // do-while so that 0 still prints one digit.
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        for (; width > n; --width) Block[Used++] = ' ';
        while (n) Block[Used++] = digits[--n];
    }
    void Flush() {
        console::Write(console::Out, Block.data(), Used);
        Used = 0;
    }
    size_t Size() const { return Used; }

private:
    std::vector<char> Block = std::vector<char>(1 << 16);
    size_t Used = 0;
};

// The same escaping as CRows::Json without slashing, appended to a std::string for the formats
// output.
void AppendJsonString(std::string& out, const char* text) {
    out += '"';
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Binary units: below 1024 whole bytes, below 1 MiB kibibytes with one decimal, below 1 GiB
// mebibytes with one decimal, beyond that gibibytes with two decimals; e.g. 1536 gives 1.5 KiB.
std::string Bytes(uint64_t size) {
    char text[40];
    if (size < 1024) {
        snprintf(text, sizeof text, "%llu Б", static_cast<unsigned long long>(size));
    } else if (size < 1024 * 1024) {
        snprintf(text, sizeof text, "%.1f КиБ", size / 1024.0);
    } else if (size < 1024ull * 1024 * 1024) {
        snprintf(text, sizeof text, "%.1f МиБ", size / 1048576.0);
    } else {
        snprintf(text, sizeof text, "%.2f ГиБ", size / 1073741824.0);
    }
    return text;
}

// Builds the whole listing in one string and prints it once.
int Formats(const Options& options) {
    CSession session;
    if (!session.LoadFormLibs()) return ExitUsage;
    std::string out;
    for (const FormLibRecord& record : session.Loader.FormLibs) {
        FormInfo info = {};
        record.Operations.GetInfo(&info);
        std::vector<std::string> games;
        // Games holds NUL-terminated names laid end to end; GameCount says how many to read, and a
        // null Games gives none.
        const char* game = info.Games;
        for (uint32_t i = 0; game && i < info.GameCount; ++i) {
            games.push_back(game);
            game += strlen(game) + 1;
        }
        // FilterPatterns splits the FormLib's filter; a null filter is passed as an empty text.
        std::vector<std::string> patterns = FilterPatterns(info.Filter ? info.Filter : "");
        if (options.Json) {
            out += "{\"name\":";
            AppendJsonString(out, info.ShortName ? info.ShortName : "");
            out += ",\"games\":[";
            for (size_t i = 0; i < games.size(); ++i) {
                if (i) out += ',';
                AppendJsonString(out, games[i].c_str());
            }
            out += "],\"patterns\":[";
            for (size_t i = 0; i < patterns.size(); ++i) {
                if (i) out += ',';
                AppendJsonString(out, patterns[i].c_str());
            }
            out += "]}\n";
            continue;
        }
        out += info.ShortName ? info.ShortName : "";
        out += "\n  игры:    ";
        for (size_t i = 0; i < games.size(); ++i) out += (i ? ", " : "") + games[i];
        out += "\n  шаблоны: ";
        for (size_t i = 0; i < patterns.size(); ++i) out += (i ? " " : "") + patterns[i];
        out += "\n";
    }
    Print(console::Out, out);
    return ExitOk;
}

// Totals cover only the chosen entries; in JSON mode neither heading nor totals are written, so
// each line holds one object.
int List(const Options& options) {
    CSession session;
    if (!session.LoadFormLibs()) return ExitUsage;
    if (!session.Open(options)) return ExitUsage;
    const COpenArchive& archive = *session.Archive;
    bool allMatched = true;
    std::vector<uint32_t> chosen = Chosen(archive, options.Patterns, &allMatched);
    CRows rows;
    uint64_t unpacked = 0, stored = 0;
    if (!options.Json) {
        rows.Text(
            "    Размер  В архиве С Расш.  Имя\n"
            "---------- --------- - ------ ----\n");
    }
    for (uint32_t index : chosen) {
        const FileEntry& entry = archive.Entries[index];
        unpacked += entry.UnpackedSize;
        stored += entry.StoredSize;
        // Reserving before each row keeps it inside the block; the check after the row flushes
        // once 64 KiB are used.
        rows.Reserve();
        if (options.Json) {
            rows.Text("{\"name\":");
            // The name has its backslashes turned into '/', while the extension is escaped
            // unchanged.
            rows.Json(entry.Name, true);
            rows.Text(",\"extension\":");
            rows.Json(entry.Extension, false);
            rows.Text(",\"size\":");
            rows.Number(entry.UnpackedSize, 0);
            rows.Text(",\"stored_size\":");
            rows.Number(entry.StoredSize, 0);
            rows.Text(entry.Compressed ? ",\"compressed\":true}\n" : ",\"compressed\":false}\n");
        } else {
            rows.Number(entry.UnpackedSize, 10);
            rows.Text(" ");
            rows.Number(entry.StoredSize, 9);
            rows.Text(entry.Compressed ? " * " : "   ");
            rows.Padded(entry.Extension, 6);
            rows.Text(" ");
            rows.Slashed(entry.Name);
            rows.Text("\n");
        }
        if (rows.Size() >= 1 << 16) rows.Flush();
    }
    if (!options.Json) {
        char line[200];
        // The format count comes from the whole archive, not from the chosen entries.
        snprintf(line, sizeof line,
                 "---------- ---------\n%10llu %9llu   файлов: %u, форматов: %u\n",
                 static_cast<unsigned long long>(unpacked), static_cast<unsigned long long>(stored),
                 static_cast<unsigned>(chosen.size()), archive.Formats.Count());
        rows.Reserve();
        rows.Text(line);
    }
    rows.Flush();
    // A pattern that matched nothing gives 1 even though the listing was printed.
    return allMatched ? ExitOk : ExitSomeFailed;
}

// Reads each chosen entry into memory through ExtractEntry and writes nothing; the buffer is
// reused and only grows.
int Test(const Options& options) {
    CSession session;
    if (!session.LoadFormLibs()) return ExitUsage;
    if (!session.Open(options)) return ExitUsage;
    const COpenArchive& archive = *session.Archive;
    const FormOps& ops = session.Ops();
    bool allMatched = true;
    std::vector<uint32_t> chosen = Chosen(archive, options.Patterns, &allMatched);
    std::unique_ptr<uint8_t[]> memory;
    size_t capacity = 0;
    uint32_t failed = 0;
    uint64_t bytes = 0;
    for (uint32_t index : chosen) {
        // Interruption is checked before each entry.
        if (console::Interrupted()) break;
        const FileEntry& entry = archive.Entries[index];
        // The plain readers deliver the stored bytes, the others the unpacked ones:
        // room for the larger keeps a lying directory inside the block.
        size_t size = entry.UnpackedSize > entry.StoredSize ? entry.UnpackedSize : entry.StoredSize;
        bool ok = true;
        const char* message = "";
        // One byte beyond the larger size; e.g. 100 unpacked and 40 stored need 101 bytes.
        // Starting from capacity 0, the first entry always allocates.
        if (capacity < size + 1) {
            // Not zeroed: the plug-in fills what it delivers.
            memory.reset(new (std::nothrow) uint8_t[size + 1]);
            // A failed allocation leaves capacity 0, so the next entry tries again.
            capacity = memory ? size + 1 : 0;
        }
        if (!memory) {
            ok = false;
            message = "Недостаточно памяти.";
        } else if (!ops.ExtractEntry(&entry, nullptr, memory.get())) {
            ok = false;
            // The FormLib's own message text describes the failure; a null message prints as
            // empty.
            message = ops.GetMessageText();
        }
        if (!ok) {
            Error(std::string(entry.Name) + ": " + (message ? message : ""));
            ++failed;
        } else {
            // Only entries that read successfully add their unpacked size.
            bytes += entry.UnpackedSize;
        }
    }
    char line[160];
    snprintf(line, sizeof line, "Проверено файлов: %u, прочитано %s, с ошибками: %u.\n",
             static_cast<unsigned>(chosen.size()), Bytes(bytes).c_str(), failed);
    Print(console::Out, line);
    // An interrupt gives 1 after the summary, whatever the failures.
    if (console::Interrupted()) {
        Error("прервано");
        return ExitSomeFailed;
    }
    return failed == 0 && allMatched ? ExitOk : ExitSomeFailed;
}

// The progress bar on the terminal: entries, bytes and rate, redrawn at most ten
// times a second; nothing when the error stream is not a terminal.
class CBarProgress : public CExtractProgress {
public:
    CBarProgress(const COpenArchive& archive, const std::vector<uint32_t>& order)
        : Archive(archive), Order(order), Shown(console::IsTerminal(console::Err)) {
        // TotalBytes sums the unpacked sizes of the chosen entries only.
        for (uint32_t index : order) TotalBytes += archive.Entries[index].UnpackedSize;
    }
    void Begin() override {
        Start = console::Milliseconds();
        LastDraw = Start - 1000;  // the bar shows from the first entry on
    }
    void Show(const char*, uint32_t number, uint32_t total) override {
        // Entries before number are done.
        while (Counted < number && Counted < Order.size()) {
            DoneBytes += Archive.Entries[Order[Counted++]].UnpackedSize;
        }
        uint64_t now = console::Milliseconds();
        // Draws at most every 100 ms; e.g. after a draw at 0, calls at 40 and 120 ms draw again
        // only at 120.
        if (Shown && now - LastDraw >= 100) {
            LastDraw = now;
            Draw(number, total, now);
        }
    }
    // Extraction is asked to stop once the interrupt key has been pressed.
    bool StopRequested() override { return console::Interrupted(); }
    void Pump() override {}
    void End() override { Clear(); }
    // Takes the bar off its line, so that a message starts at the left edge; the
    // next entry draws it again.
    void Clear() {
        // Overwrites the line with Width() spaces between carriage returns; resetting LastDraw
        // lets the next Show redraw at once.
        if (Shown && Drawn) Print(console::Err, "\r" + std::string(Width(), ' ') + "\r");
        Drawn = false;
        LastDraw = Start - 1000;
    }
    uint64_t Elapsed() const { return console::Milliseconds() - Start; }
    uint64_t TotalBytes = 0;

private:
    // TerminalWidth gives at least 21, so this is at least 20.
    size_t Width() const { return static_cast<size_t>(console::TerminalWidth() - 1); }
    void Draw(uint32_t number, uint32_t total, uint64_t now) {
        double seconds = (now - Start) / 1000.0;
        double rate = seconds > 0 ? DoneBytes / seconds : 0;
        char tail[120];
        snprintf(tail, sizeof tail, " %u/%u  %s/%s  %s/с", number, total, Bytes(DoneBytes).c_str(),
                 Bytes(TotalBytes).c_str(), Bytes(static_cast<uint64_t>(rate)).c_str());
        size_t width = Width();
        size_t tailLength = platform::Utf16FromCp1251(tail).size();
        // The bar gets the columns left after the tail and its two brackets when the width exceeds
        // the tail by more than 12, else 10, and never more than 40; e.g. width 79 and a
        // 40-character tail give 37.
        size_t bar = width > tailLength + 12 ? width - tailLength - 2 : 10;
        if (bar > 40) bar = 40;
        // Filled by bytes when a byte total is known, else by entry count; e.g. a bar of 37 with 3
        // of 10 MB done gives 11 '#'.
        size_t filled = TotalBytes ? static_cast<size_t>(bar * DoneBytes / TotalBytes)
                                   : (total ? bar * number / total : bar);
        std::string line = "\r[" + std::string(filled, '#') + std::string(bar - filled, '.') + "]";
        line += tail;
        Print(console::Err, line);
        Drawn = true;
    }

    const COpenArchive& Archive;
    const std::vector<uint32_t>& Order;
    bool Shown;
    bool Drawn = false;
    uint64_t Start = 0;
    uint64_t LastDraw = 0;
    uint32_t Counted = 0;
    uint64_t DoneBytes = 0;
};

// Creates each prefix that ends before a separator or at the end; a failure counts only for the
// full path, since earlier levels may already exist.
bool MakeFolders(const std::string& path) {
    // Each level in turn, so that "-o a/b/c" works when only "a" exists.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || CPathTools::IsSeparator(path[i])) {
            std::string part = path.substr(0, i);
            // An empty prefix from a leading separator and a bare drive such as "C:" are skipped.
            if (part.empty() || (part.size() == 2 && part[1] == ':')) continue;
            // A prefix ending in a separator, as with doubled separators, is not created again.
            if (i == path.size() || !CPathTools::IsSeparator(path[i - 1])) {
                if (!platform::CreateFolder(part.c_str()) && i == path.size()) return false;
            }
        }
    }
    return true;
}

int Extract(const Options& options) {
    // The default layout is tree; any value other than tree or by-extension stops the command
    // before the plug-ins are loaded.
    uint8_t layout = LayoutByFolders;
    if (options.Layout == "by-extension") {
        layout = LayoutByFormats;
    } else if (!options.Layout.empty() && options.Layout != "tree") {
        return UsageError("--layout: tree или by-extension, не " + options.Layout, "extract");
    }
    CSession session;
    if (!session.LoadFormLibs()) return ExitUsage;
    if (!session.Open(options)) return ExitUsage;
    const COpenArchive& archive = *session.Archive;
    std::string output;
    // Without -o, "." joined to the start folder is the target.
    if (!Joined(session.StartFolder, options.Output.empty() ? "." : options.Output, &output)) {
        return ExitUsage;
    }
    // The output path must be at least two characters shorter than PathSize.
    if (output.size() + 2 >= PathSize || !MakeFolders(output)) {
        Error("невозможно создать папку " + output);
        return ExitUsage;
    }
    bool allMatched = true;
    std::vector<uint32_t> chosen = Chosen(archive, options.Patterns, &allMatched);
    CBarProgress progress(archive, chosen);
    // Errors from extraction clear the bar first, so each message starts on its own line.
    struct : CReporter {
        CBarProgress* Bar;
        void Report(const char* text) override {
            Bar->Clear();
            Error(text ? text : "");
        }
    } reporter;
    reporter.Bar = &progress;
    ExtractRequest request = {&session.Ops(), archive.Entries.get(),
                              chosen.data(),  static_cast<uint32_t>(chosen.size()),
                              output.c_str(), layout,
                              1 << 20};
    request.FormLibFolder = false;
    request.KeepGoing = true;
    request.ReportTotals = false;
    ExtractOutcome outcome;
    bool ok = RunExtraction(request, progress, reporter, &outcome);
    char line[300];
    // Elapsed counts from the progress object's Begin.
    double seconds = progress.Elapsed() / 1000.0;
    snprintf(line, sizeof line,
             "Извлечено файлов: %u из %u (%s) за %.2f с; пропущено: %u, с ошибками: %u, "
             "переименовано: %u.\n",
             outcome.Extracted, static_cast<unsigned>(chosen.size()),
             Bytes(progress.TotalBytes).c_str(), seconds, outcome.Skipped, outcome.FailedCount,
             outcome.Renamed);
    Print(console::Out, line);
    if (outcome.Stopped) Error("прервано");
    // Exit 0 needs a successful run, every pattern matched and no interrupt.
    return ok && allMatched && !outcome.Stopped ? ExitOk : ExitSomeFailed;
}

int Run(const std::vector<std::string>& args) {
    // Help without a command goes to output with 0; no arguments at all print it to the error
    // stream with 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Print(args.empty() ? console::Err : console::Out, MainHelp);
        return args.empty() ? ExitUsage : ExitOk;
    }
    Options options;
    options.Command = args[0];
    struct Command {
        const char* Name;
        const char* Help;
        int (*Run)(const Options&);
        bool TakesArchive;
    };
    // Each entry gives a command's help text, its function and whether it needs an archive
    // operand; ParseOptions starts after args[0], the command name.
    static const Command Commands[] = {{"formats", FormatsHelp, Formats, false},
                                       {"list", ListHelp, List, true},
                                       {"extract", ExtractHelp, Extract, true},
                                       {"test", TestHelp, Test, true}};
    for (const Command& command : Commands) {
        if (options.Command != command.Name) continue;
        std::string error;
        if (!ParseOptions(args, &options, &error)) return UsageError(error, command.Name);
        if (options.Help) {
            Print(console::Out, command.Help);
            return ExitOk;
        }
        if (command.TakesArchive && options.Archive.empty()) {
            return UsageError("не указан архив", command.Name);
        }
        if (!command.TakesArchive && !options.Patterns.empty()) {
            return UsageError("лишний параметр " + options.Patterns[0], command.Name);
        }
        // Options are parsed the same way for every command, so those that do not apply are
        // rejected here.
        if (options.Command != "extract" && (!options.Output.empty() || !options.Layout.empty())) {
            return UsageError("-o и --layout есть только у extract", command.Name);
        }
        if (options.Command == "formats" && !options.Format.empty()) {
            return UsageError("--format здесь не нужен", command.Name);
        }
        return command.Run(options);
    }
    Error("неизвестная команда " + options.Command);
    Print(console::Err, MainHelp);
    return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed first, so an interrupt pressed while plug-ins load is already recorded.
    console::WatchInterrupt();
    std::vector<std::string> args;
    size_t bad = 0;
    int status;
    if (!console::Arguments(argc, argv, &args, &bad)) {
        // Positions count from 1 for the user, while bad counts from 0.
        Error("параметр " + std::to_string(bad + 1) + " не записывается в кодировке Windows-1251");
        status = ExitUsage;
    } else {
        status = Run(args);
    }
    // Sends whatever output is still buffered before the process ends.
    console::Flush();
    return status;
}
