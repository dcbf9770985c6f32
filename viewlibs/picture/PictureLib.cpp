// TEZV_Picture: shows pictures (BMP, TGA, PCX, PNG, JPEG, GIF, PSD, DDS, ICO, CUR)
// from memory in a window of its own.
#include <string.h>

#include <new>
#include <vector>

#include "PictureWindow.h"
#include "viewlibs/frame/ViewPlugin.h"

namespace {

// A view plugin for pictures held in memory: SetSource copies the caller's bytes into Data, and
// Show decodes them, frees the copy and opens the picture window, turning failures into Fail calls
// with the messages below.
const char* const MsgUnsupportedPicture = "Формат изображения не поддерживается.";
const char* const MsgPictureTooLarge = "Изображение слишком велико.";
const char* const MsgNoMemory = "Невозможно выделить память.";
const char* const MsgNoWindow = "Невозможно создать окно.";

class CPictureViewer : public CViewPlugin {
public:
    ViewInfo* GetInfo(ViewInfo* info) override {
        info->Name = "Просмотр изображений";
        info->GroupCount = 1;
        info->Group = "Many";
        info->ExtensionCount = 12;
        // NUL-separated, twelve entries to match ExtensionCount.
        info->Extensions = "bmp\0dib\0tga\0pcx\0png\0jpg\0jpeg\0gif\0psd\0dds\0ico\0cur";
        info->SourceMethod = MethodMemory;
        return info;
    }

    bool SetSource(int32_t mode, uint32_t length, void* memory, const char* path,
                   const char* extension) override {
        // Only the memory method is taken, and null memory only with zero length.
        if (mode != SourceMemory || (!memory && length)) return Fail(MsgUnsupportedMethod);
        if (!StoreFileSource(mode, path, extension)) return false;
        if (!CopySource(memory, length, Data)) return Fail(MsgNoMemory);
        return true;
    }

    bool Show(HINSTANCE instance, HWND owner) override {
        Picture picture;
        const PictureStatus status = DecodePicture(Data.data(), Data.size(), picture);
        // The copy is not needed once decoded, and not after Show in any case.
        std::vector<uint8_t>().swap(Data);
        if (status == PictureStatus::TooLarge) return Fail(MsgPictureTooLarge);
        if (status != PictureStatus::Ok) return Fail(MsgUnsupportedPicture);
        // A window that cannot be made falls through to its own message.
        return ShowPictureWindow(instance, owner, picture, Path) || Fail(MsgNoWindow);
    }

    const char* GetAboutText() override {
        return "Просмотр изображений: BMP, TGA, PCX, PNG, JPEG, GIF, PSD, DDS, ICO, CUR. "
               "Автор: команда Tezarium.";
    }

private:
    std::vector<uint8_t> Data;
};

}  // namespace

CViewPlugin* CreateViewPlugin() {
    // Null rather than an exception when memory runs out.
    return new (std::nothrow) CPictureViewer();
}

void EndViewPlugin() {}
