// The three exports and the six forwarding functions of every view plug-in.
#include "ViewPlugin.h"

namespace {

// The one plug-in object: made by ViewMainInits, deleted by ViewDeleteAll; every forwarder checks
// it for null.
CViewPlugin* Plugin = nullptr;

// A slot called after _ViewDeleteAll@0 finds no object; it fails instead of crashing.
ViewInfo* TEZ_STDCALL GetInfo(ViewInfo* info) {
    // A null info is handed back as null without reaching the object.
    return Plugin && info ? Plugin->GetInfo(info) : info;
}
bool TEZ_STDCALL SetSource(int32_t mode, uint32_t length, void* memory, const char* path,
                           const char* extension) {
    return Plugin && Plugin->SetSource(mode, length, memory, path, extension);
}
bool TEZ_STDCALL Show(HINSTANCE instance, HWND owner) {
    return Plugin && Plugin->Show(instance, owner);
}
const char* TEZ_STDCALL GetMessageText() {
    // Without an object the message is MsgError.
    return Plugin ? Plugin->GetMessageText() : MsgError;
}
const char* TEZ_STDCALL GetAboutText() {
    return Plugin ? Plugin->GetAboutText() : "";
}
bool TEZ_STDCALL ShowOptions(HINSTANCE instance, HWND owner) {
    return Plugin && Plugin->ShowOptions(instance, owner);
}

}  // namespace

extern "C" {

TEZ_EXPORT uint32_t TEZ_STDCALL ViewGetVersion() {
    return ViewContractVersion;
}

TEZ_EXPORT bool TEZ_STDCALL ViewMainInits(const char* pluginFolder, ViewOps* ops) {
    if (!ops) return false;
    // A repeated call reuses the existing object, fills ops again and calls Start again.
    if (!Plugin) {
        Plugin = CreateViewPlugin();
        // If the object cannot be made, ops is left unfilled.
        if (!Plugin) return false;
    }
    ops->GetInfo = GetInfo;
    ops->SetSource = SetSource;
    ops->Show = Show;
    ops->GetMessageText = GetMessageText;
    ops->GetAboutText = GetAboutText;
    ops->ShowOptions = ShowOptions;
    // A null folder reaches Start as an empty string.
    Plugin->Start(pluginFolder ? pluginFolder : "");
    return true;
}

TEZ_EXPORT bool TEZ_STDCALL ViewDeleteAll() {
    // Runs even when there is no object, which then makes the answer false.
    EndViewPlugin();
    if (!Plugin) return false;
    delete Plugin;
    // Cleared so the forwarders fail instead of using the deleted object.
    Plugin = nullptr;
    return true;
}

}  // extern "C"
