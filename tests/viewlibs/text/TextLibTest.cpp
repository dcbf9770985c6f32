// TEZV_Text through its contract under Wine: the information, the sources it
// takes, Show with its window (caption with encoding and line count, switching
// the encoding, select all and copy, find), and closing.
#include <windows.h>

#include <string.h>

#include <algorithm>

#include "tests/support/Check.h"
#include "tests/support/TestFiles.h"
#include "tests/viewlibs/picture/ViewLibClient.h"
#include "viewlibs/text/TextIds.h"
#include "viewlibs/text/TextWindow.h"

namespace {

// Takes the literal's bytes up to its NUL exactly as they are, with no conversion and no
// terminator, so the Cyrillic text reaches the plug-in in its single-byte source form.
std::vector<uint8_t> Cp1251(const char* text) {
    return std::vector<uint8_t>(text, text + strlen(text));
}

// The window is found by its class among top-level windows, so this turns null once it is
// destroyed, which the tests use to see that it closed.
HWND TextWindow() {
    return FindWindowW(TextWindowClass, nullptr);
}

// Walks every top-level window of the standard dialog class and takes the first visible one owned
// by owner, so a hidden dialog left over is skipped.
HWND FindDialog(HWND owner) {
    HWND dialog = nullptr;
    while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr))) {
        if (GetWindow(dialog, GW_OWNER) == owner && IsWindowVisible(dialog)) return dialog;
    }
    return nullptr;
}

// Empty when the clipboard cannot be opened or holds no Unicode text; the locked text is copied
// into the string before the block is unlocked.
std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

bool Visible() {
    return TextWindow() && IsWindowVisible(TextWindow());
}

// Posted, not sent: the command runs when the window's thread reaches it, so its effect is read in
// a later step.
void Command(int id) {
    PostMessageW(TextWindow(), WM_COMMAND, id, 0);
}

TEST(InformationAndRefusedSources) {
    ViewLibClient client("TEZV_Text");
    REQUIRE(client.Bound);
    CHECK_TEXT(client.Ops.GetMessageText(), "Ошибка");
    ViewInfo info = {};
    REQUIRE(client.Ops.GetInfo(&info) == &info);
    CHECK_TEXT(info.Name, "Просмотр текстов");
    CHECK_EQ(info.SourceMethod, 1);
    REQUIRE(info.ExtensionCount == 16u);
    std::string all;
    const char* extension = info.Extensions;
    // The extensions lie one after another, each ending in its NUL, so the next one starts strlen
    // plus one bytes on.
    for (uint32_t i = 0; i < info.ExtensionCount; ++i) {
        all += std::string(extension) + " ";
        extension += strlen(extension) + 1;
    }
    CHECK_EQ(all,
             std::string("txt ini cfg msg lst log xml htm html csv lua scr sub srt str json "));
    // A file source is refused.
    CHECK(!client.Ops.SetSource(SourceFile, 10, nullptr, "C:\\a.txt", "txt"));
    // One byte over 64 MiB: 64 * 1024 * 1024 + 1 = 67108865 bytes, which must be refused with the
    // size message.
    std::vector<uint8_t> huge(64u * 1024 * 1024 + 1, 'a');
    CHECK(!client.SetMemory(huge, "huge.txt", "txt"));
    CHECK_TEXT(client.Ops.GetMessageText(), "Текст больше 64 МБ.");
}

