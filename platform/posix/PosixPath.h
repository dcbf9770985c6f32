// Windows-1251 paths with either separator, as the POSIX side opens them.
#pragma once

#include <string>

namespace platform {

std::string PosixPath(const char* path);

}  // namespace platform
