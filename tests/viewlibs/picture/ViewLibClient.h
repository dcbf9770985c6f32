// One view plug-in loaded from the Plug folder beside the test program and bound,
// and a way to act inside its Show: a thread timer whose callback the plug-in's
// own message loop (or a dialog's) dispatches.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/ViewLib.h"
#include "platform/CodePage.h"
#include "platform/System.h"
#include "tests/support/TestFiles.h"

struct ViewLibClient {
    platform::Module Module = nullptr;
    ViewOps Ops = {};
    ViewDeleteAllFn DeleteAll = nullptr;
    bool Bound = false;

    explicit ViewLibClient(const char* name) {
        const std::string path = ProgramFolder() + "Plug\\" + name + ".dll";
        Module = platform::OpenModule(path.c_str());
        if (!Module) return;
        auto version = reinterpret_cast<ViewGetVersionFn>(
            platform::FindExport(Module, VIEW_GET_VERSION_EXPORT));
        auto init =
            reinterpret_cast<ViewMainInitsFn>(platform::FindExport(Module, VIEW_MAIN_INITS_EXPORT));
        DeleteAll =
            reinterpret_cast<ViewDeleteAllFn>(platform::FindExport(Module, VIEW_DELETE_ALL_EXPORT));
        const std::string folder = ProgramFolder() + "Plug\\";
        Bound = version && init && DeleteAll && version() == 1 && init(folder.c_str(), &Ops);
    }
    ~ViewLibClient() {
        if (Bound) DeleteAll();
        if (Module) platform::CloseModule(Module);
    }
    ViewLibClient(const ViewLibClient&) = delete;
    ViewLibClient& operator=(const ViewLibClient&) = delete;

    HINSTANCE Instance() const { return static_cast<HINSTANCE>(Module); }
    bool SetMemory(const std::vector<uint8_t>& bytes, const char* name, const char* extension) {
        return Ops.SetSource(SourceMemory, static_cast<uint32_t>(bytes.size()),
                             const_cast<uint8_t*>(bytes.data()), name, extension);
    }
    std::string Message() { return Ops.GetMessageText(); }
};

// Steps run every 20 ms inside Show until one returns true for the last step;
// each step returns true when done, and the next one starts. Show is given up
// after 20 s of steps (the window is then closed by force).
class ShowScript {
public:
    typedef std::function<bool()> Step;
    explicit ShowScript(std::initializer_list<Step> steps) : Steps(steps) {}
    bool Run(ViewLibClient& client, HWND owner = nullptr) {
        Current = this;
        Next = 0;
        Ticks = 0;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
        const bool shown = client.Ops.Show(client.Instance(), owner);
        KillTimer(nullptr, timer);
        Current = nullptr;
        return shown;
    }
    bool Finished() const { return Next == Steps.size(); }

private:
    static BOOL CALLBACK CloseOne(HWND window, LPARAM) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ShowScript* script = Current;
        if (!script || script->Busy) return;
        // A step may open a dialog whose loop runs this timer again: not re-entered.
        script->Busy = true;
        if (script->Next < script->Steps.size() && script->Steps[script->Next]()) ++script->Next;
        if (++script->Ticks > 1000) EnumThreadWindows(GetCurrentThreadId(), CloseOne, 0);
        script->Busy = false;
    }
    static inline ShowScript* Current = nullptr;
    std::vector<Step> Steps;
    size_t Next = 0;
    int Ticks = 0;
    bool Busy = false;
};

// Presses the keys in order and releases them in reverse, through the input queue
// of the focused window (as Ctrl+C is typed: VK_CONTROL, 'C').
inline void TypeKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = keys.end(); key != keys.begin();) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *--key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

inline std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

// A Windows-1251 text as UTF-16, for comparing with window texts.
inline std::wstring Wide(const char* text) {
    const std::u16string utf16 = platform::Utf16FromCp1251(text);
    return std::wstring(utf16.begin(), utf16.end());
}
