// Loading an image file into a surface: options, missing extensions, alpha images and the
// automatic mask, the surface size asked for and the size limit. The surface here records what
// it is asked to make and keeps the pixels it is given.
#include <gtest/gtest.h>

#include <vector>

#include "imagefiles.h"
#include "engine/platform.h"
#include "graphics/imagedecoders.h"
#include "graphics/imageprefetch.h"
#include "graphics/renderer.h"
#include "graphics/texturedata.h"

namespace {

// Records what LoadFile asks of a texture: the size passed to CreateSurface goes to mCreated and
// the pixels passed to FillSurface to mFilled. A load that fails before those calls leaves {0, 0}
// and an empty vector, which the failure tests check. The remaining overrides do nothing and exist
// so that the class can be instantiated.
class TRecordingSurface : public TTextureData {
public:
    void Release() override {}
    void Restore() override {}
    // Copies the pixels, so that they can be examined after the load whatever becomes of the
    // caller's buffer. The width given is also the row length, padding included.
    bool FillSurface(unsigned width, unsigned height, TColor32* pixels) override {
        mFilled.assign(pixels, pixels + size_t(width) * height);
        mFillWidth = width;
        return true;
    }
    // The base class's surface size is set here as well, so that it agrees with the size recorded.
    bool CreateSurface(unsigned width, unsigned height, bool) override {
        mCreated = {width, height};
        mSurfaceWidth = width;
        mSurfaceHeight = height;
        return true;
    }
    void CopyPixels(int, int, TRect const*, std::shared_ptr<TTexture>) override {}
    void Clear() override {}
    bool Lock(TColor32**, unsigned*) override { return false; }
    void Unlock() override {}

    // Needs a filled surface and coordinates inside it. Rows are mFillWidth apart, not mWidth: for
    // a 300 pixel wide image in 512 pixel rows, (299, 99) is element 99 * 512 + 299 = 50987.
    TColor32 At(unsigned x, unsigned y) const { return mFilled[size_t(y) * mFillWidth + x]; }

