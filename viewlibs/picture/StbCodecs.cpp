// stb_image decodes the common formats, stb_image_write writes PNG.
#include "Picture.h"

#include <string.h>

#include <algorithm>
#include <memory>

#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_ONLY_PSD
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

const uint8_t PngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Name and bits per pixel from the header; stb_image tells only the channel count.
void Describe(const uint8_t* data, size_t size, int channels, Picture& picture) {
    picture.Depth = static_cast<uint32_t>(channels) * 8;
    if (size >= 26 && memcmp(data, PngMagic, 8) == 0) {
        static const uint8_t Channels[7] = {1, 0, 3, 1, 2, 0, 4};
        picture.Format = "PNG";
        if (data[25] < 7) picture.Depth = data[24] * Channels[data[25]];
    } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        picture.Format = "JPEG";
    } else if (size >= 30 && data[0] == 'B' && data[1] == 'M') {
        picture.Format = "BMP";
        picture.Depth = ReadU32(data + 14) == 12 ? ReadU16(data + 24) : ReadU16(data + 28);
    } else if (size >= 11 && memcmp(data, "GIF", 3) == 0) {
        picture.Format = "GIF";
        picture.Depth = (data[10] & 7) + 1;
    } else if (size >= 24 && memcmp(data, "8BPS", 4) == 0) {
        picture.Format = "PSD";
        picture.Depth = (data[12] << 8 | data[13]) * (data[22] << 8 | data[23]);
    } else {
        picture.Format = "TGA";
        if (size >= 18) picture.Depth = data[16];
    }
}

// stb_image 2.27 trusts the counts of a JPEG Huffman table and writes past its
// 256 symbols when they add up to more: such tables are refused before it runs.
// In entropy-coded data a 0xFF byte is always followed by 0x00, so every FF C4
// pair is a table segment.
bool JpegTablesFit(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 4 <= size; ++at) {
        if (data[at] != 0xFF || data[at + 1] != 0xC4) continue;
        const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
        const size_t end = std::min(size, at + 2 + length);
        size_t table = at + 4;
        while (table + 17 <= end) {
            size_t symbols = 0;
            for (size_t i = 1; i <= 16; ++i) symbols += data[table + i];
            if (symbols > 256) return false;
            table += 17 + symbols;
        }
    }
    return true;
}

// stb_image grows its buffer for the image data to what a chunk's length
// claims before it reads the chunk (up to 2 GiB): every chunk must lie in the
// file. Chunks: length (BE32), type, data, CRC.
bool PngChunksFit(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (size - at >= 12) {
        const size_t length = static_cast<size_t>(data[at]) << 24 | data[at + 1] << 16 |
                              data[at + 2] << 8 | data[at + 3];
        if (length > size - at - 12) return false;
        if (memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return true;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

PictureStatus DecodeWithStb(const uint8_t* data, size_t size, Picture& picture) {
    if (size > 0x7FFFFFFF) return PictureStatus::Unsupported;
    const int length = static_cast<int>(size);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8 && !JpegTablesFit(data, size))
        return PictureStatus::Unsupported;
    if (size >= 8 && memcmp(data, PngMagic, 8) == 0 && !PngChunksFit(data, size))
        return PictureStatus::Unsupported;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return PictureStatus::Unsupported;
    if (!PictureSizeAllowed(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return PictureStatus::TooLarge;
    // Freed on every way out, also when the copy below runs out of memory.
    std::unique_ptr<uint8_t, void (*)(void*)> pixels(
        stbi_load_from_memory(data, length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) return PictureStatus::Unsupported;
    if (!PictureSizeAllowed(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return PictureStatus::TooLarge;
    picture.Width = static_cast<uint32_t>(width);
    picture.Height = static_cast<uint32_t>(height);
    picture.Pixels.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 4);
    picture.HasAlpha = channels == 2 || channels == 4;
    Describe(data, size, channels, picture);
    return PictureStatus::Ok;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    std::vector<uint8_t> png;
    if (picture.Pixels.size() != static_cast<size_t>(picture.Width) * picture.Height * 4 ||
        picture.Pixels.empty())
        return png;
    const int stride = static_cast<int>(picture.Width * 4);
    if (!stbi_write_png_to_func(AppendBytes, &png, static_cast<int>(picture.Width),
                                static_cast<int>(picture.Height), 4, picture.Pixels.data(), stride))
        png.clear();
    return png;
}
