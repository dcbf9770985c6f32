// How long a 4096 x 4096 PNG entry takes to decode and draw fitted into a window;
// under Wine also from SetSource to its window on screen (decoded, scaled,
// painted), through the plug-in as the host calls it.
#include <stdio.h>

#include "tests/support/Bench.h"
#include "viewlibs/picture/Picture.h"
#include "viewlibs/picture/PictureView.h"
#ifdef _WIN32
#include "tests/viewlibs/picture/ViewLibClient.h"
#include "viewlibs/picture/PictureWindow.h"
#endif

// The PNG writer compiled into the decoders.
#include <stb_image_write.h>

// A 4096 x 4096 opaque picture: gradients with grain of the given bits per channel
// (1: like rendered art, 4: worst case, hardly compressible), as RGB or RGBA.
std::vector<uint8_t> BenchPng(int grainBits, bool alpha) {
    const uint32_t side = 4096;
    Picture picture;
    AllocatePicture(picture, side, side);
    uint32_t noise = 1;
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        noise = noise * 1103515245 + 12345;
        const size_t pixel = i / 4;
        const uint32_t x = pixel % side, y = static_cast<uint32_t>(pixel / side);
        picture.Pixels[i] =
            i % 4 == 3 ? 255
                       : static_cast<uint8_t>((x + y * (i % 4)) / 40 + (noise >> (32 - grainBits)));
    }
    if (alpha) return EncodePng(picture);
    // The same pixels as a 24-bit PNG.
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        if (i % 4 != 3) rgb.push_back(picture.Pixels[i]);
    }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data),
                        static_cast<uint8_t*>(data) + size);
        },
        &png, side, side, 3, rgb.data(), side * 3);
    return png;
}

int main() {
#ifdef _WIN32
    ViewLibClient client("TEZV_Picture");
    if (!client.Bound) {
        fprintf(stderr, "TEZV_Picture not bound\n");
        return 1;
    }
#endif
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<uint8_t> png = BenchPng(kind == 0 ? 1 : 4, kind == 1);
        printf("PNG entry 4096 x 4096, %s: %zu bytes\n",
               kind == 0 ? "24-bit, 1 bit of grain" : "32-bit, 4 bits of grain (worst case)",
               png.size());
        for (int run = 0; run < 3; ++run) {
            Stopwatch decodeWatch;
            Picture decoded;
            DecodePicture(png.data(), png.size(), decoded);
            const double decode = decodeWatch.Seconds();
            Stopwatch drawWatch;
            std::vector<uint32_t> frame(1100 * 1100);
            RenderPicture(decoded, FitPlacement(decoded, 1100, 1100), 1100, 1100, frame.data());
            printf("  decode %.0f ms, draw fitted into 1100 x 1100 %.0f ms\n", decode * 1000,
                   drawWatch.Seconds() * 1000);
        }
#ifdef _WIN32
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
            printf("  SetSource to on screen %.0f ms; resize and redraw %.0f ms\n", onScreen * 1000,
                   resized * 1000);
        }
#endif
    }
    return 0;
}
