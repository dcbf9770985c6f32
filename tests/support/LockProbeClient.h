// Runs LockProbe in a second process (Windows only).
#pragma once

#ifdef _WIN32
#include <string>

// Exit code of "LockProbe <mode> <path>": 0 when the access succeeded, else the
// Win32 error (ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ...); -1 when the
// probe could not be run.
int RunLockProbe(const char* mode, const std::string& path);
#endif
