/*
 * Case-insensitive wildcard matching of names, plus the parsing of a FormLib filter into its
 * patterns. Key folds both sides the same way, so "/" equals "\\" and letters compare through
 * FoldCase.
 */
#include "Pattern.h"

#include "Text.h"

namespace {

unsigned char Key(char c) {
    return c == '/' ? '\\' : FoldCase(static_cast<unsigned char>(c));
}

}  // namespace

bool MatchPattern(const char* pattern, const char* name) {
    // Greedy matching with one saved star: linear in practice, never exponential.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            // On a later mismatch the last star absorbs one more name character and matching
            // restarts just after it, so earlier stars never need revisiting; "*.txt" on "a.b.txt"
            // retries each start until ".txt" lines up.
            star = pattern++;
            resume = name;
        } else if (*pattern && (*pattern == '?' || Key(*pattern) == Key(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

std::vector<std::string> FilterPatterns(const char* filter) {
    std::vector<std::string> patterns;
    bool isPatternField = false;
    std::string current;
    for (const char* p = filter;; ++p) {
        // The flag flips at each "+", so fields alternate between name and pattern list and the
        // first field is never taken.
        bool fieldEnd = *p == '+' || *p == '\0';
        if (isPatternField && (fieldEnd || *p == ';')) {
            if (!current.empty()) patterns.push_back(current);
            current.clear();
        } else if (isPatternField) {
            current += *p;
        }
        // The break comes after the NUL was handled, so the last pattern is still stored.
        if (*p == '\0') break;
        if (*p == '+') isPatternField = !isPatternField;
    }
    return patterns;
}
