// Any bytes through the picture decoders: no crash, no read outside the entry, no
// allocation beyond the bounds (run with -malloc_limit_mb=400), and a decoded
// picture always has exactly its pixels.
#include <stdlib.h>

#include "viewlibs/picture/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture picture;
    if (DecodePicture(data, size, picture) == PictureStatus::Ok &&
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * picture.Height * 4)
        abort();
    return 0;
}
