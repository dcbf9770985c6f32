// Writes the demo Celtic Kings archive into the folder given (see samples/): an
// LZSS container, as minimap.pak is in the game, so opening it shows the unpacking.
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/celtickings/CelticKingsWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// A horn call: two notes with harmonics, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Horn() {
    const uint32_t rate = 22050, samples = rate * 3 / 2;
    ByteWriter wav = WaveHeader(rate, samples);
    for (uint32_t i = 0; i < samples; ++i) {
        double t = static_cast<double>(i) / rate;
        double f = t < 0.6 ? 220 : 330;
        double envelope = t < 0.6 ? 1 - t / 1.2 : 1 - (t - 0.6) / 1.0;
        double s = sin(2 * 3.14159265358979 * f * t) + 0.4 * sin(4 * 3.14159265358979 * f * t);
        wav.U16(static_cast<uint16_t>(static_cast<int16_t>(6000 * envelope * s)));
    }
    return wav.Bytes;
}

// A 64 x 64 24-bit minimap: fields, a river and a village.
std::vector<uint8_t> Minimap() {
    const uint32_t side = 64;
    ByteWriter bmp = BitmapHeader(side, side);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            int river = static_cast<int>(x) - 20 - static_cast<int>(8 * sin(y / 8.0));
            bool village = x > 40 && x < 50 && y > 36 && y < 46;
            if (village) {
                bmp.U8(40).U8(70).U8(160);
            } else if (river > -3 && river < 3) {
                bmp.U8(200).U8(120).U8(40);
            } else {
                bmp.U8(40).U8(140 + (x * y) % 30).U8(60);
            }
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: celtickings_samples <folder>\n");
        return 2;
    }
    std::vector<PakItem> items = {
        {"readme.txt",
         Bytes("Demo archive for Tezarium: an LZSS container of an HMMSYS pack.\r\n")},
        {"sounds/horn.wav", Horn()},
        {"maps/minimap.bmp", Minimap()},
        {"maps/minimap.txt", Bytes("Village at the river bend.\r\n")},
        {"texts/legend.txt", Bytes("Once upon a time the Celtic kings...\r\n")},
    };
    std::vector<uint8_t> container = WriteLzssContainer(WriteHmmsys(items));
    return WriteBytes(std::string(argv[1]) + "/celtickings-demo.pak", container) ? 0 : 1;
}
