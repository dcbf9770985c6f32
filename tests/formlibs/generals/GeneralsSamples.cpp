// Writes the demo C&C Generals archive into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/generals/BigWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// A rising alarm tone, 1.5 s, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Alarm() {
    // 1.5 s at 22050 Hz is 33075 samples, each 16 bits.
    const uint32_t rate = 22050, samples = rate * 3 / 2;
    ByteWriter wav = WaveHeader(rate, samples);
    double phase = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        // t rises from 0 to 1 over every half second of 11025 samples, so the pitch sweeps 500 to
        // 1200 Hz three times.
        double t = static_cast<double>(i % (rate / 2)) / (rate / 2);
        // Adding to the phase, rather than computing it from i, keeps the wave continuous while
        // the frequency changes.
        phase += 2 * 3.14159265358979 * (500 + 700 * t) / rate;
        // An amplitude of 6000 stays in the int16 range, and the cast to uint16 keeps its
        // two's-complement bits for U16.
        wav.U16(static_cast<uint16_t>(static_cast<int16_t>(6000 * sin(phase))));
    }
    return wav.Bytes;
}

// A 32 x 32 24-bit picture: a desert camouflage of sand-coloured blocks.
std::vector<uint8_t> Camouflage() {
    const uint32_t side = 32;
    ByteWriter bmp = BitmapHeader(side, side);
    std::vector<uint8_t> blocks = Pattern(64, 3);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            // Blocks are 4 × 4 pixels, 8 to a row, so the 64 blocks take one pattern byte each;
            // that byte modulo 3 picks a colour.
            uint8_t shade = blocks[(y / 4) * 8 + x / 4] % 3;
            // The colours are in blue, green, red byte order, and a row of 96 bytes needs no
            // padding.
            const uint8_t bgr[3][3] = {{96, 160, 200}, {70, 120, 160}, {120, 190, 225}};
            bmp.U8(bgr[shade][0]).U8(bgr[shade][1]).U8(bgr[shade][2]);
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: generals_samples <folder>\n");
        return 2;
    }
    std::vector<BigItem> items = {
        {"readme.txt", Bytes("Demo archive for Tezarium.\r\n")},
        {"data\\ini\\weapon.ini", Bytes("Weapon GattlingGun\r\n  PrimaryDamage = 10.0\r\nEnd\r\n")},
        {"data\\audio\\sounds\\alarm.wav", Alarm()},
        {"art\\textures\\camouflage.bmp", Camouflage()},
        {"data\\russian\\брифинг.txt", Bytes("Генерал, база ждёт приказов.\r\n")},
    };
    return WriteBytes(std::string(argv[1]) + "/ccgenerals-demo.big", WriteBig(items)) ? 0 : 1;
}
