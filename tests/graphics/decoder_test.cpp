// The PNG, JPEG and JPEG-2000 decoders on images written by the libraries themselves: buffer
// layout, channel order, alpha reporting, padding, and damaged or empty files.
#include <gtest/gtest.h>

#include "graphics/imagedecoders.h"
#include "imagefiles.h"

namespace {

// Encodes small images in memory, registers them by name in TMemoryImages, loads them through the
// PNG, JPEG and JPEG-2000 decoders and compares single pixels. The three wrappers below note the
// matching free function before they load, so the destructor here can release the buffer that
// comes back. The tests expect a square buffer whose side is the image's longer side rounded up to
// a power of two. A TDecoded owns its buffer and is passed by reference, as a copy would free it
// twice; hasAlpha starts at -1 to show when a decoder left it alone.
struct TDecoded {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, side = 0, hasAlpha = -1;
    void (*release)(unsigned char*) = nullptr;
    ~TDecoded() {
        if (pixels) release(pixels);
    }
    // Blue, green, red, alpha of the pixel.
    TRgba At(int x, int y) const {
        // Rows lie side pixels apart, not width: in a square of 512 the pixel (10, 20) starts at
        // byte (20 * 512 + 10) * 4 = 41000. The swapped indices turn the stored blue-first order
        // into red first.
        unsigned char const* p = pixels + (size_t(y) * side + x) * 4;
        return {p[2], p[1], p[0], p[3]};
    }
};

bool Png(char const* name, TDecoded& d) {
    unsigned long background = 0;
    d.release = EzPngFreeImage;
    return EzPngLoadImage(name, &d.pixels, &d.width, &d.height, &d.side, &background, &d.hasAlpha);
}

bool Jpeg(char const* name, TDecoded& d) {
    d.release = EzJpegFreeImage;
    return EzJpegLoadImage(name, &d.pixels, &d.width, &d.height, &d.side);
}

bool Jp2(char const* name, TDecoded& d) {
    d.release = EzJp2FreeImage;
    return EzJp2LoadImage(name, &d.pixels, &d.width, &d.height, &d.side, &d.hasAlpha);
}

::testing::AssertionResult Is(TRgba got, int r, int g, int b, int a, int tolerance = 0) {
    // The difference is taken in int, so it can be negative without wrapping. A tolerance of 0
    // asks for the exact value; the lossy and gamma-corrected images need more.
    auto near = [&](int x, int e) { return std::abs(x - e) <= tolerance; };
    if (near(got.r, r) && near(got.g, g) && near(got.b, b) && near(got.a, a)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                         << int(got.a) << "), expected (" << r << ", " << g << ", " << b << ", " << a
                                         << ")";
}

// The casts wrap at 256, so each value is known from its place: at (299, 199) red is 299 - 256 =
// 43 and alpha is 498 - 256 = 242.
TRgba Gradient(int x, int y) { return Solid((unsigned char)(x), (unsigned char)(y), 77, (unsigned char)(x + y)); }

}  // namespace

TEST(PngDecoder, RgbAndRgbaImagesFillTheTopLeftOfAZeroedSquare) {
    TMemoryImages files;
    files.Add("rgb.png", WritePng(300, 200, Gradient));
    files.Add("rgba.png", WritePng(300, 200, Gradient, {PNG_COLOR_TYPE_RGB_ALPHA}));
    for (char const* name : {"rgb.png", "rgba.png"}) {
        SCOPED_TRACE(name);
        TDecoded d;
        ASSERT_TRUE(Png(name, d));
        EXPECT_EQ(d.width, 300);
        EXPECT_EQ(d.height, 200);
        EXPECT_EQ(d.side, 512);
        bool rgba = std::string(name) == "rgba.png";
        EXPECT_EQ(d.hasAlpha, rgba ? 1 : 0);
        EXPECT_TRUE(Is(d.At(10, 20), 10, 20, 77, rgba ? 30 : 255));
        EXPECT_TRUE(Is(d.At(299, 199), 299 & 255, 199, 77, rgba ? (299 + 199) & 255 : 255));
        // The first pixel to the right of the image and the first below it: the padding is zero in
        // all four bytes, alpha included, even for the image without alpha.
        EXPECT_TRUE(Is(d.At(300, 0), 0, 0, 0, 0));
        EXPECT_TRUE(Is(d.At(0, 200), 0, 0, 0, 0));
        EXPECT_TRUE(Is(d.At(511, 511), 0, 0, 0, 0));
    }
}

TEST(PngDecoder, TransparencyChunkCountsAsAlphaOnlyForPalettes) {
    TMemoryImages files;
    // Two pixels of each colour, so that x = 0 reads the one made transparent and x = 3 the opaque
    // one.
    auto halves = [](int x, int) { return x < 2 ? Solid(0, 0, 0) : Solid(0, 0, 255); };
    files.Add("palette.png", WritePng(4, 1, halves, {PNG_COLOR_TYPE_PALETTE, 8, true}));
    files.Add("opaquepalette.png", WritePng(4, 1, halves, {PNG_COLOR_TYPE_PALETTE, 8, false}));
    files.Add("keyed.png", WritePng(4, 1, halves, {PNG_COLOR_TYPE_RGB, 8, true}));
    TDecoded palette, opaque, keyed;
    ASSERT_TRUE(Png("palette.png", palette));
    ASSERT_TRUE(Png("opaquepalette.png", opaque));
    ASSERT_TRUE(Png("keyed.png", keyed));
    EXPECT_EQ(palette.hasAlpha, 1);
    EXPECT_TRUE(Is(palette.At(0, 0), 255, 0, 0, 0));  // entry 0 is red, made transparent
    EXPECT_TRUE(Is(palette.At(3, 0), 0, 0, 255, 255));
    EXPECT_EQ(opaque.hasAlpha, 0);
    EXPECT_TRUE(Is(opaque.At(0, 0), 255, 0, 0, 255));
    // A result of 0 therefore does not promise that every pixel is opaque: here the flag is 0
    // while a pixel has alpha 0.
    EXPECT_EQ(keyed.hasAlpha, 0);
    EXPECT_TRUE(Is(keyed.At(0, 0), 0, 0, 0, 0));  // the keyed colour still gets alpha 0
    EXPECT_TRUE(Is(keyed.At(3, 0), 0, 0, 255, 255));
}

TEST(PngDecoder, DeepAndShallowSamplesBecomeEightBits) {
    TMemoryImages files;
    files.Add("deep.png", WritePng(2, 2, [](int, int) { return Solid(200, 100, 50); }, {PNG_COLOR_TYPE_RGB, 16}));
    // Nine pixels of one bit each spill into a second byte, so x = 8 checks that the decoder goes
    // on correctly there. A set bit must be spread to 255, not left as 1.
    files.Add("bits.png", WritePng(9, 1, [](int x, int) { return x % 2 ? Solid(255, 0, 0) : Solid(0, 0, 0); },
                                   {PNG_COLOR_TYPE_GRAY, 1}));
    files.Add("greyalpha.png", WritePng(1, 1, [](int, int) { return Solid(90, 0, 0, 40); }, {PNG_COLOR_TYPE_GRAY_ALPHA}));
    TDecoded deep, bits, greyAlpha;
    ASSERT_TRUE(Png("deep.png", deep));
    EXPECT_TRUE(Is(deep.At(1, 1), 200, 100, 50, 255));
    ASSERT_TRUE(Png("bits.png", bits));
    EXPECT_EQ(bits.side, 16);
    EXPECT_TRUE(Is(bits.At(0, 0), 0, 0, 0, 255));
    EXPECT_TRUE(Is(bits.At(1, 0), 255, 255, 255, 255));
    EXPECT_TRUE(Is(bits.At(8, 0), 0, 0, 0, 255));
    ASSERT_TRUE(Png("greyalpha.png", greyAlpha));
    // One is already a power of two and is not rounded up to 2.
    EXPECT_EQ(greyAlpha.side, 1);
    EXPECT_EQ(greyAlpha.hasAlpha, 1);
    EXPECT_TRUE(Is(greyAlpha.At(0, 0), 90, 90, 90, 40));
}

TEST(PngDecoder, GammaChunkCorrectsToTheDisplayGamma) {
    TMemoryImages files;
    // With a file gamma of 1.0 the formula below works out at about 186.4, and the tolerance of 2
    // leaves room for rounding.
    files.Add("gamma.png", WritePng(1, 1, [](int, int) { return Solid(128, 128, 128); }, {PNG_COLOR_TYPE_RGB, 8, false, 1.0}));
    TDecoded d;
    ASSERT_TRUE(Png("gamma.png", d));
    // A linear file shown at gamma 2.2: 128 becomes about 255 * (128 / 255) ^ (1 / 2.2).
    EXPECT_TRUE(Is(d.At(0, 0), 186, 186, 186, 255, 2));
}

TEST(PngDecoder, DamagedMissingAndForeignFilesFailWithNoBuffer) {
    TMemoryImages files;
    std::string good = WritePng(64, 64, Gradient);
    // The first half is still a valid start, so this load fails partway through and not at the
    // signature.
    files.Add("cut.png", good.substr(0, good.size() / 2));
    files.Add("notpng.png", "GIF89a not a png file");
    files.Add("empty.png", "");
    std::string flipped = good;
    flipped[40] = char(flipped[40] ^ 0x55);  // inside the compressed data: a CRC error
    files.Add("crc.png", flipped);
    for (char const* name : {"cut.png", "notpng.png", "empty.png", "crc.png", "missing.png"}) {
        SCOPED_TRACE(name);
        TDecoded d;
        EXPECT_FALSE(Png(name, d));
        // The pointer has to be null after a failure, because the destructor frees whatever it
        // finds there.
        EXPECT_EQ(d.pixels, nullptr);
    }
    TDecoded none;
    EXPECT_FALSE(Png(nullptr, none));
}

TEST(JpegDecoder, ColourAndGreyImagesArriveAsOpaqueBgra) {
    TMemoryImages files;
    files.Add("colour.jpg", WriteJpeg(300, 200, [](int, int) { return Solid(200, 40, 90); }));
    files.Add("grey.jpg", WriteJpeg(5, 3, [](int, int) { return Solid(120, 0, 0); }, true));
    TDecoded colour, grey;
    ASSERT_TRUE(Jpeg("colour.jpg", colour));
    EXPECT_EQ(colour.width, 300);
    EXPECT_EQ(colour.height, 200);
    EXPECT_EQ(colour.side, 512);
    // JPEG is lossy, so even a single flat colour is compared with a tolerance.
    EXPECT_TRUE(Is(colour.At(150, 100), 200, 40, 90, 255, 4));
    EXPECT_TRUE(Is(colour.At(400, 300), 0, 0, 0, 0));
    ASSERT_TRUE(Jpeg("grey.jpg", grey));
    EXPECT_EQ(grey.side, 8);
    TRgba g = grey.At(2, 1);
    // The level may be slightly off, but the three channels must agree exactly, as they come from
    // one grey sample.
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
    EXPECT_TRUE(Is(g, 120, 120, 120, 255, 2));
}

TEST(JpegDecoder, FileCutShortDecodesWhatIsThere) {
    TMemoryImages files;
    std::string whole = WriteJpeg(64, 64, [](int, int) { return Solid(10, 200, 30); });
    // The headers survive and only the end of the stream is lost. Unlike a cut PNG, such a file
    // still counts as loaded, with its first pixels intact.
    files.Add("short.jpg", whole.substr(0, whole.size() - 40));
    TDecoded d;
    ASSERT_TRUE(Jpeg("short.jpg", d));
    EXPECT_EQ(d.width, 64);
    EXPECT_TRUE(Is(d.At(0, 0), 10, 200, 30, 255, 4));
}

TEST(JpegDecoder, EmptyOrForeignDataFailsInsteadOfEndingTheProgram) {
    TMemoryImages files;
    files.Add("empty.jpg", "");
    files.Add("text.jpg", "this is not a JPEG stream at all");
    std::string whole = WriteJpeg(16, 16, [](int, int) { return Solid(1, 2, 3); });
    // Twenty bytes end before the frame header, so not even the image's size can be known.
    files.Add("header.jpg", whole.substr(0, 20));
    for (char const* name : {"empty.jpg", "text.jpg", "header.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        TDecoded d;
        // The default error handler of libjpeg exits the process, so the call returning at all is
        // part of what is checked.
        EXPECT_FALSE(Jpeg(name, d));
        EXPECT_EQ(d.pixels, nullptr);
    }
}

TEST(Jp2Decoder, GreyCodeStreamIsOpaqueGreyPaddedFromItsLastColumnAndRow) {
    TMemoryImages files;
    // The six pixels have six different values, 10, 50, 90 in the first row and 110, 150, 190 in
    // the second, so a padded pixel tells which one it was copied from.
    files.Add("grey.j2k", WriteJ2k(3, 2, [](int x, int y) { return Solid((unsigned char)(10 + 40 * x + 100 * y), 0, 0); },
                                   {1, 8, false}));
    TDecoded d;
    ASSERT_TRUE(Jp2("grey.j2k", d));
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.height, 2);
    EXPECT_EQ(d.side, 4);
    EXPECT_EQ(d.hasAlpha, 0);
    EXPECT_TRUE(Is(d.At(1, 0), 50, 50, 50, 255));
    EXPECT_TRUE(Is(d.At(2, 1), 190, 190, 190, 255));
    // Unlike the other two decoders, this one repeats the edge: (3, 0) takes the 90 of (2, 0), (1,
    // 3) the 150 of (1, 1), and the corner (3, 3) the 190 of (2, 1).
    EXPECT_TRUE(Is(d.At(3, 0), 90, 90, 90, 255));   // last column repeated
    EXPECT_TRUE(Is(d.At(1, 3), 150, 150, 150, 255));  // last row repeated
    EXPECT_TRUE(Is(d.At(3, 3), 190, 190, 190, 255));
}

TEST(Jp2Decoder, ColourFilesWithAlphaAndDeepSamples) {
    TMemoryImages files;
    auto pixel = [](int x, int y) { return Solid(200, (unsigned char)(x * 16), 30, (unsigned char)(y * 16)); };
    files.Add("rgba.jp2", WriteJ2k(5, 5, pixel, {4, 8, true}));
    files.Add("deep.j2k", WriteJ2k(5, 5, pixel, {3, 12, false}));
    files.Add("greyalpha.jp2", WriteJ2k(2, 2, pixel, {2, 8, true}));
    TDecoded rgba, deep, greyAlpha;
    ASSERT_TRUE(Jp2("rgba.jp2", rgba));
    EXPECT_EQ(rgba.hasAlpha, 1);
    EXPECT_TRUE(Is(rgba.At(3, 2), 200, 48, 30, 32));
    // Outside the 5 x 5 image, so this is the pixel (4, 4) repeated: green and alpha are both 4 *
    // 16 = 64. Alpha is padded like the colours.
    EXPECT_TRUE(Is(rgba.At(7, 7), 200, 64, 30, 64));
    ASSERT_TRUE(Jp2("deep.j2k", deep));
    EXPECT_EQ(deep.hasAlpha, 0);
    EXPECT_TRUE(Is(deep.At(3, 2), 200, 48, 30, 255));  // the top 8 of 12 bits
    ASSERT_TRUE(Jp2("greyalpha.jp2", greyAlpha));
    EXPECT_EQ(greyAlpha.hasAlpha, 1);
    // With two components, red supplies the grey and alpha comes second: 1 * 16 = 16. The green
    // and blue given by the lambda do not appear.
    EXPECT_TRUE(Is(greyAlpha.At(1, 1), 200, 200, 200, 16));
}

TEST(Jp2Decoder, ForeignAndDamagedFilesFail) {
    TMemoryImages files;
    std::string good = WriteJ2k(16, 16, Gradient, {3, 8, false});
    ASSERT_FALSE(good.empty());
    files.Add("text.jp2", "plain text, no signature");
    files.Add("cut.jp2", good.substr(0, 30));
    files.Add("empty.jp2", "");
    for (char const* name : {"text.jp2", "cut.jp2", "empty.jp2", "missing.jp2"}) {
        SCOPED_TRACE(name);
        TDecoded d;
        EXPECT_FALSE(Jp2(name, d));
        EXPECT_EQ(d.pixels, nullptr);
    }
}

TEST(ImageDecoders, ImagesBeyondTheSideLimitAreRefusedBeforeTheirBufferIsMade) {
    TMemoryImages files;
    // One pixel past the limit on one side only, which keeps the files tiny. The side would round
    // up to 16384, and a square of that size with four bytes a pixel takes 1 GiB, hence a refusal
    // before the buffer is made.
    int wide = kMaxDecodedImageSide + 1;
    files.Add("wide.png", WritePng(wide, 1, Gradient));
    files.Add("wide.jpg", WriteJpeg(wide, 1, Gradient));
    // This image is tall where the other two are wide, so the height is checked against the limit
    // as well.
    files.Add("wide.j2k", WriteJ2k(1, wide, Gradient, {1, 8, false}));
    TDecoded png, jpeg, jp2;
    // The decoders log nothing; the reason goes to their caller.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Png("wide.png", png));
    // The reason is read after each load and before the next, whose own failure takes its place.
    EXPECT_STREQ(ImageDecodeFailure(), "PngLoadImage: wide.png is too large (8193 x 1 pixels)");
    EXPECT_FALSE(Jpeg("wide.jpg", jpeg));
    EXPECT_NE(std::string(ImageDecodeFailure()).find("EzJpegLoadImage: wide.jpg is too large"), std::string::npos);
    EXPECT_FALSE(Jp2("wide.j2k", jp2));
    EXPECT_STREQ(ImageDecodeFailure(), "EzJp2LoadImage: wide.j2k is too large (1 x 8193 pixels)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(png.pixels, nullptr);
    EXPECT_EQ(jpeg.pixels, nullptr);
    EXPECT_EQ(jp2.pixels, nullptr);
}
