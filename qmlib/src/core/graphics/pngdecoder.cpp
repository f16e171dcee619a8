// The PNG decoder: libpng reading through qm_read, every library error caught by a jump back into
// the loader, output expanded to 8-bit blue, green, red, alpha.
#include <png.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/imagedecoders.h"
#include "files/qmfile.h"

namespace {

// libpng's read callback has no return value, so a short read is reported through png_error, which
// ends in JumpBack and does not return here.
void ReadThroughFileLayer(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<TFile*>(png_get_io_ptr(png));
    if (qm_read(file, data, length) != length) png_error(png, "Read error");
}

// The error pointer is the file name.
void JumpBack(png_structp png, png_const_charp message) {
    // The report comes first because the jump below never returns; libpng also requires that an
    // error handler does not return to it.
    ReportImageDecodeFailure("PngLoadImage: cannot decode %s: %s", static_cast<char const*>(png_get_error_ptr(png)),
                             message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Returns the colour type of the file.
int ApplyTransformations(png_structp png, png_infop info, int* hasAlpha) {
    // Type and depth are taken from the header as stored. This must run after png_read_info and
    // before png_read_update_info, which puts the requested transformations into effect.
    int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    *hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) ? 1 : 0;
    // Adds a fourth byte of 255 to pixels without alpha, so that they count as opaque and meet the
    // loader's demand for four channels.
    if (!*hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    double gamma = 0;
    // A file gamma of 0.45455 times 2.2 is about 1 and leaves the samples practically as they are;
    // files without the chunk are not corrected.
    if (png_get_gAMA(png, info, &gamma)) png_set_gamma(png, 2.2, gamma);
    return colourType;
}

}  // namespace

int ImageBufferSide(int width, int height) {
    // Finds the smallest power of two that holds the larger side: 300x200 gives 512, 256x256 stays
    // 256, and sizes of zero give 1. The loop's limit keeps the shift from overflowing an int.
    int larger = width > height ? width : height;
    int side = 1;
    while (side < larger && side < (1 << 30)) side <<= 1;
    return side;
}

bool ImageSizeAllowed(char const* decoder, char const* file, int width, int height) {
    if (width <= kMaxDecodedImageSide && height <= kMaxDecodedImageSide) return true;
    ReportImageDecodeFailure("%s: %s is too large (%d x %d pixels)", decoder, file, width, height);
    return false;
}

namespace {
// One text per thread, so decoders running on different threads do not overwrite each other's
// message.
thread_local std::string gDecodeFailure;
}  // namespace

// The pointer holds until the next report on the same thread. A successful PngLoadImage does not
// clear the text, so it has meaning only after a failure.
char const* ImageDecodeFailure() { return gDecodeFailure.c_str(); }

void ReportImageDecodeFailure(char const* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Formatting into the local array first lets an argument point into the old message; text
    // beyond 511 characters is cut off.
    gDecodeFailure = text;
}

// No object with a destructor lives in this frame: a library error jumps back over it.
int PngLoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* channels,
                 int* side, unsigned long* background, int* hasAlpha) {
    // The caller's previous buffer is released here, so *pixels must be null or come from malloc
    // or calloc on entry.
    std::free(*pixels);
    *pixels = nullptr;
    if (!file) return 0;
    TFile* handle = qm_open(file, kFileRead);
    if (!handle) return 0;
    png_byte signature[8];
    if (qm_read(handle, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        qm_close(handle);
        return 0;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(file), JumpBack, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        qm_close(handle);
        return 0;
    }
    // Both are assigned after setjmp; without volatile their values would be indeterminate after
    // the jump, and the cleanup could free a wrong pointer.
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile buffer = nullptr;
    // Library errors and the checks below all land here. Freeing a null pointer does nothing, so
    // it does not matter how far the load had come, and *pixels is still null.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(rows);
        std::free(buffer);
        qm_close(handle);
        return 0;
    }
    png_set_read_fn(png, handle, ReadThroughFileLayer);
    // The signature's eight bytes are already consumed, so libpng must be told not to expect them
    // again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    int fileColourType = ApplyTransformations(png, info, hasAlpha);
    // From here on the info structure describes the transformed output, which is what the channel
    // and row size queries need.
    png_read_update_info(png, info);
    // A palette's transparency chunk becomes a real alpha channel; a grey or RGB one does not count.
    if (fileColourType == PNG_COLOR_TYPE_PALETTE)
        *hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) ? 1 : 0;
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    *channels = png_get_channels(png, info);
    // Jumps directly because ImageSizeAllowed has already recorded its message, which png_error
    // would replace.
    if (!ImageSizeAllowed("PngLoadImage", file, *width, *height)) png_longjmp(png, 1);
    *side = ImageBufferSide(*width, *height);
    size_t stride = size_t(*side) * 4;
    // Makes sure a decoded row fits its stride before libpng writes through the row pointers.
    if (*channels != 4 || png_get_rowbytes(png, info) > stride) png_error(png, "Unexpected pixel layout");
    // A 300x200 picture gets 512 rows of 2048 bytes; zeroed memory leaves the part right of and
    // below it transparent black.
    buffer = static_cast<unsigned char*>(std::calloc(size_t(*side) * stride, 1));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(*height)));
    if (!buffer || !rows) png_error(png, "Out of memory");
    for (int y = 0; y < *height; ++y) rows[y] = buffer + size_t(y) * stride;
    png_read_image(png, rows);
    // An error in the chunks after the pixels still fails the whole load through the jump.
    png_read_end(png, nullptr);
    (void)background;
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    qm_close(handle);
    *pixels = buffer;
    return 1;
}

bool EzPngLoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* side,
                    unsigned long* background, int* hasAlpha) {
    int channels = 0;
    // The channel count is dropped because a successful load has exactly four.
    return PngLoadImage(file, pixels, width, height, &channels, side, background, hasAlpha) != 0;
}

// Matches the calloc in PngLoadImage; null is allowed.
void EzPngFreeImage(unsigned char* pixels) { std::free(pixels); }
