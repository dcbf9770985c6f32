// Writes the demo Giants archive into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/giants/GzpWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// Surf on a beach, 2 s: noise swelling and ebbing, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Surf() {
    const uint32_t rate = 22050, samples = rate * 2;
    ByteWriter wav = WaveHeader(rate, samples);
    std::vector<uint8_t> noise = Pattern(samples, 21);
    double smooth = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        smooth = 0.9 * smooth + 0.1 * (noise[i] - 128);
        double swell = 0.5 - 0.5 * cos(2 * 3.14159265358979 * i / rate);
        wav.U16(static_cast<uint16_t>(static_cast<int16_t>(smooth * 120 * swell)));
    }
    return wav.Bytes;
}

// A 64 x 32 24-bit picture: sky, sea and an island.
std::vector<uint8_t> Island() {
    const uint32_t width = 64, height = 32;
    ByteWriter bmp = BitmapHeader(width, height);
    for (uint32_t y = 0; y < height; ++y) {  // bottom row first
        for (uint32_t x = 0; x < width; ++x) {
            int dx = static_cast<int>(x) - 32;
            bool land = y < 16 && dx * dx / 4 + static_cast<int>(y) * 8 < 200;
            if (land) {
                bmp.U8(40).U8(140).U8(60);
            } else if (y < 14) {
                bmp.U8(170).U8(100).U8(30);
            } else {
                bmp.U8(235).U8(200).U8(150);
            }
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: giants_samples <folder>\n");
        return 2;
    }
    std::vector<GzpItem> items = {
        GzpStored("readme.txt", Bytes("Demo archive for Tezarium.\r\n")),
        GzpPacked("text/island.txt",
                  Bytes("The island drifts on. The island sleeps. The island drifts on.\r\n"
                        "Kabuto wakes, the island shakes; the island drifts on.\r\n")),
        GzpPacked("text/russian/остров.txt",
                  Bytes("Остров плывёт. Остров спит. Остров плывёт.\r\n")),
        GzpPacked("textures/island.bmp", Island()),
        GzpStored("sound/surf.wav", Surf()),
    };
    return WriteBytes(std::string(argv[1]) + "/giants-demo.gzp", WriteGzp(items)) ? 0 : 1;
}
