// Writes the demo Heroes IV archive into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/heroes4/Heroes4Writer.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// A fanfare: three rising notes, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Fanfare() {
    const uint32_t rate = 22050, note = rate / 3, samples = note * 3;
    const double pitches[3] = {523.25, 659.25, 783.99};
    ByteWriter wav = WaveHeader(rate, samples);
    for (uint32_t i = 0; i < samples; ++i) {
        double t = static_cast<double>(i % note) / rate;
        double v = sin(2 * M_PI * pitches[i / note] * t) > 0 ? 1 : -1;  // square wave
        wav.U16(static_cast<uint16_t>(static_cast<int16_t>(4000 * v * exp(-4 * t))));
    }
    return wav.Bytes;
}

// A 32 x 32 24-bit picture: a blue shield on gold.
std::vector<uint8_t> Banner() {
    const uint32_t side = 32;
    ByteWriter bmp = BitmapHeader(side, side);
    for (int y = 0; y < 32; ++y) {  // bottom row first
        for (int x = 0; x < 32; ++x) {
            int half = y < 16 ? (y * 15) / 16 : 15;
            bool shield = x >= 16 - half && x < 16 + half && y > 3 && y < 28;
            if (shield) {
                bmp.U8(160).U8(60).U8(20);
            } else {
                bmp.U8(40).U8(190).U8(230);
            }
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: heroes4_samples <folder>\n");
        return 2;
    }
    // Dots before the extension are folder separators in this format.
    std::vector<H4rItem> items = {
        H4rStored("readme.txt", Bytes("Demo archive for Tezarium.\r\n")),
        H4rCompressed("images.banners.shield.bmp", Banner()),
        H4rCompressed("sounds.fanfare.wav", Fanfare()),
        H4rCompressed("texts.русский.txt", Bytes("Привет из архива.\r\n")),
    };
    return WriteBytes(std::string(argv[1]) + "/heroes4-demo.h4r", WriteH4r(items).Bytes) ? 0 : 1;
}
