// Textures on a real OpenGL surface: fetching through the registry, surface sizes and filters,
// loaded pixels, locking, fills, the colour key, drawing and the four kinds of copy.
#include <cinttypes>

#include "glfixture.h"
#include "graphics/assetmanager.h"
#include "gl/gltexturedata.h"
#include "gl/glstateprobe.h"
#include "../graphics/imagefiles.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

namespace {

// Red, green and blue all differ, so a swapped channel shows up when this background is read back
// as (100, 150, 200).
TColor const kGrey(100 / 255.0f, 150 / 255.0f, 200 / 255.0f, 1);

// The registry and the images are members, so they exist before SetUp runs and outlive both the
// textures local to a test and TearDown. The two pattern makers store each texel's own coordinates
// in red and green, so a copied texel tells where it came from; blue tells the makers apart, 9 for
// Pattern and 7 for SoftwarePattern.
class TextureTest : public GLTest {
protected:
    // A texture whose texel (x, y) is (x, y, 9, a).
    std::shared_ptr<TTexture> Pattern(unsigned w, unsigned h, unsigned char a = 255) {
        // Created with alpha, because Unlock on an opaque surface would turn the requested alpha
        // into 255.
        auto texture = TTexture::Create(w, h, true);
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        EXPECT_TRUE(texture->Lock(&pixels, &pitch));
        // The pitch counts texels, not bytes, and can exceed w because surfaces are padded, so
        // rows must be stepped by pitch. Coordinates are cut to eight bits: texel 256 would read
        // as 0 again.
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) pixels[y * pitch + x] = TColor32(uint8_t(x), uint8_t(y), 9, a);
        texture->Unlock();
        return texture;
    }

    // A software surface of w x h whose pixel (x, y) is (x, y, 7, 255).
    static std::shared_ptr<TTexture> SoftwarePattern(unsigned w, unsigned h) {
        auto texture = std::make_shared<TTexture>();
        TTextureData* surface = texture->GetTextureData();
        // The flags go in before CreateSurface so that the surface is made as a software one from
        // the start. Alpha comes from the flag, not from the last argument of CreateSurface: the
        // opaque 5 x 3 surface in the Unlock test passes true as well.
        surface->SetFlag(TTextureData::kSoftware | TTextureData::kAlpha, true);
        EXPECT_TRUE(surface->CreateSurface(w, h, true));
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        EXPECT_TRUE(surface->Lock(&pixels, &pitch));
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) pixels[y * pitch + x] = TColor32(uint8_t(x), uint8_t(y), 7, 255);
        return texture;
    }

    static GLint MagFilter(TTexture& texture) {
        GLint filter = 0;
        // The query acts on whatever texture is bound, so the texture has to be bound first; it
        // stays bound afterwards. The cast holds only for textures backed by OpenGL data.
        glBindTexture(GL_TEXTURE_2D, static_cast<TGLTextureData*>(texture.GetTextureData())->GetTextureName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        return filter;
    }

    TAssetManager registry;
    // Loads find the names added here; a name that has not been added fails to load.
    TMemoryImages files;
};

}  // namespace

