// How long a 4096 x 4096 PNG entry takes from SetSource to its window on screen
// (decoded, scaled, painted), through the plug-in as the host calls it.
#include <stdio.h>

#include "tests/support/Bench.h"
#include "tests/viewlibs/picture/ViewLibClient.h"
#include "viewlibs/picture/Picture.h"
#include "viewlibs/picture/PictureWindow.h"

int main() {
    const uint32_t side = 4096;
    Picture picture;
    AllocatePicture(picture, side, side);
    uint32_t noise = 1;
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        noise = noise * 1103515245 + 12345;
        const size_t pixel = i / 4;
        const uint32_t x = pixel % side, y = static_cast<uint32_t>(pixel / side);
        // A photo-like mix of gradients and grain, opaque.
        picture.Pixels[i] =
            i % 4 == 3 ? 255 : static_cast<uint8_t>((x + y * (i % 4)) / 40 + (noise >> 28));
    }
    const std::vector<uint8_t> png = EncodePng(picture);
    printf("PNG entry: %u x %u, %zu bytes\n", side, side, png.size());

    for (int run = 0; run < 2; ++run) {
        Stopwatch watch;
        Picture decoded;
        DecodePicture(png.data(), png.size(), decoded);
        printf("decode alone: %.0f ms\n", watch.Seconds() * 1000);
    }

    ViewLibClient client("TEZV_Picture");
    if (!client.Bound) {
        fprintf(stderr, "TEZV_Picture not bound\n");
        return 1;
    }
    for (int run = 0; run < 3; ++run) {
        Stopwatch watch;
        double onScreen = -1, resized = -1;
        client.SetMemory(png, "big.png", "png");
        ShowScript script({
            [&] {
                HWND window = FindWindowW(PictureWindowClass, nullptr);
                if (!window || !IsWindowVisible(window)) return false;
                onScreen = watch.Seconds();
                // A resize draws again from the decoded pixels.
                Stopwatch again;
                SetWindowPos(window, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
                UpdateWindow(window);
                resized = again.Seconds();
                PostMessageW(window, WM_CLOSE, 0, 0);
                return true;
            },
        });
        if (!script.Run(client)) {
            fprintf(stderr, "Show failed: %s\n", client.Message().c_str());
            return 1;
        }
        printf(
            "run %d: on screen after %.0f ms (first timer tick, up to 10 ms late); redraw after "
            "resize %.0f ms\n",
            run + 1, onScreen * 1000, resized * 1000);
    }
    return 0;
}
