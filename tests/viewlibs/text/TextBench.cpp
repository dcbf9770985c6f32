// How long a 50 MiB Windows-1251 text entry takes from SetSource to its window on
// screen (detected, decoded, lines indexed, painted), and a switch of encoding.
#include <stdio.h>
#include <string.h>

#include "tests/support/Bench.h"
#include "tests/viewlibs/picture/ViewLibClient.h"
#include "viewlibs/text/TextIds.h"
#include "viewlibs/text/TextWindow.h"

int main() {
    const char* line = "Отряд вошёл в деревню; жители встречают героев хлебом и солью. Line 42\r\n";
    const size_t size = 50u * 1024 * 1024;
    std::vector<uint8_t> text;
    text.reserve(size);
    while (text.size() + strlen(line) <= size) text.insert(text.end(), line, line + strlen(line));
    printf("text entry: %zu bytes\n", text.size());

    ViewLibClient client("TEZV_Text");
    if (!client.Bound) {
        fprintf(stderr, "TEZV_Text not bound\n");
        return 1;
    }
    for (int run = 0; run < 3; ++run) {
        Stopwatch watch;
        double onScreen = -1, switched = -1;
        if (!client.SetMemory(text, "big.txt", "txt")) {
            fprintf(stderr, "SetSource failed: %s\n", client.Message().c_str());
            return 1;
        }
        ShowScript script({
            [&] {
                HWND window = FindWindowW(TextWindowClass, nullptr);
                if (!window || !IsWindowVisible(window)) return false;
                onScreen = watch.Seconds();
                Stopwatch again;
                SendMessageW(window, WM_COMMAND,
                             IDM_TEXT_ENCODING + static_cast<int>(TextEncoding::Cp866), 0);
                UpdateWindow(window);
                switched = again.Seconds();
                PostMessageW(window, WM_CLOSE, 0, 0);
                return true;
            },
        });
        if (!script.Run(client)) {
            fprintf(stderr, "Show failed: %s\n", client.Message().c_str());
            return 1;
        }
        printf(
            "run %d: on screen after %.0f ms (first timer tick, up to 20 ms late); encoding "
            "switched in %.0f ms\n",
            run + 1, onScreen * 1000, switched * 1000);
    }
    return 0;
}
