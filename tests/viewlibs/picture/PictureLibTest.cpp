// TEZV_Picture through its contract under Wine: the information, the sources it
// takes, Show with its window (caption, size, 1:1, closing), the save dialog, the
// clipboard, and the message on data it cannot decode.
#include <windows.h>

#include <string.h>

#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"
#include "tests/viewlibs/picture/PictureFixtures.h"
#include "tests/viewlibs/picture/ViewLibClient.h"
#include "viewlibs/picture/Picture.h"
#include "viewlibs/picture/PictureIds.h"
#include "viewlibs/picture/PictureWindow.h"

namespace {

Scratch Files("picture_lib_test");

// Red rises with x and green with y, blue stays 128, and alpha is 255 on the left half and 96 on
// the right. At width 64, x 32 gives red 127 and alpha 96.
Picture Gradient(uint32_t width, uint32_t height) {
    Picture picture;
    AllocatePicture(picture, width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &picture.Pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = 128;
            p[3] = static_cast<uint8_t>(x < width / 2 ? 255 : 96);
        }
    }
    return picture;
}

HWND PictureWindow() {
    return FindWindowW(PictureWindowClass, nullptr);
}

bool Contains(const std::wstring& text, const char* part) {
    return text.find(Wide(part)) != std::wstring::npos;
}

// The message is checked before any call, so the viewer starts out holding the error text.
TEST(InformationAndMessages) {
    ViewLibClient client("TEZV_Picture");
    REQUIRE(client.Bound);
    CHECK_TEXT(client.Ops.GetMessageText(), "Ошибка");
    ViewInfo info = {};
    REQUIRE(client.Ops.GetInfo(&info) == &info);
    CHECK_TEXT(info.Name, "Просмотр изображений");
    CHECK_EQ(info.SourceMethod, 1);
    CHECK_EQ(info.GroupCount, 1);
    // Requiring the count first keeps the walk from running past the list. The list is a run of
    // null-terminated strings, and each is skipped by its length plus one.
    REQUIRE(info.ExtensionCount == 12u);
    std::string all;
    const char* extension = info.Extensions;
    for (uint32_t i = 0; i < info.ExtensionCount; ++i) {
        all += std::string(extension) + " ";
        extension += strlen(extension) + 1;
    }
    CHECK_EQ(all, std::string("bmp dib tga pcx png jpg jpeg gif psd dds ico cur "));
    // ShowOptions fails and leaves "Нет опций" as the message.
    CHECK(!client.Ops.ShowOptions(client.Instance(), nullptr));
    CHECK_TEXT(client.Ops.GetMessageText(), "Нет опций");
    CHECK(strlen(client.Ops.GetAboutText()) > 10);
    // Only memory is taken.
    CHECK(!client.Ops.SetSource(SourceFile, 10, nullptr, "C:\\x.png", "png"));
}

