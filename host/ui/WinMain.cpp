// Program entry: one MainApp, its start-up, the message loop, its end.
#include <objbase.h>
#include <windows.h>

#include <new>

#include "Ui.h"
#include "MainApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The folder browser in its resizable style needs COM on this thread.
    OleInitialize(nullptr);
    MainApp* app = new (std::nothrow) MainApp();
    if (!app) {
        MessageBoxW(nullptr, Wide("Невозможно создать основной класс.").c_str(),
                    Wide("Ошибка").c_str(), MB_OK);
        return 1;
    }
    if (!app->Init(instance)) {
        MessageBoxW(nullptr, Wide("Ошибка инициализации основного класса.").c_str(),
                    Wide("Ошибка").c_str(), MB_OK);
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    delete app;
    OleUninitialize();
    return 0;
}