    std::pair<unsigned, unsigned> mCreated{0, 0};
    std::vector<TColor32> mFilled;
    unsigned mFillWidth = 0;
};

TRgba Opaque(int, int) { return Solid(20, 40, 60); }

// The colour of Opaque, within JPEG's rounding.
::testing::AssertionResult ColourIs(TColor32 c) {
    // Each channel may differ by 3 from 20, 40, 60. Alpha is not compared, so tests that care
    // about it check it separately.
    if (std::abs(c.Red() - 20) <= 3 && std::abs(c.Green() - 40) <= 3 && std::abs(c.Blue() - 60) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << int(c.Red()) << ", " << int(c.Green()) << ", " << int(c.Blue());
}
TRgba Translucent(int, int) { return Solid(20, 40, 60, 100); }

// The renderer and the configuration are shared by the whole process, so they are reset around
// each test. The surface is declared after the files and is therefore destroyed before they are
// withdrawn.
class LoadFileTest : public ::testing::Test {
protected:
    // Shutting down first keeps a renderer option set elsewhere, such as texture_rectangle, from
    // changing the surface sizes here.
    void SetUp() override { TRenderer::ShutDown(); }
    void TearDown() override {
        TRenderer::ShutDown();
        // The mask test switches this on; left on, it would affect later loads of JPEG files.
        TPlatform::SetConfig(TPlatform::kAutoMergeMask, "");
    }
    // Lets surfaces have sides of different lengths. It acts on the current renderer instance, so
    // it has to be repeated after each ShutDown.
    static void AllowNonSquare() { TRenderer::GetInstance()->SetOption("texture_rectangle", "1"); }

    TMemoryImages files;
    TRecordingSurface surface;
};

}  // namespace

// Only title.jpg exists, so the PNG attempt has to fail first. The extension goes in before the
// question mark: "title?mipmap" becomes "title.jpg?mipmap".
TEST_F(LoadFileTest, NameWithoutExtensionTriesPngThenJpgKeepingItsOptions) {
    files.Add("title.jpg", WriteJpeg(8, 8, Opaque));
    ASSERT_TRUE(surface.LoadFile("title?mipmap", nullptr));
    EXPECT_EQ(surface.mName, "title.jpg?mipmap");
    EXPECT_TRUE(surface.HasFlag(TTextureData::kMipmap));
    EXPECT_EQ(surface.mWidth, 8u);
    EXPECT_TRUE(ColourIs(surface.At(3, 3)));
}

// A name that has an extension is not retried with another, although title.jpg is there. A bare
// name that matches no file and a null name fail too, and none of them fills the surface.
TEST_F(LoadFileTest, MissingNamesWithAnExtensionFailAtOnce) {
    files.Add("title.jpg", WriteJpeg(8, 8, Opaque));
    EXPECT_FALSE(surface.LoadFile("title.png", nullptr));
    EXPECT_FALSE(surface.LoadFile("nothing", nullptr));
    EXPECT_FALSE(surface.LoadFile(nullptr, nullptr));
    EXPECT_TRUE(surface.mFilled.empty());
}

// With "noalpha" the load ends with kAlpha set and kAlphaFromImage cleared, even for a PNG without
// an alpha channel.
TEST_F(LoadFileTest, OptionsAreFoundAnywhereInTheLastQuestionMarkPart) {
    files.Add("a.png", WritePng(4, 4, Opaque));
    surface.SetFlag(TTextureData::kAlphaFromImage, true);
    ASSERT_TRUE(surface.LoadFile("a.png?noalpha", nullptr));
    EXPECT_TRUE(surface.HasFlag(TTextureData::kAlpha));
    EXPECT_FALSE(surface.HasFlag(TTextureData::kAlphaFromImage));
    TRecordingSurface simple;
    // "simple" is found after an unrelated word and a comma. It sets kSimple alone, whereas "slow"
    // sets kSoftware too.
    ASSERT_TRUE(simple.LoadFile("a.png?big,simple", nullptr));
    EXPECT_TRUE(simple.HasFlag(TTextureData::kSimple));
    EXPECT_FALSE(simple.HasFlag(TTextureData::kSoftware));
}

// Each surface starts with the opposite of the expected kAlpha, so the test shows the flag being
// cleared as well as set.
TEST_F(LoadFileTest, AlphaFromImageFollowsThePngsAlphaChannel) {
    files.Add("opaque.png", WritePng(4, 4, Opaque));
    files.Add("clear.png", WritePng(4, 4, Translucent, {PNG_COLOR_TYPE_RGB_ALPHA}));
    TRecordingSurface opaque, clear;
    opaque.SetFlag(TTextureData::kAlphaFromImage | TTextureData::kAlpha, true);
    clear.SetFlag(TTextureData::kAlphaFromImage, true);
    ASSERT_TRUE(opaque.LoadFile("opaque.png", nullptr));
    ASSERT_TRUE(clear.LoadFile("clear.png", nullptr));
    EXPECT_FALSE(opaque.HasFlag(TTextureData::kAlpha));
    EXPECT_TRUE(clear.HasFlag(TTextureData::kAlpha));
    EXPECT_EQ(clear.At(1, 1).Alpha(), 100);
}

// Only an image whose every pixel has alpha 255 is marked opaque, whatever its channels; the
// padding beyond the image does not count.
TEST_F(LoadFileTest, OpaqueTexelsOnlyWhenEveryPixelIsOpaque) {
    files.Add("photo.jpg", WriteJpeg(5, 3, Opaque));
    files.Add("rgba.png", WritePng(5, 3, Opaque, {PNG_COLOR_TYPE_RGB_ALPHA}));
    // The one pixel that is not opaque is the last, (4, 2), and has alpha 254. A scan that stopped
    // early or tolerated near-opaque values would miss it.
    files.Add("onehole.png", WritePng(5, 3, [](int x, int y) { return x == 4 && y == 2 ? Solid(20, 40, 60, 254) : Opaque(x, y); },
                                      {PNG_COLOR_TYPE_RGB_ALPHA}));
    files.Add("clear.png", WritePng(5, 3, Translucent, {PNG_COLOR_TYPE_RGB_ALPHA}));
    struct {
        char const* file;
        bool opaque;
    } const cases[] = {{"photo.jpg", true}, {"rgba.png", true}, {"onehole.png", false}, {"clear.png", false}};
    for (auto const& c : cases) {
        TRecordingSurface s;
        // All cases load with alpha taken from the image, so the results differ only through the
        // pixels.
        s.SetFlag(TTextureData::kAlphaFromImage, true);
        ASSERT_TRUE(s.LoadFile(c.file, nullptr)) << c.file;
        EXPECT_EQ(s.HasFlag(TTextureData::kOpaqueTexels), c.opaque) << c.file;
    }
}

// The surface is asked for at the decoded buffer's width and, unless square, the image height's
// power of two, with the offsets set here, and filled from the whole buffer, rows 512 pixels apart.
TEST_F(LoadFileTest, SurfaceSizeFollowsTheSquareFlagUnlessSimple) {
    files.Add("wide.png", WritePng(300, 100, Opaque));
    // The powers of two above 300 and 100 are 512 and 128. The offsets are half the unused space:
    // (512 - 300) / 2 = 106 across, and (512 - 100) / 2 = 206 or (128 - 100) / 2 = 14 down. Only
    // the square case without kSimple gets a 512 by 512 surface.
    struct {
        bool square, simple, mipmap;
        unsigned w, h;
        int offsetX, offsetY;
    } const cases[] = {{true, false, false, 512, 512, 106, 206}, {true, true, false, 512, 128, 106, 14},
                       {false, false, true, 512, 128, 106, 14},  {false, true, false, 512, 128, 106, 14},
                       {false, false, false, 512, 128, 106, 14}};
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "square " << c.square << " simple " << c.simple << " mipmap " << c.mipmap);
        // The option belongs to the renderer, so every case starts from a new one; otherwise a
        // case without the square restriction would carry over to those after it.
        TRenderer::ShutDown();
        if (!c.square) AllowNonSquare();
        TRecordingSurface s;
        s.SetFlag(TTextureData::kSimple, c.simple);
        s.SetFlag(TTextureData::kMipmap, c.mipmap);
        ASSERT_TRUE(s.LoadFile("wide.png", nullptr));
        EXPECT_EQ(s.mCreated, std::make_pair(c.w, c.h));
        EXPECT_EQ(s.mOffsetX, c.offsetX);
        EXPECT_EQ(s.mOffsetY, c.offsetY);
        EXPECT_EQ(s.mWidth, 300u);
        EXPECT_EQ(s.mHeight, 100u);
        EXPECT_EQ(s.mFillWidth, 512u);
        // The last pixel of the image comes out right only if the row length is 512 rather than
        // 300.
        EXPECT_TRUE(ColourIs(s.At(299, 99)));
    }
}

