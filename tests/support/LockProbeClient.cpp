/*
 * Starts LockProbe.exe from the test program's folder with a mode and a quoted path. It waits for
 * the probe to end and returns its exit code, or -1 when the process cannot be created.
 */
#include "LockProbeClient.h"

#ifdef _WIN32
#include <windows.h>

#include "TestFiles.h"
#include "platform/CodePage.h"

int RunLockProbe(const char* mode, const std::string& path) {
    std::string line = "\"" + ProgramFolder() + "LockProbe.exe\" " + mode + " \"" + path + "\"";
    std::u16string wide = platform::Utf16FromCp1251(line.c_str());
    // CreateProcessW may write into its command line, so it gets a writable, zero-terminated copy
    // of the converted text.
    std::vector<wchar_t> command(wide.begin(), wide.end());
    command.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
#endif
