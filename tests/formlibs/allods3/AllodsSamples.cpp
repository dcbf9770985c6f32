// Writes the demo Allods III archive into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/allods3/AllodsWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// A bell: one second of 660 Hz with its octave, fading, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Bell() {
    const uint32_t rate = 22050, samples = rate;
    ByteWriter wav = WaveHeader(rate, samples);
    for (uint32_t i = 0; i < samples; ++i) {
        double t = static_cast<double>(i) / rate;
        double v = sin(2 * M_PI * 660 * t) + 0.4 * sin(2 * M_PI * 1320 * t);
        wav.U16(static_cast<uint16_t>(static_cast<int16_t>(7000 * exp(-3 * t) * v)));
    }
    return wav.Bytes;
}

// A 32 x 32 24-bit picture: a green and brown checkerboard.
std::vector<uint8_t> Map() {
    const uint32_t side = 32;
    ByteWriter bmp = BitmapHeader(side, side);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            bool grass = ((x / 8) + (y / 8)) % 2 == 0;
            bmp.U8(grass ? 40 : 30).U8(grass ? 160 : 80).U8(grass ? 40 : 120);
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: allods3_samples <folder>\n");
        return 2;
    }
    std::vector<AllodsItem> items = {
        {"readme.txt", Bytes("Demo archive for Tezarium.\r\n")},
        {"Textures/Maps/field.bmp", Map()},
        {"Sounds/bell.wav", Bell()},
        {"Texts/русский.txt", Bytes("Привет из архива.\r\n")},
    };
    return WriteBytes(std::string(argv[1]) + "/allods3-demo.res", WriteAllods(items)) ? 0 : 1;
}