// The limit includes 1024 itself and holds for each side alone: 1025 by 10 fails despite its small
// area. Adding "?slow" lifts it.
TEST_F(LoadFileTest, SidesAbove1024FailUnlessTheSurfaceIsInMainMemory) {
    files.Add("big.png", WritePng(1024, 1024, Opaque));
    files.Add("long.png", WritePng(1025, 10, Opaque));
    files.Add("bg.png", WritePng(2000, 1500, Opaque));
    TRecordingSurface big, longOne, longSlow, bg, bgSlow;
    EXPECT_TRUE(big.LoadFile("big.png", nullptr));
    EXPECT_FALSE(longOne.LoadFile("long.png", nullptr));
    EXPECT_TRUE(longOne.mFilled.empty());
    EXPECT_TRUE(longSlow.LoadFile("long.png?slow", nullptr));
    EXPECT_FALSE(bg.LoadFile("bg.png", nullptr));
    ASSERT_TRUE(bgSlow.LoadFile("bg.png?slow", nullptr));
    EXPECT_TRUE(bgSlow.HasFlag(TTextureData::kSimple));
    EXPECT_TRUE(bgSlow.HasFlag(TTextureData::kSoftware));
    // Both sides round up to 2048, from 2000 and from 1500.
    EXPECT_EQ(bgSlow.mCreated, std::make_pair(2048u, 2048u));
    EXPECT_EQ(bgSlow.mName, "bg.png?slow");
}

