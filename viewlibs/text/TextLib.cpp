// TEZV_Text: shows texts (and binary entries as a hex dump) from memory in a
// window of its own.
#include <new>
#include <vector>

#include "TextWindow.h"
#include "viewlibs/frame/ViewPlugin.h"

namespace {

const char* const MsgTextTooLarge = "Текст больше 64 МБ.";
const char* const MsgNoMemory = "Невозможно выделить память.";
const char* const MsgNoWindow = "Невозможно создать окно.";

class CTextViewer : public CViewPlugin {
public:
    ViewInfo* GetInfo(ViewInfo* info) override {
        info->Name = "Просмотр текстов";
        info->GroupCount = 1;
        info->Group = "Many";
        info->ExtensionCount = 16;
        info->Extensions =
            "txt\0ini\0cfg\0msg\0lst\0log\0xml\0htm\0html\0csv\0lua\0scr\0sub\0srt\0str\0json";
        info->SourceMethod = MethodMemory;
        return info;
    }

    bool SetSource(int32_t mode, uint32_t length, void* memory, const char* path,
                   const char* extension) override {
        if (mode != SourceMemory || (!memory && length)) return Fail(MsgUnsupportedMethod);
        if (length > MaxTextSize) return Fail(MsgTextTooLarge);
        if (!StoreFileSource(mode, path, extension)) return false;
        if (!CopySource(memory, length, Data)) return Fail(MsgNoMemory);
        return true;
    }

    bool Show(HINSTANCE instance, HWND owner) override {
        bool shown = false;
        try {
            CTextDocument document;
            document.Take(std::move(Data));
            Data.clear();
            shown = ShowTextWindow(instance, owner, document, Path);
        } catch (const std::bad_alloc&) {
            Data.clear();
            return Fail(MsgNoMemory);
        }
        return shown || Fail(MsgNoWindow);
    }

    const char* GetAboutText() override {
        return "Просмотр текстов: UTF-8, UTF-16, Windows-1251, CP866, Windows-1252 и "
               "шестнадцатеричный вид. Автор: команда Tezarium.";
    }

private:
    std::vector<uint8_t> Data;
};

}  // namespace

CViewPlugin* CreateViewPlugin() {
    return new (std::nothrow) CTextViewer();
}

void EndViewPlugin() {}
