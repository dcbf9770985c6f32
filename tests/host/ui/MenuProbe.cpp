// Loaded into a running TezMain by the GUI tests: menus belong to the process that
// made them, so their states are read from inside it. Each export is a thread
// start routine whose exit code is the answer.
#include <windows.h>

namespace {

BOOL CALLBACK FindMain(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[32];
    if (process == GetCurrentProcessId() && GetClassNameW(window, name, 32) &&
        lstrcmpW(name, L"ToviClass_TEZ") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The state flags of a menu command (MF_CHECKED, MF_GRAYED, ...), or 0xFFFFFFFF.
extern "C" __declspec(dllexport) DWORD WINAPI MenuState(LPVOID command) {
    HWND main = nullptr;
    EnumWindows(FindMain, reinterpret_cast<LPARAM>(&main));
    if (!main) return 0xFFFFFFFF;
    return GetMenuState(GetMenu(main), static_cast<UINT>(reinterpret_cast<UINT_PTR>(command)),
                        MF_BYCOMMAND);
}