TEST_F(LoadFileTest, AlphaImageWithoutExtensionTriesJpgThenPngAndGivesItsRed) {
    files.Add("hero.jpg", WriteJpeg(8, 8, Opaque));
    // The red ramp makes each column's alpha known: x = 5 gives 5 * 30 = 150. Being a PNG it
    // returns exactly, while the JPEG colour needs the tolerance.
    files.Add("hero_a.png", WritePng(8, 8, [](int x, int) { return Solid((unsigned char)(x * 30), 0, 0); }));
    surface.SetFlag(TTextureData::kAlpha, true);
    ASSERT_TRUE(surface.LoadFile("hero.jpg", "hero_a"));
    EXPECT_EQ(surface.mAlphaName, "hero_a.png");
    EXPECT_EQ(surface.At(0, 0).Alpha(), 0);
    EXPECT_EQ(surface.At(5, 2).Alpha(), 150);
    EXPECT_TRUE(ColourIs(surface.At(5, 2)));
    // An alpha image that was asked for but cannot be found fails the whole load, with or without
    // an extension, although hero.jpg itself is fine.
    TRecordingSurface missing;
    EXPECT_FALSE(missing.LoadFile("hero.jpg", "nobody.png"));
    EXPECT_FALSE(missing.LoadFile("hero.jpg", "nobody"));
}

// The alpha image has red 0 everywhere, so merging it would make the picture transparent. Alpha
// 255 shows that it was left out, and the load still succeeds.
TEST_F(LoadFileTest, AlphaImageOfAnotherSizeIsNotMerged) {
    files.Add("photo.jpg", WriteJpeg(300, 200, Opaque));
    files.Add("photo_a.png", WritePng(256, 256, [](int, int) { return Solid(0, 0, 0); }));
    ASSERT_TRUE(surface.LoadFile("photo.jpg", "photo_a.png"));
    EXPECT_EQ(surface.At(10, 10).Alpha(), 255);
}

// The mask's name comes from replacing the extension: door.jpg looks for door.mask.png. The mask's
// red, 77, becomes the alpha.
TEST_F(LoadFileTest, AutomaticMaskOfAJpegOnlyWhenSwitchedOn) {
    files.Add("door.jpg", WriteJpeg(4, 4, Opaque));
    files.Add("door.mask.png", WritePng(4, 4, [](int, int) { return Solid(77, 0, 0); }));
    TRecordingSurface off;
    off.SetFlag(TTextureData::kAlphaFromImage, true);
    ASSERT_TRUE(off.LoadFile("door.jpg", nullptr));
    EXPECT_EQ(off.At(1, 1).Alpha(), 255);
    EXPECT_TRUE(off.mAlphaName.empty());
    TPlatform::SetConfig(TPlatform::kAutoMergeMask, "1");
    TRecordingSurface on;
    // Both surfaces start with the same flag, so the switch alone makes the difference. Merging
    // the mask then sets kAlpha and clears kAlphaFromImage.
    on.SetFlag(TTextureData::kAlphaFromImage, true);
    ASSERT_TRUE(on.LoadFile("door.jpg", nullptr));
    EXPECT_EQ(on.At(1, 1).Alpha(), 77);
    EXPECT_EQ(on.mAlphaName, "door.mask.png");
    EXPECT_TRUE(on.HasFlag(TTextureData::kAlpha));
    EXPECT_FALSE(on.HasFlag(TTextureData::kAlphaFromImage));
}

