// Window-free drawing of a picture into a window-sized BGRA frame: scaled with
// area averaging (down) or pixel repetition (up), transparency over a checkerboard.
#pragma once

#include <stdint.h>

#include "Picture.h"

// Where the picture lies in the frame and how large it is drawn there.
struct PicturePlacement {
    int Left = 0, Top = 0;
    uint32_t Width = 0, Height = 0;
};

// Scaled to fit the frame with its aspect kept (never enlarged), centred.
PicturePlacement FitPlacement(const Picture& picture, uint32_t frameWidth, uint32_t frameHeight);
// At its own size, centred when it is smaller than the frame, else shifted by pan
// (kept within the picture; pan is corrected to the nearest allowed value).
PicturePlacement ActualPlacement(const Picture& picture, uint32_t frameWidth, uint32_t frameHeight,
                                 int* panX, int* panY);

// Fills frame (frameWidth x frameHeight BGRA pixels, top row first).
void RenderPicture(const Picture& picture, const PicturePlacement& placement, uint32_t frameWidth,
                   uint32_t frameHeight, uint32_t* frame);

const uint32_t PictureBackground = 0x00404040;  // BGRA of the area around the picture
const uint32_t CheckerSize = 8;                 // side of a checkerboard square