TEST(ShowsEncodingAndLinesAndSwitchesEncoding) {
    ViewLibClient client("TEZV_Text");
    REQUIRE(client.Bound);
    // The text has one \r\n and one bare \n, giving three lines; the caption is expected to show
    // only readme.txt, without the folder.
    REQUIRE(client.SetMemory(Cp1251("Привет, мир!\r\nВторая строка\nТретья"), "texts\\readme.txt",
                             "txt"));
    std::wstring detected, switched, copied;
    ShowScript script({
        [&] {
            // The step answers false while the window is not shown yet.
            if (!Visible()) return false;
            detected = WindowText(TextWindow());
            // An encoding's menu command is IDM_TEXT_ENCODING plus the encoding's value.
            Command(IDM_TEXT_ENCODING + static_cast<int>(TextEncoding::Cp866));
            return true;
        },
        [&] {
            switched = WindowText(TextWindow());
            // The three commands are posted to one window in this order, so the text is back in
            // Windows-1251 before it is selected and copied.
            Command(IDM_TEXT_ENCODING + static_cast<int>(TextEncoding::Cp1251));
            Command(IDM_TEXT_SELECTALL);
            Command(IDM_TEXT_COPY);
            return true;
        },
        [&] {
            copied = ClipboardText();
            PostMessageW(TextWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    CHECK(script.Run(client));
    CHECK(script.Finished());
    CHECK(detected == Wide("readme.txt — Windows-1251 — строк: 3"));
    CHECK(switched == Wide("readme.txt — CP866 (DOS) — строк: 3"));
    // Copy joins lines with \r\n, so the bare \n after the second line comes back as \r\n.
    CHECK(copied == Wide("Привет, мир!\r\nВторая строка\r\nТретья"));
    CHECK(!TextWindow());
}

TEST(FindsCyrillicIgnoringCaseBothWays) {
    ViewLibClient client("TEZV_Text");
    REQUIRE(client.Bound);
    REQUIRE(client.SetMemory(Cp1251("строка один\nВторая строка\nещё СТРОКА\n"), "a.txt", "txt"));
    std::wstring first, second, previous, status;
    HWND dialog = nullptr;
    ShowScript script({
        [&] {
            if (!Visible()) return false;
            Command(IDM_TEXT_FIND);
            return true;
        },
        [&] {
            dialog = FindDialog(TextWindow());
            if (!dialog) return false;
            // The mixed-case query must match every one of the three spellings.
            SetDlgItemTextW(dialog, IDC_FIND_TEXT, Wide("СтРоКа").c_str());
            PostMessageW(dialog, WM_COMMAND, IDC_FIND_NEXT, 0);
            // Posted after Find Next, so the copy reads the selection that search made.
            Command(IDM_TEXT_COPY);
            return true;
        },
        [&] {
            first = ClipboardText();
            PostMessageW(dialog, WM_COMMAND, IDC_FIND_NEXT, 0);
            // Two more Find Next from the first match land on the third, the uppercase one.
            PostMessageW(dialog, WM_COMMAND, IDC_FIND_NEXT, 0);
            Command(IDM_TEXT_COPY);
            return true;
        },
        [&] {
            second = ClipboardText();
            // Back from the third match to the second.
            PostMessageW(dialog, WM_COMMAND, IDC_FIND_PREVIOUS, 0);
            Command(IDM_TEXT_SELECTALL);
            return true;
        },
        [&] {
            // A text that does not occur, so the dialog's status line is expected to say it was
            // not found.
            SetDlgItemTextW(dialog, IDC_FIND_TEXT, Wide("нет такого").c_str());
            PostMessageW(dialog, WM_COMMAND, IDC_FIND_NEXT, 0);
            return true;
        },
        [&] {
            wchar_t text[100] = {};
            GetDlgItemTextW(dialog, IDC_FIND_STATUS, text, 100);
            status = text;
            // Closes the text window while its find dialog is still open.
            PostMessageW(TextWindow(), WM_CLOSE, 0, 0);
            return true;
        },
    });
    CHECK(script.Run(client));
    CHECK(script.Finished());
    CHECK(first == Wide("строка"));
    CHECK(second == Wide("СТРОКА"));
    CHECK(status == Wide("Не найдено."));
}

TEST(KeysSelectCopyFindAndClose) {
    ViewLibClient client("TEZV_Text");
    REQUIRE(client.Bound);
    REQUIRE(client.SetMemory(Cp1251("Первая строка\r\nвторая\r\n"), "k.txt", "txt"));
    std::wstring copied;
    bool findOpened = false;
    ShowScript script({
        [&] {
            // Typed keys go to the foreground window, so the step waits until the text window has
            // it.
            if (!Visible() || GetForegroundWindow() != TextWindow()) return false;
            TypeKeys({VK_CONTROL, 'A'});
            TypeKeys({VK_CONTROL, 'C'});
            return true;
        },
        [&] {
            copied = ClipboardText();
            // An empty clipboard means the copy has not run yet; the step answers false.
            if (copied.empty()) return false;
            TypeKeys({VK_CONTROL, 'F'});
            return true;
        },
        [&] {
            findOpened = FindDialog(TextWindow()) != nullptr;
            if (!findOpened) return false;
            // Esc closes the find dialog first, then the window.
            TypeKeys({VK_ESCAPE});
            return true;
        },
        [&] {
            // Waits until the dialog is gone, then brings the window forward so the second Esc
            // reaches it.
            if (FindDialog(TextWindow())) return false;
            SetForegroundWindow(TextWindow());
            TypeKeys({VK_ESCAPE});
            return true;
        },
    });
    CHECK(script.Run(client));
    CHECK(script.Finished());
    // The trailing \r\n opens no third line, so the copy ends with "вторая" and no line break.
    CHECK(copied == Wide("Первая строка\r\nвторая"));
    CHECK(findOpened);
    CHECK(!TextWindow());
}

TEST(BinaryShowsAsHexAndUtf16IsRecognised) {
    ViewLibClient client("TEZV_Text");
    REQUIRE(client.Bound);
    // Zeroing byte 3 puts a NUL in the data whatever Pattern gives, so the text is shown as a hex
    // dump.
    std::vector<uint8_t> binary = Pattern(40, 2);
    binary[3] = 0;
    std::wstring hex, utf16, copied;
    REQUIRE(client.SetMemory(binary, "data.lst", "lst"));
    ShowScript hexScript({
        [&] {
            if (!Visible()) return false;
            hex = WindowText(TextWindow());
            Command(IDM_TEXT_SELECTALL);
            Command(IDM_TEXT_COPY);
            return true;
        },
        [&] {
            copied = ClipboardText();
            Command(IDM_TEXT_CLOSE);
            return true;
        },
    });
    CHECK(hexScript.Run(client));
    // 40 bytes at 16 per line: 16 + 16 + 8 gives 3 lines.
    CHECK(hex == Wide("data.lst — HEX — строк: 3"));
    CHECK(copied.substr(0, 10) == L"00000000  ");
    // Three lines joined by \r\n hold exactly two \n.
    CHECK_EQ(std::count(copied.begin(), copied.end(), L'\n'), 2);

    // The FF FE mark, then "OK" as little-endian two-byte units.
    std::vector<uint8_t> wide = {0xFF, 0xFE, 'O', 0, 'K', 0};
    // The same client takes a new source after the first window closed.
    REQUIRE(client.SetMemory(wide, "u.txt", "txt"));
    ShowScript wideScript({
        [&] {
            if (!Visible()) return false;
            utf16 = WindowText(TextWindow());
            Command(IDM_TEXT_CLOSE);
            return true;
        },
    });
    CHECK(wideScript.Run(client));
    CHECK(utf16 == Wide("u.txt — UTF-16 LE — строк: 1"));
}

}  // namespace
