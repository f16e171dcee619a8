// The PNG decoder, through both of its entry points.
#include "fuzzsupport.h"
#include "graphics/imagedecoders.h"

// Decodes the same input through EzPngLoadImage and then PngLoadImage, freeing the pixels after
// each success with the one function.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource file("fuzz.png", data, size);
    unsigned char* pixels = nullptr;
    int width, height, side, channels, alpha;
    unsigned long background;
    if (EzPngLoadImage("fuzz.png", &pixels, &width, &height, &side, &background, &alpha))
        EzPngFreeImage(pixels);
    // Cleared so the second loader does not start with the pointer just freed.
    pixels = nullptr;
    if (PngLoadImage("fuzz.png", &pixels, &width, &height, &channels, &side, &background, &alpha))
        EzPngFreeImage(pixels);
    return 0;
}
