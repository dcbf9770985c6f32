// Readable content for the demo archives that the sample writers make: a sound,
// a picture and texts a user can open after extracting them.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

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

// Entries for the picture and text viewers: a PNG, a PCX and a TGA picture, and
// texts in Windows-1251, CP866 and UTF-8. Names are inside the archive.
struct DemoEntry {
    const char* Name;
    std::vector<uint8_t> Bytes;
};

inline uint32_t DemoCrc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The RGBA pixels of the demo pictures: colour rings fading out towards the corners.
inline std::vector<uint8_t> DemoRgba(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const double distance = sqrt(dx * dx + dy * dy);
            rgba.push_back(static_cast<uint8_t>(128 + 127 * sin(distance / 3)));
            rgba.push_back(static_cast<uint8_t>(x * 255 / width));
            rgba.push_back(static_cast<uint8_t>(y * 255 / height));
            const double fade = 1.0 - distance / (width / 1.6);
            rgba.push_back(static_cast<uint8_t>(fade <= 0 ? 0 : fade >= 1 ? 255 : 255 * fade));
        }
    }
    return rgba;
}

// A PNG of 8-bit RGBA rows in stored (uncompressed) deflate blocks.
inline std::vector<uint8_t> DemoPng(uint32_t width = 64, uint32_t height = 48) {
    const std::vector<uint8_t> rgba = DemoRgba(width, height);
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
    }
    ByteWriter zlib;
    zlib.U8(0x78).U8(0x01);
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        zlib.U8(at + length == raw.size() ? 1 : 0).U16(length).U16(~length & 0xFFFF);
        zlib.Raw(raw.data() + at, length);
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    zlib.U32Be(b << 16 | a);
    ByteWriter png;
    const uint8_t magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.Raw(magic, 8);
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        png.U32Be(static_cast<uint32_t>(data.size()));
        const size_t start = png.Size();
        png.Raw(type, 4).Raw(data);
        png.U32Be(DemoCrc32(png.Bytes.data() + start, png.Size() - start));
    };
    ByteWriter header;
    header.U32Be(width).U32Be(height).U8(8).U8(6).U8(0).U8(0).U8(0);
    chunk("IHDR", header.Bytes);
    chunk("IDAT", zlib.Bytes);
    chunk("IEND", {});
    return png.Bytes;
}

// A 256-colour PCX (run-length coded, palette at the end) of the demo picture.
inline std::vector<uint8_t> DemoPcx(uint32_t width = 64, uint32_t height = 48) {
    const std::vector<uint8_t> rgba = DemoRgba(width, height);
    const uint32_t bytesPerLine = width + width % 2;
    ByteWriter pcx;
    pcx.U8(0x0A).U8(5).U8(1).U8(8).U16(0).U16(0).U16(width - 1).U16(height - 1).U16(72).U16(72);
    pcx.Zeros(48).U8(0).U8(1).U16(bytesPerLine).U16(1).Zeros(58);
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> line(bytesPerLine, 0);
        // 3-3-2 bits of red, green and blue make the palette index.
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(y * width + x) * 4];
            line[x] = static_cast<uint8_t>((p[0] & 0xE0) | (p[1] & 0xE0) >> 3 | p[2] >> 6);
        }
        for (size_t i = 0; i < line.size();) {
            size_t run = 1;
            while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
            if (run > 1 || line[i] >= 0xC0) pcx.U8(0xC0 | run);
            pcx.U8(line[i]);
            i += run;
        }
    }
    pcx.U8(0x0C);
    for (uint32_t i = 0; i < 256; ++i) {
        pcx.U8((i >> 5) * 255 / 7).U8((i >> 2 & 7) * 255 / 7).U8((i & 3) * 255 / 3);
    }
    return pcx.Bytes;
}

// A run-length coded 32-bit TGA with alpha, top row first, of the demo picture.
inline std::vector<uint8_t> DemoTga(uint32_t width = 64, uint32_t height = 48) {
    const std::vector<uint8_t> rgba = DemoRgba(width, height);
    ByteWriter tga;
    tga.U8(0).U8(0).U8(10).Zeros(5).U16(0).U16(0).U16(width).U16(height).U8(32).U8(0x28);
    for (uint32_t y = 0; y < height; ++y) {
        // Packets within a row: runs of equal pixels, otherwise raw packets.
        uint32_t x = 0;
        while (x < width) {
            const uint8_t* p = &rgba[(y * width + x) * 4];
            uint32_t run = 1;
            while (x + run < width && run < 128 && memcmp(p, p + run * 4, 4) == 0) ++run;
            const uint32_t count = run > 1 ? run : 1;
            tga.U8(run > 1 ? 0x80 | (count - 1) : 0);
            tga.U8(p[2]).U8(p[1]).U8(p[0]).U8(p[3]);
            x += count;
        }
    }
    return tga.Bytes;
}

inline const char* DemoRussianText() {
    return "Добро пожаловать в Тезариум!\r\n"
           "Этот текст записан в кодировке Windows-1251.\r\n"
           "Отряд вошёл в деревню; жители встречают героев хлебом и солью.\r\n";
}

// The Russian demo text with its Windows-1251 letters moved to their CP866 places.
inline std::vector<uint8_t> DemoCp866Text() {
    std::vector<uint8_t> out;
    for (const char* p = "Этот файл записан в кодировке DOS (CP866).\r\nПривет из старой игры!\r\n";
         *p; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c >= 0xC0 && c <= 0xEF)
            c = static_cast<uint8_t>(c - 0x40);
        else if (c >= 0xF0)
            c = static_cast<uint8_t>(c - 0x10);
        else if (c == 0xA8)
            c = 0xF0;
        else if (c == 0xB8)
            c = 0xF1;
        out.push_back(c);
    }
    return out;
}

inline std::vector<DemoEntry> DemoViewerEntries() {
    const char* russian = DemoRussianText();
    const char* utf8 = u8"Этот текст записан в UTF-8: ёлка, ещё, Ёж.\nThis text is UTF-8.\n";
    std::vector<DemoEntry> entries;
    entries.push_back({"pictures/rings.png", DemoPng()});
    entries.push_back({"pictures/rings.pcx", DemoPcx()});
    entries.push_back({"pictures/rings.tga", DemoTga()});
    entries.push_back(
        {"texts/windows-1251.txt", std::vector<uint8_t>(russian, russian + strlen(russian))});
    entries.push_back({"texts/dos-866.txt", DemoCp866Text()});
    entries.push_back({"texts/utf-8.txt", std::vector<uint8_t>(utf8, utf8 + strlen(utf8))});
    return entries;
}
