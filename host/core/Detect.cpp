/*
 * Picks the FormLib that reads a file. DetectOrder sorts every bound FormLib by rank (0 for a full
 * signature, 1 or 2 from the weak table, 3 for no header), then by whether its filter matches the
 * file name, then by binding order. DetectFormat takes the file size and tries the FormLibs one
 * rank group at a time through TryFormLib, which opens the file, reads the directory with the file
 * size as the entry limit, and applies sanity checks. The first group with any reader decides: a
 * single reader, or a single reader whose filter matches, wins. Each other reader's archive is
 * closed, so only the winner stays open in its FormLib. DetectReport turns the result and the
 * recorded attempts into text.
 */
#include "Detect.h"

#include <string.h>

#include <algorithm>

#include "PathTools.h"
#include "Pattern.h"
#include "Settings.h"
#include "Text.h"
#include "platform/File.h"

namespace {

// Known formats whose check proves little: ZIP looks at two bytes, Fallout II only
// at a trailer; a format without a header (HasHeader 0) proves nothing at all.
struct WeakFormat {
    // Compared byte for byte with FormInfo.ShortName.
    const char* ShortName;
    uint32_t Rank;
};
const WeakFormat WeakFormats[] = {{"ZIP Archive", 1}, {"DAT FalloutII", 2}};
// Placed above both weak ranks, so formats without a header are tried last.
const uint32_t HeaderlessRank = 3;

// Keeps only the latest report, so an attempt records the final failure text; a null report is
// stored as empty.
struct LastMessage : CReporter {
    std::string Text;
    void Report(const char* text) override { Text = text ? text : ""; }
};

FormInfo InfoOf(const FormLibRecord& record) {
    // Zero-initialised, so fields that GetInfo leaves unset read as null or zero, which DetectRank
    // and the report's name lookup test for.
    FormInfo info = {};
    record.Operations.GetInfo(&info);
    return info;
}

bool NameMatchesFilter(const FormInfo& info, const char* path) {
    char name[PathSize];
    // Only the name part is matched; a path whose name cannot be extracted counts as no match, and
    // a null Filter is passed as empty text.
    if (!CPathTools::NameOf(path, name, sizeof name)) return false;
    for (const std::string& pattern : FilterPatterns(info.Filter ? info.Filter : "")) {
        if (MatchPattern(pattern.c_str(), name)) return true;
    }
    return false;
}

bool InsideFile(const COpenArchive& archive, uint64_t fileSize) {
    for (uint32_t i = 0; i < archive.EntryCount; ++i) {
        const FileEntry& entry = archive.Entries[i];
        // The sum is taken in 64 bits, so a large offset plus size cannot wrap below fileSize; an
        // empty directory passes.
        if (static_cast<uint64_t>(entry.Offset) + entry.StoredSize > fileSize) return false;
    }
    return true;
}

// Opens the file in one FormLib and reads its directory; the archive stays open
// in the FormLib only when it is returned.
std::unique_ptr<COpenArchive> TryFormLib(const FormLibRecord& record, int32_t index,
                                         const char* path, uint64_t fileSize, uint32_t rank,
                                         DetectAttempt* attempt) {
    const FormOps& ops = record.Operations;
    LastMessage reporter;
    // Every entry needs at least one byte of directory: a larger count is a misread.
    std::unique_ptr<COpenArchive> archive = OpenArchive(ops, index, path, reporter, fileSize);
    if (!archive) {
        attempt->Message = reporter.Text;
        return nullptr;
    }
    // A whole signature proves the format; the others must also point inside the
    // file. (A packed Celtic Kings directory points into the unpacked pack.)
    if (rank > 0 && !InsideFile(*archive, fileSize)) {
        attempt->Message = "Записи выходят за конец файла.";
        ops.CloseArchiveFile();
        return nullptr;
    }
    // A format without a header that yields an empty directory proves nothing, so that result is
    // refused.
    if (rank == HeaderlessRank && archive->EntryCount == 0) {
        attempt->Message = "Нет записей.";
        ops.CloseArchiveFile();
        return nullptr;
    }
    attempt->Read = true;
    return archive;
}

}  // namespace

uint32_t DetectRank(const FormInfo& info) {
    // A null ShortName never matches the weak table and so gets rank 0 when a header exists.
    if (!info.HasHeader) return HeaderlessRank;
    for (const WeakFormat& weak : WeakFormats) {
        if (info.ShortName && strcmp(info.ShortName, weak.ShortName) == 0) return weak.Rank;
    }
    return 0;
}

