// Writes the demo Age of Empires II resource file into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/aoe2/DrsWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// A short fanfare of three rising notes, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Fanfare() {
    const uint32_t rate = 22050, samples = rate * 3 / 2;
    const double notes[] = {262, 330, 392};
    ByteWriter wav = WaveHeader(rate, samples);
    for (uint32_t i = 0; i < samples; ++i) {
        double t = static_cast<double>(i) / rate;
        double f = notes[i * 3 / samples];
        double fade = 1.0 - static_cast<double>(i % (samples / 3)) / (samples / 3) * 0.7;
        wav.U16(static_cast<uint16_t>(
            static_cast<int16_t>(7000 * fade * sin(2 * 3.14159265358979 * f * t))));
    }
    return wav.Bytes;
}

// A 48 x 48 24-bit picture: a castle wall against the sky.
std::vector<uint8_t> Castle() {
    const uint32_t side = 48;
    ByteWriter bmp = BitmapHeader(side, side);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            bool wall = y < 28 || (y < 34 && (x / 6) % 2 == 0);
            if (wall) {
                bmp.U8(110).U8(120).U8(130 + (x + y) % 8);
            } else {
                bmp.U8(230).U8(170 + y).U8(120);
            }
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: aoe2_samples <folder>\n");
        return 2;
    }
    std::vector<DrsTable> tables = {
        {"txt",
         {{100, Bytes("Demo resources for Tezarium.\r\n")},
          {101, Bytes("Wonders take a long time to build.\r\n")}}},
        {"bmp", {{50500, Castle()}}},
        {"wav", {{5000, Fanfare()}}},
    };
    return WriteBytes(std::string(argv[1]) + "/ageofempiresii-demo.drs", WriteDrs(tables)) ? 0 : 1;
}
