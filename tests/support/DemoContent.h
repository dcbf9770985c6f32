// Readable content for the demo archives that the sample writers make: a sound,
// a picture and texts a user can open after extracting them.
#pragma once

#include <math.h>
#include <stdint.h>

#include <vector>

#include "ByteWriter.h"

// The 44-byte header of a RIFF WAVE file of mono PCM; the samples follow.
inline ByteWriter WaveHeader(uint32_t rate, uint32_t samples, uint32_t bits = 16) {
    const uint32_t bytes = bits / 8;
    ByteWriter wav;
    wav.Raw("RIFF", 4).U32(36 + samples * bytes).Raw("WAVEfmt ", 8).U32(16).U16(1).U16(1);
    wav.U32(rate).U32(rate * bytes).U16(bytes).U16(bits).Raw("data", 4).U32(samples * bytes);
    return wav;
}

// The 54 bytes of headers of a 24-bit BMP picture; the rows follow, bottom row first,
// 3 bytes (blue, green, red) a pixel and no padding, so width * 3 must be a multiple of 4.
inline ByteWriter BitmapHeader(uint32_t width, uint32_t height) {
    const uint32_t pixels = width * 3 * height;
    ByteWriter bmp;
    bmp.Raw("BM", 2).U32(54 + pixels).U32(0).U32(54);
    bmp.U32(40).U32(width).U32(height).U16(1).U16(24).U32(0).U32(pixels).U32(2835).U32(2835);
    bmp.U32(0).U32(0);
    return bmp;
}

// A fading 440 Hz tone, 22050 Hz mono 16-bit PCM in a RIFF WAVE file.
inline std::vector<uint8_t> DemoBeep(uint32_t samples = 22050) {
    const uint32_t rate = 22050;
    ByteWriter wav = WaveHeader(rate, samples);
    for (uint32_t i = 0; i < samples; ++i) {
        double fade = 1.0 - static_cast<double>(i) / samples;
        wav.U16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * fade * sin(2 * 3.14159265358979 * 440 * i / rate))));
    }
    return wav.Bytes;
}

// A 32 x 32 24-bit BMP picture with a colour gradient.
inline std::vector<uint8_t> DemoPicture() {
    const uint32_t side = 32;
    ByteWriter bmp = BitmapHeader(side, side);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) bmp.U8(x * 8).U8(y * 8).U8(255 - x * 4);
    }
    return bmp.Bytes;
}
