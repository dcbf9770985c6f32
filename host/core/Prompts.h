// The modal questions the host asks: one small interface, so that tests can answer
// them and the windows can show the system's dialogs.
#pragma once

#include <stddef.h>

enum class Choice { Chosen, Cancelled, NotRepresentable };

class CPrompts {
public:
    virtual ~CPrompts() = default;
    // Yes/No box owned by the main window; true only for Yes.
    virtual bool AskYesNo(const char* text, const char* caption) = 0;
    // OK box; owned by the main window, or by nobody (so it blocks nothing).
    virtual void ShowMessage(const char* text, const char* caption, bool owned) = 0;
    // The open-file dialog with the list from CPathTools::OpenFilter; path gets the
    // chosen file (260 bytes).
    virtual Choice ChooseOpenFile(char* path, size_t capacity, const char* filterList,
                                  size_t filterLength) = 0;
    // The folder browser; on a choice path gets the folder with its trailing
    // backslash. Cancelled leaves path as it was.
    virtual Choice ChooseFolder(char* path, size_t capacity, const char* title) = 0;
};
