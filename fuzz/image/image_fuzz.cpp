// Feeds arbitrary bytes to both image decoders; a decoded image must fill its padded square.
#include "platform/display/imageload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDecodedImage image;
    if (DecodePng(data, size, image) || DecodeJpeg(data, size, image)) {
        if (image.width < 1 || image.height < 1 || image.width > image.side || image.height > image.side ||
            image.side > kMaxImageSide || image.pixels.size() != static_cast<size_t>(image.side) * image.side)
            std::abort();
    }
    return 0;
}