TEST(ShowsThePictureAndEndsOnEscape) {
    ViewLibClient client("TEZV_Picture");
    REQUIRE(client.Bound);
    REQUIRE(client.SetMemory(EncodePng(Gradient(64, 48)), "pictures\\demo.png", "png"));
    std::wstring caption;
    RECT clientArea = {};
    HWND seen = nullptr;
    // The step returns false while the window is missing or hidden. Once the window is visible, it
    // reads the caption and client area and posts Esc, which closes the window.
    ShowScript script({
        [&] {
            seen = PictureWindow();
            if (!seen || !IsWindowVisible(seen)) return false;
            caption = WindowText(seen);
            GetClientRect(seen, &clientArea);
            PostMessageW(seen, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    CHECK(script.Run(client));
    CHECK(script.Finished());
    // The caption holds only "demo.png", so the folder part of the given path is dropped. On a
    // mismatch the caption is turned into UTF-8 for the failure text.
    if (caption != Wide("demo.png — 64 x 48, 32 бит, PNG — 100%")) {
        char utf8[1024] = {};
        WideCharToMultiByte(CP_UTF8, 0, caption.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
        check::Fail(__FILE__, __LINE__, std::string("caption ") + utf8);
    }
    // A small picture gets the smallest window, not one of its own size.
    CHECK_EQ(clientArea.right, 320);
    CHECK_EQ(clientArea.bottom, 200);
    // By the time Run returns, Esc has destroyed the window.
    CHECK(!IsWindow(seen));
    // The copy was given up with Show: a second Show has nothing to decode.
    CHECK(!client.Ops.Show(client.Instance(), nullptr));
}

// The picture is 3000 x 1000, larger than the 90% limit allows on an ordinary work area, so the
// window fits it rather than showing it at full size.
TEST(LargePictureFitsNinetyPercentAndDoubleClickShowsItOneToOne) {
    ViewLibClient client("TEZV_Picture");
    REQUIRE(client.Bound);
    const Picture big = Gradient(3000, 1000);
    REQUIRE(client.SetMemory(EncodePng(big), "big.png", "png"));
    RECT work = {}, box = {}, area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::wstring fitted, actual, resized;
    ShowScript script({
        [&] {
            HWND window = PictureWindow();
            if (!window || !IsWindowVisible(window)) return false;
            GetWindowRect(window, &box);
            GetClientRect(window, &area);
            fitted = WindowText(window);
            // The double click turns on 1:1. The next step reads the caption after that, and the
            // last step reads it after a resize to 500 x 400, to show that 1:1 survives the
            // resize.
            PostMessageW(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
            return true;
        },
        [&] {
            actual = WindowText(PictureWindow());
            SetWindowPos(PictureWindow(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
            return true;
        },
        [&] {
            resized = WindowText(PictureWindow());
            PostMessageW(PictureWindow(), WM_CLOSE, 0, 0);
            return true;
        },
    });
    CHECK(script.Run(client));
    const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    // The outer window, frame included, stays within 90% of the work area each way.
    CHECK(box.right - box.left <= workWidth * 9 / 10);
    CHECK(box.bottom - box.top <= workHeight * 9 / 10);
    // Centred in the work area, give or take a pixel of rounding.
    CHECK(abs((box.left - work.left) - (work.right - box.right)) <= 1);
    // Aspect kept: the client area is three times as wide as high.
    CHECK(abs(area.right - 3 * area.bottom) <= 3);
    CHECK(Contains(fitted, "big.png — 3000 x 1000, 32 бит, PNG — "));
    CHECK(!Contains(fitted, "1:1"));
    CHECK(Contains(actual, "— 1:1"));
    CHECK(Contains(resized, "— 1:1"));
}

// The save dialog's file name box: the combo box of the Explorer style dialog,
// or the plain edit box.
HWND FileNameBox(HWND dialog) {
    HWND box = GetDlgItem(dialog, 0x47C);
    if (!box) box = GetDlgItem(dialog, 0x480);
    return box;
}

// FindWindowExW continues after the handle it is given, so the loop visits every top-level
// dialog-class window until it finds a visible one owned by the viewer.
HWND SaveDialog(HWND owner) {
    HWND dialog = nullptr;
    while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr))) {
        if (GetWindow(dialog, GW_OWNER) == owner && IsWindowVisible(dialog)) return dialog;
    }
    return nullptr;
}

// The entry is named "art\\x.png" and the proposed name checked later is "x.png", so the folder is
// dropped here too.
TEST(SavesAsPngThroughTheSaveDialog) {
    ViewLibClient client("TEZV_Picture");
    REQUIRE(client.Bound);
    const Picture picture = Gradient(40, 30);
    REQUIRE(client.SetMemory(EncodePng(picture), "art\\x.png", "png"));
    const std::string target = Files.Folder() + "saved.png";
    std::wstring proposed;
    HWND window = nullptr;
    ShowScript script({
        [&] {
            window = PictureWindow();
            if (!window || !IsWindowVisible(window)) return false;
            PostMessageW(window, WM_COMMAND, IDM_PICTURE_SAVEPNG, 0);
            return true;
        },
        [&] {
            HWND dialog = SaveDialog(window);
            HWND box = dialog ? FileNameBox(dialog) : nullptr;
            if (!box) return false;
            proposed = WindowText(box);
            SetWindowTextW(box, Wide(target.c_str()).c_str());
            // IDOK is posted, not sent, so the step returns while the dialog finishes the save.
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            return true;
        },
        [&] {
            // The step returns false until the dialog has gone and the file exists, so the window
            // is not closed before the save is done.
            if (SaveDialog(window) || !FileExists(target)) return false;
            PostMessageW(window, WM_CLOSE, 0, 0);
            return true;
        },
    });
    CHECK(script.Run(client));
    CHECK(script.Finished());
    CHECK(proposed == L"x.png");
    std::vector<uint8_t> saved = ReadBytes(target);
    Picture again;
    // The saved PNG decodes back to the very pixels that were put in, alpha 96 included.
    REQUIRE(DecodePicture(saved.data(), saved.size(), again) == PictureStatus::Ok);
    CHECK_EQ(again.Width, 40u);
    CHECK(again.Pixels == picture.Pixels);
}

TEST(CopiesToTheClipboardAsBitmapAndPng) {
    ViewLibClient client("TEZV_Picture");
    REQUIRE(client.Bound);
    // The source is an 8-bit 19 x 7 icon, yet the DIB on the clipboard is expected to be 32-bit,
    // 19 x 7 with a positive height.
    REQUIRE(client.SetMemory(MakeIco(19, 7, 8, false), "icon.ico", "ico"));
    LONG width = 0, height = 0;
    WORD bits = 0;
    bool png = false;
    ShowScript script({
        [&] {
            HWND window = PictureWindow();
            if (!window || !IsWindowVisible(window)) return false;
            PostMessageW(window, WM_COMMAND, IDM_PICTURE_COPY, 0);
            return true;
        },
        [&] {
            // If another window holds the clipboard, the step returns false without reading it.
            if (!OpenClipboard(nullptr)) return false;
            if (HANDLE block = GetClipboardData(CF_DIB)) {
                auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
                width = header->biWidth;
                height = header->biHeight;
                bits = header->biBitCount;
                GlobalUnlock(block);
            }
            png = IsClipboardFormatAvailable(RegisterClipboardFormatW(L"PNG"));
            CloseClipboard();
            PostMessageW(PictureWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    CHECK(script.Run(client));
    CHECK_EQ(width, 19);
    CHECK_EQ(height, 7);
    CHECK_EQ(bits, 32);
    CHECK(png);
}

TEST(KeysShowOneToOneCopyAndClose) {
    ViewLibClient client("TEZV_Picture");
    REQUIRE(client.Bound);
    REQUIRE(client.SetMemory(EncodePng(Gradient(3000, 2000)), "k.png", "png"));
    // The clipboard is emptied first, so a CF_DIB found later can only come from Ctrl+C.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    std::wstring actual, fitted;
    bool copied = false;
    ShowScript script({
        [&] {
            HWND window = PictureWindow();
            // Keyboard input reaches the foreground window, so the step waits until the viewer is
            // in front before typing.
            if (!window || !IsWindowVisible(window) || GetForegroundWindow() != window)
                return false;
            // '1' switches to 1:1 and '0' fits the picture again, as the caption checks at the end
            // show.
            TypeKeys({'1'});
            return true;
        },
        [&] {
            actual = WindowText(PictureWindow());
            TypeKeys({'0'});
            TypeKeys({VK_CONTROL, 'C'});
            return true;
        },
        [&] {
            fitted = WindowText(PictureWindow());
            copied = IsClipboardFormatAvailable(CF_DIB) != FALSE;
            // The step returns false until the copy is on the clipboard, and only then presses
            // Esc.
            if (!copied) return false;
            TypeKeys({VK_ESCAPE});
            return true;
        },
    });
    CHECK(script.Run(client));
    CHECK(script.Finished());
    CHECK(Contains(actual, "— 1:1"));
    CHECK(!Contains(fitted, "1:1"));
    CHECK(copied);
    CHECK(!PictureWindow());
}

TEST(UndecodableDataFailsWithTheMessage) {
    ViewLibClient client("TEZV_Picture");
    REQUIRE(client.Bound);
    // SetMemory accepts every one of these entries; the failure shows only in Show, which opens no
    // window. Undecodable bytes and an empty entry give "not supported", while the oversized DDS
    // header gives the "too large" message.
    REQUIRE(client.SetMemory(Pattern(5000, 3), "junk.png", "png"));
    CHECK(!client.Ops.Show(client.Instance(), nullptr));
    CHECK_TEXT(client.Ops.GetMessageText(), "Формат изображения не поддерживается.");
    CHECK(!PictureWindow());
    REQUIRE(client.SetMemory(MakeHugeClaim("dds"), "huge.dds", "dds"));
    CHECK(!client.Ops.Show(client.Instance(), nullptr));
    CHECK_TEXT(client.Ops.GetMessageText(), "Изображение слишком велико.");
    REQUIRE(client.SetMemory({}, "empty.bmp", "bmp"));
    CHECK(!client.Ops.Show(client.Instance(), nullptr));
    CHECK_TEXT(client.Ops.GetMessageText(), "Формат изображения не поддерживается.");
}

}  // namespace
