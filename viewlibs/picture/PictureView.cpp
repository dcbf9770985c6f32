/*
 * Places a decoded Picture in a frame and draws it as BGRA. FitPlacement shrinks a picture larger
 * than the frame to fit, keeping its proportions, and centres it; ActualPlacement keeps it 1:1,
 * centring short sides and clamping the pan on long ones. RenderPicture fills the frame with the
 * background, works out each visible column's source span once, and lets RenderRows average the
 * source box behind each frame pixel, with 32-bit or 64-bit sums as the scale requires.
 */
#include "PictureView.h"

#include <algorithm>
#include <vector>

namespace {

// Squares of CheckerSize, 0xCC and 0xFF grey, counted from the picture's top-left corner.
uint8_t Checker(uint32_t x, uint32_t y) {
    return ((x / CheckerSize + y / CheckerSize) & 1) ? 0xCC : 0xFF;
}

uint32_t Bgra(uint32_t r, uint32_t g, uint32_t b) {
    return b | g << 8 | r << 16 | 0xFF000000u;
}

// The source pixels [from, to) that frame position d of a side drawn that long covers.
void Span(int64_t d, uint32_t drawn, uint32_t size, uint32_t* from, uint32_t* to) {
    *from = static_cast<uint32_t>(d * size / drawn);
    *to = static_cast<uint32_t>((d + 1) * size / drawn);
    // Enlarging can give an empty span: size 2 drawn as 5 gives 0 to 0 at d = 1, widened to one
    // pixel.
    if (*to <= *from) *to = *from + 1;
}

// Each frame pixel is the average of the source pixels its box covers, colours
// weighted by their alpha (so hidden colours do not bleed), over the checkerboard.
template <typename Sum>
void RenderRows(const Picture& picture, const PicturePlacement& place, uint32_t frameWidth,
                int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                const std::vector<uint32_t>& columnFrom, const std::vector<uint32_t>& columnTo,
                uint32_t* frame) {
    const uint8_t* pixels = picture.Pixels.data();
    for (int64_t y = y0; y < y1; ++y) {
        uint32_t rowFrom, rowTo;
        Span(y - place.Top, place.Height, picture.Height, &rowFrom, &rowTo);
        uint32_t* out = frame + y * frameWidth;
        for (int64_t x = x0; x < x1; ++x) {
            const uint32_t from = columnFrom[x - x0], to = columnTo[x - x0];
            Sum r = 0, g = 0, b = 0, a = 0;
            for (uint32_t sy = rowFrom; sy < rowTo; ++sy) {
                const uint8_t* p = pixels + (static_cast<size_t>(sy) * picture.Width + from) * 4;
                for (uint32_t sx = from; sx < to; ++sx, p += 4) {
                    r += static_cast<Sum>(p[0] * p[3]);
                    g += static_cast<Sum>(p[1] * p[3]);
                    b += static_cast<Sum>(p[2] * p[3]);
                    a += p[3];
                }
            }
            const Sum n = static_cast<Sum>(rowTo - rowFrom) * (to - from);
            const Sum under = Checker(static_cast<uint32_t>(x - place.Left),
                                      static_cast<uint32_t>(y - place.Top));
            // result = sum(c * a) / (255 n) + under * (1 - sum(a) / (255 n))
            const Sum whole = 255 * n, rest = (whole - a) * under;
            out[x] = Bgra(static_cast<uint32_t>((r + rest + whole / 2) / whole),
                          static_cast<uint32_t>((g + rest + whole / 2) / whole),
                          static_cast<uint32_t>((b + rest + whole / 2) / whole));
        }
    }
}

}  // namespace

