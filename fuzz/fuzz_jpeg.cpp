// The JPEG decoder.
#include "fuzzsupport.h"
#include "graphics/imagedecoders.h"

// Decodes the input as a JPEG file and frees the pixels only when the loader reports success.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource file("fuzz.jpg", data, size);
    unsigned char* pixels = nullptr;
    int width, height, side;
    if (EzJpegLoadImage("fuzz.jpg", &pixels, &width, &height, &side))
        EzJpegFreeImage(pixels);
    return 0;
}
