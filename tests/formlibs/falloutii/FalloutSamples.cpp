// Writes the demo Fallout II archive into the folder given (see samples/).
#include <stdio.h>

#include <string>

#include "tests/formlibs/falloutii/FalloutWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// Two seconds of Geiger counter clicks, 22050 Hz mono 8-bit PCM.
std::vector<uint8_t> Clicks() {
    // Two seconds at 22050 Hz gives samples = 44100, one byte each at 8 bits.
    const uint32_t rate = 22050, samples = rate * 2;
    ByteWriter wav = WaveHeader(rate, samples, 8);
    std::vector<uint8_t> noise = Pattern(samples, 77);
    uint32_t click = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        // A click of 60 samples starts only where the noise byte is zero and no earlier click is
        // still running.
        if (noise[i] == 0 && click == 0) click = 60;
        // The test of click-- uses the count before the decrement, so a click of 60 gives 26, 230,
        // 26, … around the 8-bit silence level 128.
        wav.U8(click ? (click-- % 2 ? 230 : 26) : 128);
    }
    return wav.Bytes;
}

// A 48 x 32 24-bit picture: green scan lines of a terminal screen.
std::vector<uint8_t> Terminal() {
    const uint32_t width = 48, height = 32;
    ByteWriter bmp = BitmapHeader(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        // Odd rows stay dark at 40. Even rows brighten by 4 a row, from 120 at y = 0 to 240 at y =
        // 30, so the value always fits a byte.
        uint8_t green = y % 2 ? 40 : static_cast<uint8_t>(120 + y * 4);
        // A row is 48 × 3 = 144 bytes, a multiple of 4, so no row padding has to follow.
        for (uint32_t x = 0; x < width; ++x) bmp.U8(0).U8(green).U8(0);
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: falloutii_samples <folder>\n");
        return 2;
    }
    std::vector<FalloutItem> items(5);
    // The last two fields are Type 0 (stored) and Unpacked -1, which writes the size of the data.
    items[0] = {"readme.txt", Bytes("Demo archive for Tezarium.\r\n"), 0, -1};
    items[1] = {"sound\\sfx\\geiger.wav", Clicks(), 0, -1};
    items[2] = {"art\\intrface\\terminal.bmp", Terminal(), 0, -1};
    items[3] = {"text\\russian\\dialog\\привет.msg",
                Bytes("{100}{}{Добро пожаловать в пустошь.}\r\n"), 0, -1};
    std::string map;
    for (int i = 0; i < 40; ++i)
        map += "Arroyo: temple of trials, row " + std::to_string(i) + "\r\n";
    // The 40 repeated lines compress well; FalloutCompressed stores them as a zlib stream of type
    // 1 with the plain size.
    items[4] = FalloutCompressed("maps\\arroyo.map", std::vector<uint8_t>(map.begin(), map.end()));
    // The process exits with 0 when the archive is written, 1 when writing fails and 2 on wrong
    // usage.
    return WriteBytes(std::string(argv[1]) + "/falloutii-demo.dat", WriteFallout(items)) ? 0 : 1;
}
