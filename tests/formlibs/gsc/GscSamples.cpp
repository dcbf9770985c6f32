// Writes the demo GSC archive into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/gsc/GscWriter.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TestFiles.h"

namespace {

// One second of a 440 Hz tone, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Beep() {
    const uint32_t rate = 22050, samples = rate;
    ByteWriter wav;
    wav.Raw("RIFF", 4).U32(36 + samples * 2).Raw("WAVEfmt ", 8).U32(16).U16(1).U16(1);
    wav.U32(rate).U32(rate * 2).U16(2).U16(16).Raw("data", 4).U32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        double fade = 1.0 - static_cast<double>(i) / samples;
        wav.U16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * fade * sin(2 * 3.14159265358979 * 440 * i / rate))));
    }
    return wav.Bytes;
}

// A 32 x 32 24-bit picture with a colour gradient.
std::vector<uint8_t> Picture() {
    const uint32_t side = 32, rowBytes = side * 3, pixels = rowBytes * side;
    ByteWriter bmp;
    bmp.Raw("BM", 2).U32(54 + pixels).U32(0).U32(54);
    bmp.U32(40).U32(side).U32(side).U16(1).U16(24).U32(0).U32(pixels).U32(2835).U32(2835);
    bmp.U32(0).U32(0);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) bmp.U8(x * 8).U8(y * 8).U8(255 - x * 4);
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gsc_samples <folder>\n");
        return 2;
    }
    std::vector<GscItem> items(5);
    items[0] = {"readme.txt", Bytes("Demo pack for Tezarium.\r\n"), false};
    items[1] = {"sound/beep.wav", Beep(), false};
    items[2] = {"pictures/gradient.bmp", Picture(), true};
    items[3] = {"texts/русский.txt", Bytes("Привет из архива.\r\n"), true};
    items[4] = {"data/units/peasant.dat", Pattern(5000, 9), false};
    return WriteBytes(std::string(argv[1]) + "/cossacks-demo.gsc", WriteGsc(items)) ? 0 : 1;
}
