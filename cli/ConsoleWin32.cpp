/*
 * Carries out the console interface on Windows. Write only gathers Windows-1251 bytes per stream,
 * and Drain converts them as they go out: to UTF-16 through WriteConsoleW when the standard handle
 * is a console, and to UTF-8 through WriteFile otherwise. The handle is fetched anew on each
 * drain, so whatever GetStdHandle returns at that moment decides the form. A write to error drains
 * output first; output drains once 64 KiB gather, or on Flush. Arguments come from the wide
 * command line rather than argv, and a console control handler sets the flag for the interrupt
 * key.
 */
#include <windows.h>

#include <shellapi.h>

#include "Console.h"
#include "platform/CodePage.h"

namespace console {
namespace {

// A console gets UTF-16 through the wide API; a file or pipe gets UTF-8.
struct Buffer {
    DWORD Which;
    std::string Bytes;
};
Buffer Buffers[2] = {{STD_OUTPUT_HANDLE, std::string()}, {STD_ERROR_HANDLE, std::string()}};
volatile LONG InterruptFlag = 0;

// A handle counts as a console only when GetConsoleMode succeeds on it; files and pipes fail that
// call.
bool IsConsole(HANDLE handle) {
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && handle && GetConsoleMode(handle, &mode);
}

void Drain(Buffer& buffer) {
    if (buffer.Bytes.empty()) return;
    HANDLE handle = GetStdHandle(buffer.Which);
    if (IsConsole(handle)) {
        // The conversion reads up to the first NUL, which is why Write puts '?' in place of NUL
        // bytes.
        std::u16string wide = platform::Utf16FromCp1251(buffer.Bytes.c_str());
        size_t done = 0;
        while (done < wide.size()) {
            DWORD written = 0;
            // At most 8192 UTF-16 units go to each WriteConsoleW call; e.g. 20000 units go out as
            // 8192, 8192 and 3616.
            DWORD part = static_cast<DWORD>(wide.size() - done > 8192 ? 8192 : wide.size() - done);
            if (!WriteConsoleW(handle, wide.data() + done, part, &written, nullptr) || !written) {
                break;
            }
            done += written;
        }
    } else {
        std::string utf8 = platform::Utf8FromCp1251(buffer.Bytes.c_str());
        size_t done = 0;
        while (done < utf8.size()) {
            DWORD written = 0;
            if (!WriteFile(handle, utf8.data() + done, static_cast<DWORD>(utf8.size() - done),
                           &written, nullptr) ||
                !written) {
                break;
            }
            done += written;
        }
    }
    buffer.Bytes.clear();
}

BOOL WINAPI OnControl(DWORD event) {
    // Returning FALSE for other events, such as closing the console, passes them on to the next
    // handler in the chain.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterruptFlag = 1;
    return TRUE;
}

}  // namespace

bool Arguments(int, char**, std::vector<std::string>* out, size_t* bad) {
    out->clear();
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the command line cannot be split, no arguments are reported and the call still
    // succeeds.
    if (!wide) return true;
    bool ok = true;
    for (int i = 1; i < count && ok; ++i) {
        // One Windows-1251 byte for each UTF-16 unit, plus the terminator.
        std::string text(wcslen(wide[i]) + 1, '\0');
        if (!platform::Cp1251FromUtf16(reinterpret_cast<const char16_t*>(wide[i]), &text[0],
                                       text.size())) {
            *bad = static_cast<size_t>(i - 1);
            ok = false;
            break;
        }
        text.resize(strlen(text.c_str()));
        out->push_back(text);
    }
    LocalFree(wide);
    return ok;
}

void Write(Stream stream, const char* text, size_t length) {
    if (stream == Err) Drain(Buffers[Out]);
    Buffer& buffer = Buffers[stream];
    // Texts carry no NUL; one would cut the conversion short.
    for (size_t i = 0; i < length; ++i) buffer.Bytes += text[i] ? text[i] : '?';
    if (stream == Err || buffer.Bytes.size() >= 1 << 16) Drain(buffer);
}

void Write(Stream stream, const std::string& text) {
    Write(stream, text.data(), text.size());
}

void Flush() {
    Drain(Buffers[Out]);
    Drain(Buffers[Err]);
}

bool IsTerminal(Stream stream) {
    return IsConsole(GetStdHandle(Buffers[stream].Which));
}

int TerminalWidth() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 20) return width;
    }
    return 80;
}

bool CurrentFolder(std::string* out) {
    wchar_t wide[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, wide);
    // A result above MAX_PATH is the size the call would need, meaning the folder did not fit;
    // zero means the call failed.
    if (length == 0 || length > MAX_PATH) return false;
    char text[260];
    if (!platform::Cp1251FromUtf16(reinterpret_cast<const char16_t*>(wide), text, sizeof text)) {
        return false;
    }
    *out = text;
    return true;
}

uint64_t Milliseconds() {
    return GetTickCount();
}

void WatchInterrupt() {
    SetConsoleCtrlHandler(OnControl, TRUE);
}

bool Interrupted() {
    return InterruptFlag != 0;
}

}  // namespace console
