// Writes the demo Homeworld archive into the folder given (see samples/).
#include <math.h>
#include <stdio.h>

#include <string>

#include "tests/formlibs/homeworld/HomeworldWriter.h"
#include "tests/support/DemoContent.h"
#include "tests/support/TestFiles.h"

namespace {

// Two seconds of a falling tone, 22050 Hz mono 16-bit PCM.
std::vector<uint8_t> Sweep() {
    // 44100 samples make two seconds at 22050 Hz.
    const uint32_t rate = 22050, samples = rate * 2;
    ByteWriter wav = WaveHeader(rate, samples);
    double phase = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        double t = static_cast<double>(i) / samples;
        // The frequency slides linearly from 880 Hz at t = 0 toward 220 Hz at t = 1; adding to the
        // phase each sample keeps the wave continuous as the frequency changes.
        phase += 2 * 3.14159265358979 * (880 - 660 * t) / rate;
        // The amplitude fades from 7000 to zero; the int16 cast keeps negative samples as
        // two's-complement bits for the 16-bit write.
        wav.U16(static_cast<uint16_t>(static_cast<int16_t>(7000 * (1 - t) * sin(phase))));
    }
    return wav.Bytes;
}

// A 64 x 64 24-bit picture: a planet on a starry field.
std::vector<uint8_t> Picture() {
    const uint32_t side = 64;
    ByteWriter bmp = BitmapHeader(side, side);
    std::vector<uint8_t> stars = Pattern(side * side, 4);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            // The planet is a disc of radius 20 (20 squared is 400) centred on column 40, row 28.
            int dx = static_cast<int>(x) - 40, dy = static_cast<int>(y) - 28;
            if (dx * dx + dy * dy < 400) {
                // Three bytes per pixel in BMP's blue, green, red order, varying with row and
                // column.
                bmp.U8(200 - y).U8(120 + x).U8(60);
            } else {
                // Only pattern bytes above 250 become white stars; the rest stay near black.
                uint8_t star = stars[y * side + x] > 250 ? 255 : 10;
                bmp.U8(star).U8(star).U8(star);
            }
        }
    }
    return bmp.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: homeworld_samples <folder>\n");
        return 2;
    }
    std::string readme =
        "Demo archive for Tezarium.\r\n"
        "Art/Backgrounds/planet.bmp   - a picture, packed with LZSS\r\n"
        "Sound/SpeechFX/launch.wav    - a sound, stored whole\r\n"
        "Scripts/level1.script        - a text, stored whole\r\n"
        "readme.txt                   - this text, packed with LZSS\r\n";
    // Both packing kinds appear, plus a zero-length entry that the reader drops from its
    // directory.
    std::vector<HomeworldItem> items = {
        HomeworldPacked("readme.txt", Bytes(readme.c_str())),
        HomeworldPacked("Sound/SpeechFX/launch.wav", Sweep()),
        HomeworldPacked("Art/Backgrounds/planet.bmp", Picture()),
        HomeworldPlain("Scripts/level1.script", Bytes("mission \"Kharak\"\r\n")),
        HomeworldPlain("Empty/placeholder.dat", {}),
    };
    // Exit status 1 means the archive file could not be written.
    return WriteBytes(std::string(argv[1]) + "/homeworld-demo.big", WriteHomeworld(items)) ? 0 : 1;
}
