// Second process for the lock tests: "LockProbe write <path>" tries to open the file
// for writing, "LockProbe lock <path>" tries to lock its first byte. Exit code 0 on
// success, else the Win32 error code (32 sharing violation, 33 lock violation).
#include <windows.h>

#include <shellapi.h>
#include <string.h>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) return 1000;
    bool write = wcscmp(argv[1], L"write") == 0;
    HANDLE file = CreateFileW(argv[2], write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    DWORD result = 0;
    if (!write) {
        if (LockFile(file, 0, 0, 1, 0)) {
            UnlockFile(file, 0, 0, 1, 0);
        } else {
            result = GetLastError();
        }
    }
    CloseHandle(file);
    return static_cast<int>(result);
}