TEST_F(TextureTest, GetSharesOneTexturePerNameAndOptions) {
    files.Add("a.png", WritePng(4, 4, [](int, int) { return Solid(1, 2, 3); }));
    files.Add("img\\b.png", WritePng(4, 4, [](int, int) { return Solid(1, 2, 3); }));
    auto plain = TTexture::Get("a.png", 0);
    ASSERT_NE(plain, nullptr);
    // Compares pointers, so this asks for the same object and not merely an equal image. The
    // reference held in plain keeps the registry entry alive for the second Get.
    EXPECT_EQ(TTexture::Get("a.png", 0), plain);
    auto mipmapped = TTexture::Get("a.png", TTexture::kGetMipmap);
    EXPECT_NE(mipmapped, plain);
    // The key is the file name, then a letter for the option if there is one (m for mipmap, s for
    // simple), then tex. Different options therefore never share an entry.
    EXPECT_EQ(registry.GetAsset("a.png:tex"), plain);
    EXPECT_EQ(registry.GetAsset("a.png:m:tex"), mipmapped);
    EXPECT_NE(TTexture::Get("a.png", TTexture::kGetForceAlpha), plain);
    auto slashed = TTexture::Get("img\\b.png", 0);
    ASSERT_NE(slashed, nullptr);
    // The key has its backslash turned into a slash, while GetName below keeps the name as it was
    // given. The name ends in a dot because the second file name, which follows the dot in a
    // merged texture, is absent here.
    EXPECT_EQ(registry.GetAsset("img/b.png:tex"), slashed);
    EXPECT_EQ(slashed->GetName(), "img\\b.png.");
    auto simple = TTexture::GetSimple("a.png");
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->IsSimple());
    EXPECT_EQ(registry.GetAsset("a.png:s:tex"), simple);
    EXPECT_STREQ(plain->GetTypeName(), "TTexture");
    EXPECT_NE(std::shared_ptr<TAsset>(plain)->GetCast<TTexture>(), nullptr);
}

TEST_F(TextureTest, AlphaFollowsTheImageUnlessForced) {
    files.Add("opaque.png", WritePng(4, 4, [](int, int) { return Solid(1, 2, 3); }));
    // The alpha of 50 needs a PNG colour type that stores alpha, so it is asked for explicitly.
    files.Add("clear.png", WritePng(4, 4, [](int, int) { return Solid(1, 2, 3, 50); }, {PNG_COLOR_TYPE_RGB_ALPHA}));
    EXPECT_FALSE(TTexture::Get("opaque.png", 0)->HasAlpha());
    EXPECT_TRUE(TTexture::Get("clear.png", 0)->HasAlpha());
    EXPECT_TRUE(TTexture::Get("opaque.png", TTexture::kGetForceAlpha)->HasAlpha());
    // The same file had alpha under options 0, so here the option overrides the image.
    auto forcedOpaque = TTexture::Get("clear.png", TTexture::kGetForceOpaque);
    EXPECT_FALSE(forcedOpaque->HasAlpha());
}

TEST_F(TextureTest, MergedTexturesTakeAlphaFromTheSecondFile) {
    files.Add("a.jpg", WriteJpeg(8, 8, [](int, int) { return Solid(250, 250, 250); }));
    // Only red varies in the mask, and the resulting alpha is exactly 0 or 255. An average of the
    // three channels would give 85 on the right half instead.
    files.Add("a_mask.png", WritePng(8, 8, [](int x, int) { return Solid(x < 4 ? 0 : 255, 0, 0); }));
    auto merged = TTexture::GetMerged("a.jpg", "a_mask.png", 0);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(registry.GetAsset("a.jpg:a_mask.png:tex"), merged);
    EXPECT_TRUE(merged->HasAlpha());
    EXPECT_EQ(merged->GetName(), "a.jpg.a_mask.png");
    EXPECT_EQ(Texel(*merged, 1, 1).Alpha(), 0);
    EXPECT_EQ(Texel(*merged, 6, 1).Alpha(), 255);
}

TEST_F(TextureTest, FailedLoadsGiveNothingAndLeaveOnlyAnExpiredEntry) {
    // The eight bytes of a valid PNG signature followed by junk: the file looks like a PNG at its
    // start but cannot be decoded.
    files.Add("broken.png", "\x89PNG\r\n\x1a\n not really");
    EXPECT_EQ(TTexture::Get("missing.png", 0), nullptr);
    EXPECT_EQ(TTexture::Get("broken.png", 0), nullptr);
    EXPECT_EQ(TTexture::GetMerged("missing.jpg", "mask.png", 0), nullptr);
    EXPECT_EQ(TTexture::GetSimple("missing"), nullptr);
    EXPECT_EQ(registry.GetAsset("missing.png:tex"), nullptr);
    // A failure is not remembered: once the file exists, the same name and options load normally.
    files.Add("missing.png", WritePng(2, 2, [](int, int) { return Solid(1, 2, 3); }));
    EXPECT_NE(TTexture::Get("missing.png", 0), nullptr);
}

