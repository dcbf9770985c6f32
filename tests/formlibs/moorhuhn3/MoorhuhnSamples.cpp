// Writes the demo Moorhuhn III archive into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/moorhuhn3/MoorhuhnWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// A shot: half a second of decaying noise, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Shot() {
    const uint32_t rate = 22050, samples = rate / 2;
    ByteWriter wav = WaveHeader(rate, samples);
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < samples; ++i) {
        noise = noise * 1103515245 + 12345;
        double level = 20000 * exp(-8.0 * i / samples);
        wav.U16(static_cast<uint16_t>(static_cast<int16_t>(level * ((noise >> 16) / 32768.0 - 1))));
    }
    return wav.Bytes;
}

// A 32 x 32 24-bit target: red and white rings.
std::vector<uint8_t> Target() {
    const uint32_t side = 32;
    ByteWriter bmp = BitmapHeader(side, side);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int ring =
                static_cast<int>(sqrt((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5))) / 4;
            uint8_t other = ring % 2 ? 255 : 0;
            bmp.U8(other).U8(other).U8(255);  // blue, green, red
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: moorhuhn3_samples <folder>\n");
        return 2;
    }
    std::vector<MoorhuhnItem> items = {
        {"readme.txt", Bytes("Demo archive for Tezarium.\r\n")},
        {"gfx/target.bmp", Target()},
        {"sound/shot.wav", Shot()},
        {"texts/русский.txt", Bytes("Привет из архива.\r\n")},
    };
    return WriteBytes(std::string(argv[1]) + "/moorhuhn3-demo.dat", WriteMoorhuhn(items)) ? 0 : 1;
}
