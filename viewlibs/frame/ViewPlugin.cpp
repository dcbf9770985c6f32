/*
 * Holds the messages shared by the plug-ins, the Windows-1251 to wide text conversion, the default
 * options answer, and the storing of a file source into the fixed Path and Extension buffers.
 */
#include "ViewPlugin.h"

#include <string.h>

#include "platform/CodePage.h"

const char* const MsgError = "Ошибка";
const char* const MsgNoOptions = "Нет опций";
const char* const MsgUnsupportedMethod = "Не поддерживаемый метод";
const char* const MsgPathTooLong = "Слишком длинный путь.";

std::wstring WideText(const char* text) {
    std::u16string wide = platform::Utf16FromCp1251(text ? text : "");
    return std::wstring(wide.begin(), wide.end());
}

bool CViewPlugin::ShowOptions(HINSTANCE, HWND) {
    return Fail(MsgNoOptions);
}

bool CViewPlugin::StoreFileSource(int32_t mode, const char* path, const char* extension) {
    if (!path) path = "";
    if (!extension) extension = "";
    size_t pathLength = strlen(path);
    size_t extensionLength = strlen(extension);
    // Each text needs its length plus one byte for the NUL, so a 260-character path is refused.
    if (pathLength >= ViewPathSize || extensionLength >= ViewPathSize) return Fail(MsgPathTooLong);
    // Mode changes only after both texts are known to fit, so a refused source leaves the old one
    // whole.
    Mode = mode;
    memcpy(Path, path, pathLength + 1);
    memcpy(Extension, extension, extensionLength + 1);
    return true;
}