std::vector<int32_t> DetectOrder(const std::vector<FormLibRecord>& formLibs, const char* path) {
    struct Key {
        uint32_t Rank;
        bool Foreign;
        int32_t Index;
    };
    std::vector<Key> keys;
    for (size_t i = 0; i < formLibs.size(); ++i) {
        FormInfo info = InfoOf(formLibs[i]);
        keys.push_back({DetectRank(info), !NameMatchesFilter(info, path), static_cast<int32_t>(i)});
    }
    // The index tiebreak makes the order total and the result repeatable; keys (rank 0, foreign,
    // 0), (rank 0, matching, 1) and (rank 3, 2) give the order 1, 0, 2.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.Rank != b.Rank) return a.Rank < b.Rank;
        if (a.Foreign != b.Foreign) return !a.Foreign;
        return a.Index < b.Index;
    });
    std::vector<int32_t> order;
    for (const Key& key : keys) order.push_back(key.Index);
    return order;
}

DetectResult DetectFormat(const std::vector<FormLibRecord>& formLibs, const char* path,
                          Detection* out) {
    *out = Detection();
    platform::FileHandle file = platform::OpenForSharedRead(path);
    uint64_t fileSize = 0;
    // The file is opened only to learn its size and is closed at once; a file that cannot be
    // opened or sized returns Unreadable before any FormLib is asked.
    bool sized = file != platform::NoFile && platform::QueryFileSize(file, &fileSize);
    if (file != platform::NoFile) platform::CloseFile(file);
    if (!sized) return DetectResult::Unreadable;

    std::vector<int32_t> order = DetectOrder(formLibs, path);
    // Within one rank every FormLib is asked: two that both read the file are
    // told apart by the file's name, or the file is ambiguous.
    for (size_t start = 0; start < order.size();) {
        uint32_t rank = DetectRank(InfoOf(formLibs[static_cast<size_t>(order[start])]));
        size_t end = start;
        std::vector<std::unique_ptr<COpenArchive>> read;
        std::vector<bool> named;
        for (; end < order.size(); ++end) {
            int32_t index = order[end];
            const FormLibRecord& record = formLibs[static_cast<size_t>(index)];
            FormInfo info = InfoOf(record);
            // The order is sorted by rank, so each group is contiguous and the inner loop ends at
            // its first member of another rank.
            if (DetectRank(info) != rank) break;
            DetectAttempt attempt = {index, false, std::string()};
            std::unique_ptr<COpenArchive> archive =
                TryFormLib(record, index, path, fileSize, rank, &attempt);
            out->Attempts.push_back(attempt);
            if (archive) {
                read.push_back(std::move(archive));
                named.push_back(NameMatchesFilter(info, path));
            }
        }
        start = end;
        // No FormLib of this rank read the file, so the next rank is tried.
        if (read.empty()) continue;
        size_t namedCount = static_cast<size_t>(std::count(named.begin(), named.end(), true));
        // read.size() means no winner: several readers and not exactly one matching name, for
        // example named [true, true].
        size_t winner = read.size();
        if (read.size() == 1) {
            winner = 0;
        } else if (namedCount == 1) {
            // With named [false, true, false], the winner is index 1.
            winner =
                static_cast<size_t>(std::find(named.begin(), named.end(), true) - named.begin());
        }
        // Losers are closed in their own FormLibs and listed as candidates; the list is cleared on
        // Found, so Candidates is filled only for Ambiguous.
        for (size_t i = 0; i < read.size(); ++i) {
            if (i == winner) continue;
            out->Candidates.push_back(read[i]->FormLibIndex);
            formLibs[static_cast<size_t>(read[i]->FormLibIndex)].Operations.CloseArchiveFile();
        }
        if (winner == read.size()) return DetectResult::Ambiguous;
        out->Candidates.clear();
        out->Archive = std::move(read[winner]);
        return DetectResult::Found;
    }
    return DetectResult::Unknown;
}

std::string DetectReport(const std::vector<FormLibRecord>& formLibs, const char* path,
                         DetectResult result, const Detection& detection) {
    std::string text;
    auto name = [&](int32_t index) {
        const char* shortName = InfoOf(formLibs[static_cast<size_t>(index)]).ShortName;
        return std::string(shortName ? shortName : "?");
    };
    switch (result) {
        case DetectResult::Found:
            return "Формат: " + name(detection.Archive->FormLibIndex) + ".";
        case DetectResult::Unreadable:
            return std::string("Невозможно открыть файл: ") + path;
        case DetectResult::Ambiguous:
            text = std::string("Формат не определён однозначно: ") + path + "\nЧитают его:";
            for (int32_t index : detection.Candidates) text += "\n  " + name(index);
            return text;
        case DetectResult::Unknown:
            break;
    }
    text = std::string("Формат не распознан: ") + path;
    // For Unknown every FormLib has an attempt, so an empty list means none is bound.
    if (detection.Attempts.empty()) return text + "\nНет библиотек форматов.";
    text += "\nПроверены:";
    for (const DetectAttempt& attempt : detection.Attempts) {
        text += "\n  " + name(attempt.FormLib) + ": " + attempt.Message;
    }
    return text;
}
