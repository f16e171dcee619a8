// The JPEG-2000 decoder: JP2 files and bare code streams.
#include "fuzzsupport.h"
#include "graphics/imagedecoders.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource file("fuzz.jp2", data, size);
    unsigned char* pixels = nullptr;
    int width, height, side, alpha;
    if (EzJp2LoadImage("fuzz.jp2", &pixels, &width, &height, &side, &alpha))
        EzJp2FreeImage(pixels);
    return 0;
}
