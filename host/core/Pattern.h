// Shell-style name patterns: "*" any run of characters (separators included),
// "?" one character; letter case ignored as Windows does, "\\" and "/" alike.
#pragma once

#include <string>
#include <vector>

bool MatchPattern(const char* pattern, const char* name);
// The file patterns of a FormLib's filter ("Name(.ext)+*.a;*.b+..."): every second
// "+"-separated field, split at ";", empty ones dropped.
std::vector<std::string> FilterPatterns(const char* filter);
