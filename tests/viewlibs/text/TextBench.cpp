// How long a 50 MiB Windows-1251 text entry takes to detect, decode and index, and
// under Wine from SetSource to its window on screen (painted too), and a switch of
// encoding there.
#include <stdio.h>
#include <string.h>

#include "tests/support/Bench.h"
#include "viewlibs/text/TextDocument.h"
#ifdef _WIN32
#include "tests/viewlibs/picture/ViewLibClient.h"
#include "viewlibs/text/TextIds.h"
#include "viewlibs/text/TextWindow.h"
#endif

// Builds a text of whole repeated lines just under 50 MiB and times three fresh loads and a full
// search. On Windows it then binds the TEZV_Text plug-in and runs it three times. Each run passes
// the text through SetMemory and runs Show with a one-step script. Once the text window is
// visible, the step records the time and switches to Cp866. It repaints and times that switch,
// then closes the window. Exits with 1 if binding, SetSource or Show fails.
int main() {
    const char* line = "Отряд вошёл в деревню; жители встречают героев хлебом и солью. Line 42\r\n";
    const size_t size = 50u * 1024 * 1024;
    std::vector<uint8_t> text;
    text.reserve(size);
    while (text.size() + strlen(line) <= size) text.insert(text.end(), line, line + strlen(line));
    printf("text entry: %zu bytes\n", text.size());
    for (int run = 0; run < 3; ++run) {
        Stopwatch watch;
        // A new document each run, so every run times a full load.
        CTextDocument document;
        document.Load(text.data(), text.size());
        const double load = watch.Seconds();
        TextPosition found;
        Stopwatch findWatch;
        // The phrase never occurs, so the search scans every line.
        document.Find(u"НЕТ ТАКОГО", {0, 0}, true, &found);
        printf("detect, decode and index %zu lines (%s): %.0f ms; find through all: %.0f ms\n",
               document.LineCount(), EncodingName(document.Encoding()), load * 1000,
               findWatch.Seconds() * 1000);
    }
#ifdef _WIN32

    ViewLibClient client("TEZV_Text");
    if (!client.Bound) {
        fprintf(stderr, "TEZV_Text not bound\n");
        return 1;
    }
    for (int run = 0; run < 3; ++run) {
        Stopwatch watch;
        // These stay -1 if the step never completed before Show was given up.
        double onScreen = -1, switched = -1;
        if (!client.SetMemory(text, "big.txt", "txt")) {
            fprintf(stderr, "SetSource failed: %s\n", client.Message().c_str());
            return 1;
        }
        ShowScript script({
            [&] {
                HWND window = FindWindowW(TextWindowClass, nullptr);
                // Returning false retries on the next 20 ms tick.
                if (!window || !IsWindowVisible(window)) return false;
                onScreen = watch.Seconds();
                Stopwatch again;
                // SendMessageW returns only after the switch is handled, and UpdateWindow paints
                // at once, so `switched` covers both.
                SendMessageW(window, WM_COMMAND,
                             IDM_TEXT_ENCODING + static_cast<int>(TextEncoding::Cp866), 0);
                UpdateWindow(window);
                switched = again.Seconds();
                // Posted, not sent, so Show's own loop handles the close after the step returns.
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
#endif
    return 0;
}