TEST_F(LoadFileTest, Jpeg2000AndDamagedFiles) {
    files.Add("pic.jp2", WriteJ2k(6, 6, Translucent, {4, 8, true}));
    // The eight signature bytes are those of a real PNG but no chunk follows, so the file is found
    // and then fails to decode.
    files.Add("broken.png", "\x89PNG\r\n\x1a\n broken");
    surface.SetFlag(TTextureData::kAlphaFromImage, true);
    // A bare name also reaches the JPEG-2000 extension, once no PNG or JPEG of that name is found.
    ASSERT_TRUE(surface.LoadFile("pic", nullptr));
    EXPECT_EQ(surface.mName, "pic.jp2");
    EXPECT_TRUE(surface.HasFlag(TTextureData::kAlpha));
    EXPECT_EQ(surface.At(2, 2).Alpha(), 100);
    TRecordingSurface broken;
    EXPECT_FALSE(broken.LoadFile("broken.png", nullptr));
    EXPECT_TRUE(broken.mFilled.empty());
}

// A picture decoded ahead by the prefetch loads as its file did when decoded, and is handed
// over once: a later load decodes the file itself. One that does not decode, or is missing, fails
// its load as without the prefetch; while one prefetch is open another starts nothing.
TEST_F(LoadFileTest, PrefetchedPicturesLoadAsTheirFilesDo) {
    // Red varies with x, green with y and alpha from 200 to 205, so a shifted or swapped pixel
    // shows up. Blue is the same throughout and tells the two versions of the file apart.
    auto picture = [](uint8_t blue) {
        return WritePng(6, 5, [blue](int x, int y) { return Solid(uint8_t(x * 40), uint8_t(y * 50), blue, uint8_t(200 + x)); },
                        {PNG_COLOR_TYPE_RGB_ALPHA});
    };
    files.Add("backdrop.png", picture(9));
    files.Add("broken.png", "\x89PNG\r\n\x1a\n broken");
    files.Add("last.png", WritePng(2, 2, Opaque));
    files.Add("other.png", WritePng(2, 2, Opaque));
    // The reference is loaded before any prefetch is open, so it comes from decoding the file
    // directly.
    TRecordingSurface expected;
    expected.SetFlag(TTextureData::kAlphaFromImage, true);
    ASSERT_TRUE(expected.LoadFile("backdrop", nullptr));

    TImagePrefetch prefetch({"backdrop.png", "broken.png", "missing.png", "last.png"});
    // Opened while the first is still alive, so its file is never decoded ahead, as the Take of
    // other.png below confirms.
    TImagePrefetch second({"other.png"});
    TPrefetchedImage image;
    ASSERT_TRUE(TImagePrefetch::Take("last.png", image));  // decoded in order: so are the others
    EXPECT_EQ(image.width, 2);
    // Take hands the pixels over to the caller, who has to free them.
    EzPngFreeImage(image.pixels);
    EXPECT_FALSE(TImagePrefetch::Take("other.png", image));
    // Replaced only after last.png was taken: by then backdrop.png has been decoded, so the
    // prefetched copy is sure to hold blue 9 and not 99.
    files.Add("backdrop.png", picture(99));

    TRecordingSurface prefetched, decoded;
    prefetched.SetFlag(TTextureData::kAlphaFromImage, true);
    ASSERT_TRUE(prefetched.LoadFile("backdrop", nullptr));
    EXPECT_EQ(prefetched.mFilled, expected.mFilled);
    EXPECT_EQ(prefetched.mCreated, expected.mCreated);
    EXPECT_TRUE(prefetched.HasFlag(TTextureData::kAlpha));
    // The first load used up the prefetched copy, so this one reads the file as it is now and
    // finds blue 99.
    ASSERT_TRUE(decoded.LoadFile("backdrop", nullptr));
    EXPECT_EQ(decoded.At(1, 1).Blue(), 99);
    TRecordingSurface broken, missing;
    EXPECT_FALSE(broken.LoadFile("broken.png", nullptr));
    EXPECT_FALSE(missing.LoadFile("missing.png", nullptr));
}