PicturePlacement FitPlacement(const Picture& picture, uint32_t frameWidth, uint32_t frameHeight) {
    PicturePlacement place;
    // An empty picture or frame gets the default placement.
    if (!picture.Width || !picture.Height || !frameWidth || !frameHeight) return place;
    place.Width = picture.Width;
    place.Height = picture.Height;
    // Compare width/height ratios in integers: frame narrower than the picture?
    const uint64_t byWidth = static_cast<uint64_t>(frameWidth) * picture.Height;
    const uint64_t byHeight = static_cast<uint64_t>(frameHeight) * picture.Width;
    // Only a picture larger than the frame is scaled; a smaller one keeps its size.
    if (picture.Width > frameWidth || picture.Height > frameHeight) {
        // The side where the frame is relatively tighter wins: picture 2000 x 1000 in frame 800 x
        // 600 gives 800000 <= 1200000, so width 800 and height (800000 + 1000) / 2000 = 400.
        if (byWidth <= byHeight) {
            place.Width = frameWidth;
            place.Height = static_cast<uint32_t>((byWidth + picture.Width / 2) / picture.Width);
        } else {
            place.Height = frameHeight;
            place.Width = static_cast<uint32_t>((byHeight + picture.Height / 2) / picture.Height);
        }
        // A very thin picture could round a side to 0.
        if (place.Width == 0) place.Width = 1;
        if (place.Height == 0) place.Height = 1;
    }
    place.Left = (static_cast<int>(frameWidth) - static_cast<int>(place.Width)) / 2;
    place.Top = (static_cast<int>(frameHeight) - static_cast<int>(place.Height)) / 2;
    return place;
}

PicturePlacement ActualPlacement(const Picture& picture, uint32_t frameWidth, uint32_t frameHeight,
                                 int* panX, int* panY) {
    PicturePlacement place;
    place.Width = picture.Width;
    place.Height = picture.Height;
    auto axis = [](uint32_t size, uint32_t frame, int* pan) {
        if (size <= frame) {
            *pan = 0;
            return (static_cast<int>(frame) - static_cast<int>(size)) / 2;
        }
        // The pan is clamped to 0..size - frame and written back, so the caller keeps the clamped
        // value; the picture then starts at -pan.
        const int most = static_cast<int>(size - frame);
        if (*pan < 0) *pan = 0;
        if (*pan > most) *pan = most;
        return -*pan;
    };
    place.Left = axis(picture.Width, frameWidth, panX);
    place.Top = axis(picture.Height, frameHeight, panY);
    return place;
}

void RenderPicture(const Picture& picture, const PicturePlacement& place, uint32_t frameWidth,
                   uint32_t frameHeight, uint32_t* frame) {
    const size_t count = static_cast<size_t>(frameWidth) * frameHeight;
    for (size_t i = 0; i < count; ++i) frame[i] = PictureBackground | 0xFF000000u;
    if (!place.Width || !place.Height || picture.Pixels.empty()) return;

    // The frame columns and rows the picture covers, and the source span of each.
    const int64_t x0 = place.Left < 0 ? 0 : place.Left;
    const int64_t y0 = place.Top < 0 ? 0 : place.Top;
    const int64_t x1 =
        std::min<int64_t>(frameWidth, static_cast<int64_t>(place.Left) + place.Width);
    const int64_t y1 =
        std::min<int64_t>(frameHeight, static_cast<int64_t>(place.Top) + place.Height);
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<uint32_t> columnFrom(x1 - x0), columnTo(x1 - x0);
    for (int64_t x = x0; x < x1; ++x)
        Span(x - place.Left, place.Width, picture.Width, &columnFrom[x - x0], &columnTo[x - x0]);

    // 32-bit sums serve while a box holds at most 65000 pixels (each adds up to 255 * 255,
    // with the checkerboard and rounding on top).
    const uint64_t largestBox = (static_cast<uint64_t>(picture.Width) / place.Width + 1) *
                                (static_cast<uint64_t>(picture.Height) / place.Height + 1);
    // The ratio plus one bounds a span on each side: 4000 x 4000 drawn at 100 x 100 gives 41 x 41
    // = 1681.
    if (largestBox <= 65000) {
        RenderRows<uint32_t>(picture, place, frameWidth, x0, x1, y0, y1, columnFrom, columnTo,
                             frame);
    } else {
        RenderRows<uint64_t>(picture, place, frameWidth, x0, x1, y0, y1, columnFrom, columnTo,
                             frame);
    }
}
