// The image decoders behind texture loading: PNG, JPEG and JPEG-2000 files read through the
// engine's file layer into one pixel layout. Each returns a square buffer of side x side pixels
// (side: the smallest power of two not below the larger of width and height), 4 bytes a pixel
// in TColor32 order (blue, green, red, alpha), the image in its top-left corner. A buffer must be
// released with the release function of the decoder that made it.
#pragma once

// On entry *pixels must be null or a buffer of an earlier call, which is freed; on failure it is
// set to null. The area outside the image is zero. Returns non-zero on success.
int PngLoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* channels,
                 int* side, unsigned long* background, int* hasAlpha);

bool EzPngLoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* side,
                    unsigned long* background, int* hasAlpha);
void EzPngFreeImage(unsigned char* pixels);

// Every pixel is blue, green, red and 255; the area outside the image is zero.
bool EzJpegLoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* side);
void EzJpegFreeImage(unsigned char* pixels);

// JP2 files and bare code streams, told apart by their signature. The area outside the image
// repeats its last column to the right and its last row downwards.
bool EzJp2LoadImage(char const* file, unsigned char** pixels, int* width, int* height, int* side,
                    int* hasAlpha);
void EzJp2FreeImage(unsigned char* pixels);

// The side of the square buffer for an image: a power of two, 1 for images of 1 x 1 or less.
int ImageBufferSide(int width, int height);

// Images wider or higher than this are refused before their buffer is made: a damaged header
// could otherwise ask for many gigabytes.
constexpr int kMaxDecodedImageSide = 8192;
// True when the size is allowed; reports the refusal otherwise.
bool ImageSizeAllowed(char const* decoder, char const* file, int width, int height);

// The decoders log nothing: a failed load may be an expected one (a quiet look-up, a fallback
// tried first), so they report why to their caller, who decides whether to log. The reason the
// last failed decode of this thread gave (also a library warning), "" before any.
char const* ImageDecodeFailure();
void ReportImageDecodeFailure(char const* format, ...) __attribute__((format(printf, 1, 2)));