TEST_F(TextureTest, CreatedTexturesAreRegisteredUnderTheirAddressUntilTheyDie) {
    auto texture = TTexture::Create(8, 8, false);
    ASSERT_NE(texture, nullptr);
    // Built while the texture is alive, since the key is its address in lower-case hexadecimal and
    // the address is gone after the reset below.
    str handle = str::getFormatted("%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(texture.get()));
    EXPECT_EQ(registry.GetAsset(handle), texture);
    // This drops the last reference. The lookup then gives null, which shows that the registry
    // does not keep textures alive by itself.
    texture.reset();
    EXPECT_EQ(registry.GetAsset(handle), nullptr);
    str named;
    // InternalNew writes the generated key into its argument, and that key must lead back to the
    // same object through InternalGet.
    auto made = TTexture::InternalNew(named);
    EXPECT_EQ(named, str::getFormatted("%" PRIxPTR ":tex:r", reinterpret_cast<uintptr_t>(made.get())));
    EXPECT_EQ(TTexture::InternalGet(named), made);
}

TEST_F(TextureTest, LoadedImageSitsTopLeftOnItsPowerOfTwoSurface) {
    files.Add("wide.png", WritePng(300, 100, [](int x, int y) { return Solid(uint8_t(x), uint8_t(y), 5); }));
    auto texture = TTexture::Get("wide.png", 0);
    ASSERT_NE(texture, nullptr);
    TTextureData* surface = texture->GetTextureData();
    EXPECT_EQ(surface->mSurfaceWidth, 512u);
    EXPECT_EQ(surface->mSurfaceHeight, 512u);
    EXPECT_EQ(texture->GetWidth(), 300u);
    EXPECT_EQ(texture->GetHeight(), 100u);
    EXPECT_TRUE(texture->GetInternalSize() == TPoint(512, 512));
    // Red was stored in eight bits, so column 299 reads as 299 - 256 = 43. The tolerance of 0
    // demands an exact texel.
    EXPECT_TRUE(ColourNear(Texel(*texture, 299, 99), 299 & 255, 99, 5, 0));
    // Column 300 is the first one right of the image. The padding there has alpha 0 even though
    // the image itself is opaque.
    EXPECT_EQ(uint32_t(Texel(*texture, 300, 0)), 0u);
}

TEST_F(TextureTest, SurfaceSizesFollowTheSquareOption) {
    struct {
        bool squareOnly;
        unsigned w, h, sw, sh;
        int ox, oy;
    } const cases[] = {{false, 300, 100, 512, 128, 106, 14},
                       {true, 300, 100, 512, 512, 106, 206},
                       {true, 256, 256, 256, 256, 0, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " square " << c.squareOnly);
        // The option has the opposite sense of squareOnly and must be set before CreateSurface,
        // which picks the size.
        renderer->SetOption("texture_rectangle", c.squareOnly ? "0" : "1");
        auto texture = std::make_shared<TTexture>();
        TTextureData* surface = texture->GetTextureData();
        ASSERT_TRUE(surface->CreateSurface(c.w, c.h, false));
        EXPECT_EQ(surface->mSurfaceWidth, c.sw);
        EXPECT_EQ(surface->mSurfaceHeight, c.sh);
        EXPECT_EQ(surface->mOffsetX, c.ox);
        EXPECT_EQ(surface->mOffsetY, c.oy);
    }
}

TEST_F(TextureTest, WideSimpleSurfaceLivesInMainMemoryAtItsOwnSize) {
    auto texture = std::make_shared<TTexture>();
    TTextureData* surface = texture->GetTextureData();
    surface->SetFlag(TTextureData::kSimple, true);
    // One pixel wider than the display. CreateSurface sets the software flag itself, and neither
    // 641 nor 3 is rounded up to a power of two.
    ASSERT_TRUE(surface->CreateSurface(kWidth + 1, 3, true));
    EXPECT_TRUE(surface->HasFlag(TTextureData::kSoftware));
    EXPECT_EQ(surface->mSurfaceWidth, unsigned(kWidth + 1));
    EXPECT_EQ(surface->mSurfaceHeight, 3u);
}

// GLU is loaded only for the first mipmapped texture: the chain must still reach 1 x 1.
TEST_F(TextureTest, MipmappedTexturesGetTheirWholeChain) {
    files.Add("m.png", WritePng(8, 8, [](int x, int) { return Solid(x < 4 ? 255 : 0, 0, 0); }));
    auto texture = TTexture::Get("m.png", TTexture::kGetMipmap);
    ASSERT_NE(texture, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<TGLTextureData*>(texture->GetTextureData())->GetTextureName());
    GLint smallest = 0;
    // Levels halve from 8 to 4, 2 and 1, so level 3 is the last. A level that was never defined
    // would report a width of 0.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &smallest);
    EXPECT_EQ(smallest, 1);
}

TEST_F(TextureTest, OpaqueSurfacesMagnifyNearestAndAlphaSurfacesLinear) {
    auto opaque = TTexture::Create(8, 8, false);
    auto alpha = TTexture::Create(8, 8, true);
    EXPECT_EQ(MagFilter(*opaque), GL_NEAREST);
    EXPECT_EQ(MagFilter(*alpha), GL_LINEAR);
}

TEST_F(TextureTest, UnlockMakesTheImageOfAnOpaqueSurfaceOpaqueButNotItsPadding) {
    auto texture = std::make_shared<TTexture>();
    TTextureData* surface = texture->GetTextureData();
    // No alpha flag is set, so the surface is opaque. Its 5 x 3 image sits on a surface 8 texels
    // wide.
    ASSERT_TRUE(surface->CreateSurface(5, 3, true));
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(texture->Lock(&pixels, &pitch));
    EXPECT_EQ(pitch, 8u);
    // Writes four whole rows, one more than the image has, so that padding to the right and below
    // also holds alpha 40.
    for (unsigned i = 0; i < pitch * 4; ++i) pixels[i] = TColor32(10, 20, 30, 40);
    texture->Unlock();
    // Texel (4, 2) is the last of the image. Texels (5, 0) and (0, 3) are the first beyond it to
    // the right and below, and keep their 40.
    EXPECT_EQ(Texel(*texture, 4, 2).Alpha(), 255);
    EXPECT_EQ(Texel(*texture, 0, 0).Alpha(), 255);
    EXPECT_EQ(Texel(*texture, 5, 0).Alpha(), 40);
    EXPECT_EQ(Texel(*texture, 0, 3).Alpha(), 40);
    EXPECT_FALSE(texture->Lock(nullptr, &pitch));
    EXPECT_FALSE(texture->Lock(&pixels, nullptr));
}

TEST_F(TextureTest, ClearTurnsEveryTexelOfTheSurfaceTransparentBlack) {
    auto texture = Pattern(20, 12);
    auto* surface = static_cast<TGLTextureData*>(texture->GetTextureData());
    surface->Clear();
    // The image ends at (19, 11), so (31, 15) lies in the padding and shows that the whole surface
    // is cleared. Pattern texels have blue 9 and alpha 255, so none was zero before.
    for (auto [x, y] : {std::pair{0u, 0u}, {19u, 11u}, {7u, 5u}, {31u, 15u}})
        EXPECT_EQ(uint32_t(Texel(*texture, x, y)), 0u) << x << "," << y;
    EXPECT_FALSE(surface->HasFlag(TTextureData::kOpaqueTexels));
}

TEST_F(TextureTest, FillRectOnAnOpaqueSurfaceFillsOpaque) {
    auto texture = TTexture::Create(16, 16, false);
    auto* surface = static_cast<TGLTextureData*>(texture->GetTextureData());
    // The last two coordinates are the far corner, itself excluded: (6, 6) stays black. The
    // half-transparent red is stored unblended and with alpha 255; blended over black it would
    // come out near 128.
    surface->FillRect(2, 2, 6, 6, TColor(1, 0, 0, 0.5f), false);
    TColor32 c = Texel(*texture, 3, 3);
    EXPECT_TRUE(ColourNear(c, 255, 0, 0));
    EXPECT_EQ(c.Alpha(), 255);
    EXPECT_TRUE(ColourNear(Texel(*texture, 6, 6), 0, 0, 0));
}

TEST_F(TextureTest, ProcessColorTurnsMagentaTransparentOnce) {
    auto texture = TTexture::Create(4, 1, false);
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(texture->Lock(&pixels, &pitch));
    // Four cases: the key colour, the key with another alpha, an ordinary colour, and one that
    // misses the key by a single step of green.
    pixels[0] = TColor32(255, 0, 255, 255);
    pixels[1] = TColor32(255, 0, 255, 3);
    pixels[2] = TColor32(10, 20, 30, 128);
    pixels[3] = TColor32(255, 1, 255, 0);
    auto* surface = static_cast<TGLTextureData*>(texture->GetTextureData());
    // Written straight to the texture so that the alpha of 128 survives.
    glBindTexture(GL_TEXTURE_2D, surface->GetTextureName());
    // This format and type read each texel as a 32-bit word with alpha in the top byte and blue in
    // the lowest.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    surface->ProcessColor();
    EXPECT_TRUE(texture->HasAlpha());
    // Both magenta texels become zero whatever their alpha was, while the other two get alpha 255,
    // even the one that had 0.
    EXPECT_EQ(uint32_t(Texel(*texture, 0, 0)), 0u);
    EXPECT_EQ(uint32_t(Texel(*texture, 1, 0)), 0u);
    EXPECT_EQ(uint32_t(Texel(*texture, 2, 0)), uint32_t(TColor32(10, 20, 30, 255)));
    EXPECT_EQ(uint32_t(Texel(*texture, 3, 0)), uint32_t(TColor32(255, 1, 255, 255)));
    ASSERT_TRUE(texture->Lock(&pixels, &pitch));
    // Magenta written after the first ProcessColor must survive the second call, which changes
    // nothing.
    pixels[2] = TColor32(255, 0, 255, 255);
    texture->Unlock();
    surface->ProcessColor();
    EXPECT_EQ(uint32_t(Texel(*texture, 2, 0)), uint32_t(TColor32(255, 0, 255, 255)));
}

TEST_F(TextureTest, DrawSpriteDrawsCentredOrFromThePivotAndNeverForSimpleTextures) {
    files.Add("s.png", WritePng(64, 32, [](int, int) { return Solid(0, 255, 0); }));
    auto green = TTexture::Get("s.png", 0);
    auto simple = TTexture::GetSimple("s.png");
    ASSERT_TRUE(green && simple);
    green->DrawSprite(100, 100, 1, 1, 0, 0);  // outside 2-D drawing: nothing
    BeginFrame(kGrey);
    EndFrame();
    BeginFrame(kGrey);
    // Centred, the 64 x 32 image covers x from 100 - 32 = 68 to 131 and y from 100 - 16 = 84 to
    // 115. With the pivot flag, the next sprite has its top left corner at (300, 300) and ends at
    // (363, 331).
    green->DrawSprite(TDrawSpec(TVec2(100, 100), 1, 1, 0));
    green->DrawSprite(TDrawSpec(TVec2(300, 300), 1, 1, TDrawSpec::kCentreIsPivot));
    simple->DrawSprite(TDrawSpec(TVec2(500, 100), 1, 1, 0));
    EXPECT_TRUE(ColourNear(Pixel(68, 84), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(131, 115), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(67, 84), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(132, 116), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(300, 300), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(363, 331), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(299, 299), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(500, 100), 100, 150, 200));
    EndFrame();
}

TEST_F(TextureTest, CopyBetweenOpenGlSurfacesReplacesTexelsWithoutBlending) {
    auto source = Pattern(64, 64, 100);
    auto destination = TTexture::Create(256, 128, true);
    // A blending mode is set on purpose: weighting by the source alpha of 100 would turn blue 9
    // into about 4. The copy must give exact texels and leave the mode as it found it.
    renderer->SetBlendMode(TRenderer::kBlendAdditiveAlpha);
    TRect rect(0, 0, 40, 30);
    source->CopyPixels(100, 50, &rect, destination);
    EXPECT_EQ(handler->GetBlendMode(), TRenderer::kBlendAdditiveAlpha);
    EXPECT_EQ(uint32_t(Texel(*destination, 100, 50)), uint32_t(TColor32(0, 0, 9, 100)));
    // The rectangle excludes its right and bottom edges, so the last texel copied is (39, 29),
    // landing at (100 + 39, 50 + 29).
    EXPECT_EQ(uint32_t(Texel(*destination, 139, 79)), uint32_t(TColor32(39, 29, 9, 100)));
    EXPECT_EQ(uint32_t(Texel(*destination, 140, 79)), 0u);
    EXPECT_EQ(uint32_t(Texel(*destination, 139, 80)), 0u);
    EXPECT_EQ(uint32_t(Texel(*destination, 99, 50)), 0u);
}

TEST_F(TextureTest, CopyLimitsTheSourceToTheImageAndDoesNothingInsideAFrame) {
    auto source = Pattern(100, 50);
    auto destination = TTexture::Create(128, 64, true);
    // Limited to the image, this becomes (0, 0, 100, 50). The negative corner must not shift the
    // result: texel (99, 49) arrives at (99, 49), where a shift by 5 would bring (94, 44).
    TRect huge(-5, -5, 1000, 1000);
    BeginFrame(kGrey);
    source->CopyPixels(0, 0, &huge, destination);
    EndFrame();
    EXPECT_EQ(uint32_t(Texel(*destination, 10, 10)), 0u);
    source->CopyPixels(0, 0, &huge, destination);
    EXPECT_EQ(uint32_t(Texel(*destination, 99, 49)), uint32_t(TColor32(99, 49, 9, 255)));
    EXPECT_EQ(uint32_t(Texel(*destination, 100, 49)), 0u);
    EXPECT_EQ(uint32_t(Texel(*destination, 99, 50)), 0u);
}

TEST_F(TextureTest, SoftwareSurfaceCopiesIntoATextureOnlyWhereTheyOverlap) {
    auto source = SoftwarePattern(40, 20);
    auto destination = TTexture::Create(32, 32, true);
    TRect rect(5, 2, 25, 12);
    // Of the 20 x 10 rectangle only 12 x 6 texels fit between (20, 26) and the edge at 32. The
    // corner (31, 31) takes source texel (5 + 11, 2 + 5) = (16, 7).
    source->CopyPixels(20, 26, &rect, destination);
    EXPECT_EQ(uint32_t(Texel(*destination, 20, 26)), uint32_t(TColor32(5, 2, 7, 255)));
    EXPECT_EQ(uint32_t(Texel(*destination, 31, 31)), uint32_t(TColor32(16, 7, 7, 255)));
    EXPECT_EQ(uint32_t(Texel(*destination, 19, 26)), 0u);
    TRect all(0, 0, 40, 20);
    auto left = TTexture::Create(32, 32, true);
    // A negative position cuts off the first 10 columns and 5 rows, so (0, 0) receives source
    // texel (10, 5) and the source's last texel (39, 19) lands at (29, 14).
    source->CopyPixels(-10, -5, &all, left);
    EXPECT_EQ(uint32_t(Texel(*left, 0, 0)), uint32_t(TColor32(10, 5, 7, 255)));
    EXPECT_EQ(uint32_t(Texel(*left, 29, 14)), uint32_t(TColor32(39, 19, 7, 255)));
    EXPECT_EQ(uint32_t(Texel(*left, 30, 14)), 0u);
}

TEST_F(TextureTest, NothingIsCopiedIntoASoftwareSurface) {
    auto target = SoftwarePattern(8, 8);
    auto before = Texel(*target, 3, 3);
    // A copy from this source would show as blue 9 in place of the target's 7.
    Pattern(8, 8)->CopyPixels(0, 0, nullptr, target);
    SoftwarePattern(8, 8)->CopyPixels(0, 0, nullptr, target);
    EXPECT_EQ(uint32_t(Texel(*target, 3, 3)), uint32_t(before));
}

TEST_F(TextureTest, SurfacesCopyToTheScreenTheRightWayUp) {
    auto soft = SoftwarePattern(40, 20);
    auto hard = Pattern(40, 20);
    BeginFrame(kGrey);
    EndFrame();
    ASSERT_TRUE(renderer->BeginDraw(true));
    renderer->EndDraw(false);
    TRect rect(5, 2, 25, 12);
    renderer->PushClippingRectangle(TURect(0, 0, kWidth, kHeight));
    // A null destination means the screen. OpenGL counts rows from the bottom, so an upside-down
    // copy would put source row 11, not row 2, at the top left pixel.
    soft->CopyPixels(100, 200, &rect, nullptr);
    hard->CopyPixels(300, 200, &rect, nullptr);
    renderer->PopClippingRectangle();
    EXPECT_TRUE(ColourNear(Pixel(100, 200), 5, 2, 7, 0));
    EXPECT_TRUE(ColourNear(Pixel(119, 209), 24, 11, 7, 0));
    EXPECT_TRUE(ColourNear(Pixel(120, 209), 100, 150, 200, 0));
    EXPECT_TRUE(ColourNear(Pixel(100, 210), 100, 150, 200, 0));
    EXPECT_TRUE(ColourNear(Pixel(300, 200), 5, 2, 9, 0));
    EXPECT_TRUE(ColourNear(Pixel(319, 209), 24, 11, 9, 0));
    EXPECT_TRUE(ColourNear(Pixel(320, 209), 100, 150, 200, 0));
}

TEST_F(TextureTest, SourceRectangleSelectsTheTexelsDrawn) {
    auto texture = Pattern(64, 64);
    // The source rectangle counts only with kUseSource. It also sets the size drawn: 10 x 10
    // pixels from (200, 200), so (209, 209) shows texel (19, 19) and column 210 is background.
    TDrawSpec spec(TVec2(200, 200), 1, 1, TDrawSpec::kCentreIsPivot | TDrawSpec::kUseSource);
    spec.mSource = TRect(10, 10, 20, 20);
    BeginFrame(kGrey);
    texture->DrawSprite(spec);
    EXPECT_TRUE(ColourNear(Pixel(200, 200), 10, 10, 9, 1));
    EXPECT_TRUE(ColourNear(Pixel(209, 209), 19, 19, 9, 1));
    EXPECT_TRUE(ColourNear(Pixel(210, 205), 100, 150, 200));
    EndFrame();
}

// Inside a render target only the back end copies (TTexture::CopyPixels refuses while drawing).
TEST_F(TextureTest, SurfacesCopyIntoARenderTargetTheRightWayUp) {
    auto soft = SoftwarePattern(40, 20);
    auto hard = Pattern(40, 20);
    auto target = TTexture::Create(64, 64, true);
    TRect rect(5, 2, 25, 12);
    ASSERT_TRUE(renderer->BeginRenderTarget(target, TRenderer::kTargetKeepAlpha));
    // With a render target open, a null destination means that target. The 20 x 10 rectangle ends
    // at (3 + 19, 4 + 9) = (22, 13), and the second copy at (49, 49).
    soft->GetTextureData()->CopyPixels(3, 4, &rect, nullptr);
    hard->GetTextureData()->CopyPixels(30, 40, &rect, nullptr);
    renderer->EndRenderTarget();
    EXPECT_TRUE(ColourNear(Texel(*target, 3, 4), 5, 2, 7, 0));
    EXPECT_TRUE(ColourNear(Texel(*target, 22, 13), 24, 11, 7, 0));
    // Zero includes alpha: the target starts from the drawing area, which the fixture cleared to
    // transparent black, and kTargetKeepAlpha is set.
    EXPECT_EQ(uint32_t(Texel(*target, 23, 13)), 0u);
    EXPECT_TRUE(ColourNear(Texel(*target, 30, 40), 5, 2, 9, 0));
    EXPECT_TRUE(ColourNear(Texel(*target, 49, 49), 24, 11, 9, 0));
    EXPECT_EQ(uint32_t(Texel(*target, 50, 49)), 0u);
}
