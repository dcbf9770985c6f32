// The main window, the extraction progress dialog and the system's dialogs.
#pragma once

#include <windows.h>

#include "host/core/Extract.h"
#include "host/core/Prompts.h"

class CMainWindow {
public:
    CMainWindow() = default;
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;
    // Registers "ToviClass_TEZ" with menu 158 and creates the window, 0 x 0 at 0, 0.
    bool Create(HINSTANCE instance, const char* title);
    HWND Handle() const { return Window; }
    void Check(UINT command, bool checked);
    void Enable(UINT command, bool enabled);
    // Client rectangle as left, top, right, bottom.
    RECT Client() const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND Window = nullptr;
    HMENU Menu = nullptr;
};

// Template 198: file name, "%d из %d" and "Остановить". Between entries the run
// lets it handle one waiting message, so it repaints and its button works.
class CProgressDialog : public CExtractProgress {
public:
    CProgressDialog(HINSTANCE instance, HWND owner) : Instance(instance), Owner(owner) {}
    ~CProgressDialog() override;
    void Begin() override;
    void Show(const char* path, uint32_t number, uint32_t total) override;
    bool StopRequested() override { return Stop; }
    void Pump() override;
    void End() override;

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    HINSTANCE Instance;
    HWND Owner;
    HWND Dialog = nullptr;
    bool Stop = false;
};

class CWindowPrompts : public CPrompts {
public:
    explicit CWindowPrompts(HWND owner) : Owner(owner) {}
    bool AskYesNo(const char* text, const char* caption) override;
    void ShowMessage(const char* text, const char* caption, bool owned) override;
    Choice ChooseOpenFile(char* path, size_t capacity, const char* filterList,
                          size_t filterLength) override;
    Choice ChooseFolder(char* path, size_t capacity, const char* title) override;

private:
    HWND Owner;
};
