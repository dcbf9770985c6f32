/*
 * Holds the size bounds shared by the readers and DecodePicture, which tries the readers of its
 * own by content (DDS, ICO or CUR, run-length BMP, PCX) before stb_image takes the rest.
 */
#include "Picture.h"

#include <new>

bool PictureSizeAllowed(uint32_t width, uint32_t height) {
    // The 64-bit product matters: 16384 x 16384 passes both side checks but not the pixel count.
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           static_cast<uint64_t>(width) * height <= MaxPicturePixels;
}

bool AllocatePicture(Picture& picture, uint32_t width, uint32_t height) {
    if (!PictureSizeAllowed(width, height)) return false;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    // Every alpha byte set, so pixels start opaque black.
    for (size_t i = 3; i < picture.Pixels.size(); i += 4) picture.Pixels[i] = 255;
    return true;
}

PictureStatus DecodePicture(const uint8_t* data, size_t size, Picture& picture) {
    picture = Picture();
    if (!data || size == 0) return PictureStatus::Unsupported;
    PictureStatus status;
    // Out of memory below the bounds (a fragmented 32-bit address space) is a
    // picture too large for this process, not a crash.
    try {
        if (LooksLikeDds(data, size)) {
            status = DecodeDds(data, size, picture);
        } else if (LooksLikeIco(data, size)) {
            status = DecodeIco(data, size, picture);
        } else if (LooksLikeRleBmp(data, size)) {
            status = DecodeRleBmp(data, size, picture);
        } else if (LooksLikePcx(data, size)) {
            status = DecodePcx(data, size, picture);
        } else {
            status = DecodeWithStb(data, size, picture);
        }
    } catch (const std::bad_alloc&) {
        status = PictureStatus::TooLarge;
    }
    // A failed decode leaves an empty Picture.
    if (status != PictureStatus::Ok) picture = Picture();
    return status;
}
