// Readable content for the demo archives that the sample writers make: a sound,
// a picture and texts a user can open after extracting them.
#pragma once

#include <math.h>
#include <stdint.h>

#include <vector>

#include "ByteWriter.h"

// A fading 440 Hz tone, 22050 Hz mono 16-bit PCM in a RIFF WAVE file.
inline std::vector<uint8_t> DemoBeep(uint32_t samples = 22050) {
    const uint32_t rate = 22050;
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

// A 32 x 32 24-bit BMP picture with a colour gradient.
inline std::vector<uint8_t> DemoPicture() {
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
