// The frame of a view plug-in: the one object behind the six operations, its
// message convention, and the two functions each plug-in supplies.
#pragma once

#include <stdint.h>

#include <new>
#include <string>
#include <vector>

#include "contracts/ViewLib.h"

const uint32_t ViewPathSize = 260;

extern const char* const MsgError;      // "Ошибка", the message after init
extern const char* const MsgNoOptions;  // "Нет опций"
extern const char* const MsgUnsupportedMethod;
extern const char* const MsgPathTooLong;

class CViewPlugin {
public:
    CViewPlugin() = default;
    virtual ~CViewPlugin() = default;
    CViewPlugin(const CViewPlugin&) = delete;
    CViewPlugin& operator=(const CViewPlugin&) = delete;

    // What the plug-in does at _ViewMainInits@8 after the object is made.
    virtual void Start(const char* /*pluginFolder*/) {}

    virtual ViewInfo* GetInfo(ViewInfo* info) = 0;
    virtual bool SetSource(int32_t mode, uint32_t length, void* memory, const char* path,
                           const char* extension) = 0;
    virtual bool Show(HINSTANCE instance, HWND owner) = 0;
    const char* GetMessageText() const { return Message; }
    virtual const char* GetAboutText() = 0;
    // Without options: "Нет опций" and false.
    virtual bool ShowOptions(HINSTANCE instance, HWND owner);

protected:
    // Sets the message and answers false, for "return Fail(...)".
    bool Fail(const char* message) {
        Message = message;
        return false;
    }
    // Stores mode, path and extension (each whole, with its NUL); a text that does
    // not fit is refused, as a cut path would name another file.
    bool StoreFileSource(int32_t mode, const char* path, const char* extension);
    // The plug-in's own copy of a memory source; false when it cannot be allocated.
    static bool CopySource(const void* memory, uint32_t length, std::vector<uint8_t>& copy) {
        const uint8_t* bytes = static_cast<const uint8_t*>(memory);
        copy.clear();
        try {
            copy.assign(bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    const char* Message = MsgError;
    char Path[ViewPathSize] = {};
    char Extension[ViewPathSize] = {};
    int32_t Mode = 0;
    HWND Player = nullptr;
    uint8_t Playing = 0;
};

// A Windows-1251 text as UTF-16, for the wide calls into Windows.
std::wstring WideText(const char* text);

// Supplied by each plug-in. CreateViewPlugin makes the one object (null without
// memory). EndViewPlugin is the plug-in's own ending in _ViewDeleteAll@0; it runs
// whether an object exists or not, before the object goes.
CViewPlugin* CreateViewPlugin();
void EndViewPlugin();
