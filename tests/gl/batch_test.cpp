// Batched drawing: a frame whose quads join runs of shared texture and state must come out pixel
// for pixel as the same frame drawn one quad per call, whatever breaks the runs in between.
#include <cmath>

#include "glfixture.h"
#include "graphics/assetmanager.h"
#include "../graphics/imagefiles.h"

namespace {

struct QuadCase {
    int texture;  // -1 untextured, else which of the test's textures
    TRenderer::EBlendMode blend;
    float x, y, size, angle;
    TColor32 colour;
    bool mirroredX = false, mirroredY = false;  // the texels run right to left, bottom to top
};

// Runs of the same texture and state, broken by texture, blend and colour-only quads; the
// unrotated quads of texture size on whole pixels map one texel onto each pixel.
QuadCase const kQuads[] = {
    {0, TRenderer::kBlendNormal, 40, 40, 64, 0.0f, TColor32(255, 255, 255, 255)},
    {0, TRenderer::kBlendNormal, 70, 50, 64, 0.3f, TColor32(255, 128, 64, 200)},
    {0, TRenderer::kBlendNormal, 90, 80, 48, 0.0f, TColor32(255, 255, 255, 128)},
    {1, TRenderer::kBlendNormal, 100, 60, 64, 0.0f, TColor32(255, 255, 255, 255)},
    {1, TRenderer::kBlendAdditiveAlpha, 120, 90, 64, 1.1f, TColor32(200, 200, 255, 160)},
    {1, TRenderer::kBlendAdditiveAlpha, 150, 70, 32, 0.0f, TColor32(255, 255, 255, 255)},
    {-1, TRenderer::kBlendNormal, 60, 120, 80, 0.0f, TColor32(20, 200, 40, 100)},
    {-1, TRenderer::kBlendOpaque, 180, 40, 40, 0.7f, TColor32(250, 10, 10, 30)},
    {0, TRenderer::kBlendMultiplicative, 170, 110, 64, 0.0f, TColor32(255, 255, 255, 255)},
    {0, TRenderer::kBlendNormal, 200, 130, 64, 2.0f, TColor32(255, 255, 255, 255)},
    // One texel a pixel off the pixel grid by half a pixel: filtered, never sampled nearest.
    {1, TRenderer::kBlendNormal, 130.5f, 140, 32, 0.0f, TColor32(255, 255, 255, 255)},
    // Mirrored, as a sprite facing the other way is drawn: on the pixel grid one texel a pixel
    // still, and off it by half a pixel.
    {0, TRenderer::kBlendNormal, 230, 60, 64, 0.0f, TColor32(255, 255, 255, 255), true},
    {1, TRenderer::kBlendNormal, 250, 120, 32, 0.0f, TColor32(255, 255, 255, 255), false, true},
    {0, TRenderer::kBlendNormal, 280, 100, 64, 0.0f, TColor32(255, 200, 120, 255), true, true},
    {1, TRenderer::kBlendNormal, 300.5f, 40, 32, 0.0f, TColor32(255, 255, 255, 255), true},
};

class BatchTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        mTextures[0] = Gradient(64, 64, false);
        mTextures[1] = Gradient(32, 32, true);
        ASSERT_TRUE(mTextures[0] && mTextures[1]);
    }

    // Red and green ramps with a checkerboard of alpha 255 and 96.
    static std::shared_ptr<TTexture> Gradient(unsigned w, unsigned h, bool blueish) {
        auto texture = TTexture::Create(w, h, true);
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (!texture || !texture->Lock(&pixels, &pitch)) return nullptr;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                pixels[y * pitch + x] = TColor32(uint8_t(x * 255 / w), uint8_t(y * 255 / h),
                                                 blueish ? 200 : 60, (x + y) % 2 ? 96 : 255);
        texture->Unlock();
        return texture;
    }

    void Draw(QuadCase const& q, bool batched) {
        TTransformedLitVert verts[4];
        float const cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
        float const u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        float c = std::cos(q.angle), s = std::sin(q.angle), half = q.size / 2;
        for (int i = 0; i < 4; ++i) {
            verts[i].pos = TVec3(q.x + half * (c * cx[i] - s * cy[i]), q.y + half * (s * cx[i] + c * cy[i]), 0);
            verts[i].uv = TVec2(q.mirroredX ? 1 - u[i] : u[i], q.mirroredY ? 1 - v[i] : v[i]);
            verts[i].diffuse = q.colour;
        }
        renderer->SetTexture(q.texture < 0 ? nullptr : mTextures[q.texture]);
        renderer->SetBlendMode(q.blend);
        TVertexSet set(verts, 4);
        if (batched)
            renderer->DrawVertices(TRenderer::kDrawTriangleFan, set);
        else
            handler->DrawVertices(TRenderer::kDrawTriangleFan, set);
    }

    // The quads twice over, with a fill, a narrower clip and a moved viewport between the passes.
    std::vector<TColor32> Frame(bool batched) {
        BeginFrame(TColor(0.2f, 0.3f, 0.4f, 1));
        for (QuadCase const& q : kQuads) Draw(q, batched);
        renderer->FillRect(TURect(10, 150, 60, 170), TColor(1, 1, 0, 1));
        renderer->PushClippingRectangle(TURect(50, 50, 200, 160));
        for (QuadCase const& q : kQuads) Draw(q, batched);
        renderer->PopClippingRectangle();
        renderer->PushViewport(TRect(100, 100, 400, 300));
        for (QuadCase const& q : kQuads) Draw(q, batched);
        renderer->PopViewport();
        EndFrame();
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(0, 0, 400, 320), &pixels);
        return pixels;
    }

    // A fan of four corners with their texture coordinates, through the batching or on its own.
    void DrawCorners(float const* xs, float const* ys, float const* us, float const* vs, TColor32 colour,
                     bool batched) {
        TTransformedLitVert verts[4];
        for (int i = 0; i < 4; ++i) {
            verts[i].pos = TVec3(xs[i], ys[i], 0);
            verts[i].uv = TVec2(us[i], vs[i]);
            verts[i].diffuse = colour;
        }
        TVertexSet set(verts, 4);
        if (batched)
            renderer->DrawVertices(TRenderer::kDrawTriangleFan, set);
        else
            handler->DrawVertices(TRenderer::kDrawTriangleFan, set);
    }

    // The pixels that differ between two read-backs; all of them when their sizes differ.
    static size_t Differing(std::vector<TColor32> const& a, std::vector<TColor32> const& b) {
        size_t count = a.size() == b.size() ? 0 : a.size() + b.size();
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += !(a[i] == b[i]);
        return count;
    }

    std::shared_ptr<TTexture> mTextures[2];
};

TEST_F(BatchTest, BatchedFrameMatchesOneCallPerQuad) {
    std::vector<TColor32> single = Frame(false);
    std::vector<TColor32> batched = Frame(true);
    EXPECT_EQ(Differing(single, batched), 0u);
}

// One run of far more quads than the rasteriser takes in one piece (a frame of many sprites):
// unrotated quads on and off the pixel grid, some turned, some tinted, all sharing a texture.
TEST_F(BatchTest, LongRunMatchesOneCallPerQuad) {
    auto frame = [&](bool batched) {
        BeginFrame(TColor(0.1f, 0.1f, 0.1f, 1));
        for (int i = 0; i < 1500; ++i) {
            QuadCase q{0, TRenderer::kBlendNormal, float(40 + (i * 37) % 560) + float(i % 4) * 0.25f,
                       float(40 + (i * 53) % 400), i % 7 ? 64.0f : 40.0f, i % 11 ? 0.0f : 0.05f * float(i % 13),
                       i % 5 ? TColor32(255, 255, 255, 255) : TColor32(255, 200, 150, 180)};
            Draw(q, batched);
        }
        EndFrame();
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(0, 0, kWidth, kHeight), &pixels);
        return pixels;
    };
    std::vector<TColor32> single = frame(false);
    std::vector<TColor32> batched = frame(true);
    ASSERT_EQ(single.size(), batched.size());
    EXPECT_TRUE(single == batched) << "the long run differs from the quads drawn one by one";
}

// An image known to be opaque is drawn without blending where that gives the blended pixels: at
// one texel a pixel, inside the image, in colours of alpha 255. Elsewhere it must still blend,
// over the padding beyond the image too, which is transparent.
TEST_F(BatchTest, OpaqueImagesMatchTheBlendedPixels) {
    auto image = TTexture::Create(48, 48, true);
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(image && image->Lock(&pixels, &pitch));
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 48; ++x) pixels[y * pitch + x] = TColor32(uint8_t(x * 5), uint8_t(y * 5), 90, 255);
    image->Unlock();
    image->GetTextureData()->SetFlag(TTextureData::kOpaqueTexels, true);  // as a load finds it
    TPoint const surface(int32_t(image->GetTextureData()->mSurfaceWidth), int32_t(image->GetTextureData()->mSurfaceHeight));
    struct Case {
        float x, y, w, h;  // place and size; the texels from the image's top-left, w x h of them
        TColor32 colour;
    } const cases[] = {
        {20, 20, 48, 48, TColor32(255, 255, 255, 255)},  {80, 20, 48, 48, TColor32(200, 255, 120, 255)},
        {140, 20, 48, 48, TColor32(255, 255, 255, 128)}, {20, 90, float(surface.x), float(surface.y), TColor32(255, 255, 255, 255)},
        {100.5f, 90, 48, 48, TColor32(255, 255, 255, 255)}, {160, 90, 32, 16, TColor32(255, 255, 255, 255)},
    };
    auto frame = [&](bool batched) {
        BeginFrame(TColor(0.2f, 0.3f, 0.4f, 1));
        DrawQuad(TRect(0, 0, 240, 180), TColor32(250, 40, 40, 120));
        renderer->SetTexture(image);
        renderer->SetBlendMode(TRenderer::kBlendNormal);
        for (Case const& c : cases) {
            float const u = c.w / float(surface.x), v = c.h / float(surface.y);
            float const xs[4] = {c.x, c.x + c.w, c.x + c.w, c.x}, ys[4] = {c.y, c.y, c.y + c.h, c.y + c.h};
            float const us[4] = {0, u, u, 0}, vs[4] = {0, 0, v, v};
            DrawCorners(xs, ys, us, vs, c.colour, batched);
        }
        EndFrame();
        std::vector<TColor32> read;
        handler->ReadPixels(TRect(0, 0, 240, 180), &read);
        return read;
    };
    EXPECT_EQ(Differing(frame(false), frame(true)), 0u);
}

// A loaded image with transparent margins and a transparent hole, drawn one texel a pixel, is
// drawn without the cells no pixel of it shows: the pixels must be those of the whole quads, in
// every blending that can leave them out and in those that cannot, mirrored or not, and again
// after the texels changed (the margins filled in) since the load.
TEST_F(BatchTest, TransparentPartsLeftOutGiveTheSamePixels) {
    TAssetManager registry;
    TMemoryImages files;
    files.Add("figure.png", WritePng(60, 50, [](int x, int y) {
        bool const inFigure = x >= 13 && x < 47 && y >= 9 && y < 44 && !(x >= 24 && x < 40 && y >= 18 && y < 34);
        return inFigure ? TRgba{uint8_t(x * 4), uint8_t(y * 5), 90, uint8_t(x % 3 ? 255 : 120)} : TRgba{200, 10, 10, 0};
    }, {PNG_COLOR_TYPE_RGB_ALPHA}));
    std::shared_ptr<TTexture> image = TTexture::Get("figure.png", 0);
    ASSERT_TRUE(image && image->HasAlpha());
    TPoint const surface(int32_t(image->GetTextureData()->mSurfaceWidth), int32_t(image->GetTextureData()->mSurfaceHeight));
    struct Case {
        float x, y;       // top-left on the screen
        TRect texels;     // what of the image it shows
        bool mirroredX, mirroredY;
        TRenderer::EBlendMode blend;
        TColor32 colour;
    } const cases[] = {
        {10, 10, TRect(0, 0, 60, 50), false, false, TRenderer::kBlendNormal, TColor32(255, 255, 255, 255)},
        {80, 10, TRect(0, 0, 60, 50), true, false, TRenderer::kBlendNormal, TColor32(255, 255, 255, 255)},
        {150, 10, TRect(0, 0, 60, 50), false, true, TRenderer::kBlendAdditiveAlpha, TColor32(255, 200, 150, 180)},
        {220, 10, TRect(5, 3, 37, 40), true, true, TRenderer::kBlendNormal, TColor32(120, 255, 255, 128)},
        {10, 80, TRect(26, 20, 38, 32), false, false, TRenderer::kBlendNormal, TColor32(255, 255, 255, 255)},  // the hole
        {80, 80, TRect(0, 0, 60, 50), false, false, TRenderer::kBlendMultiplicative, TColor32(255, 255, 255, 255)},
        {150.5f, 80, TRect(0, 0, 60, 50), false, false, TRenderer::kBlendNormal, TColor32(255, 255, 255, 255)},
        {220, 80, TRect(0, 0, surface.x, surface.y), false, false, TRenderer::kBlendNormal, TColor32(255, 255, 255, 255)},
    };
    auto frame = [&](bool batched) {
        BeginFrame(TColor(0.2f, 0.3f, 0.4f, 1));
        DrawQuad(TRect(0, 0, 400, 200), TColor32(40, 250, 40, 120));
        renderer->SetTexture(image);
        for (Case const& c : cases) {
            float const w = float(c.texels.Width()), h = float(c.texels.Height());
            float const l = float(c.texels.left) / float(surface.x), r = float(c.texels.right) / float(surface.x);
            float const t = float(c.texels.top) / float(surface.y), b = float(c.texels.bottom) / float(surface.y);
            float const xs[4] = {c.x, c.x + w, c.x + w, c.x}, ys[4] = {c.y, c.y, c.y + h, c.y + h};
            float const us[4] = {c.mirroredX ? r : l, c.mirroredX ? l : r, c.mirroredX ? l : r, c.mirroredX ? r : l};
            float const vs[4] = {c.mirroredY ? b : t, c.mirroredY ? b : t, c.mirroredY ? t : b, c.mirroredY ? t : b};
            renderer->SetBlendMode(c.blend);
            DrawCorners(xs, ys, us, vs, c.colour, batched);
        }
        EndFrame();
        std::vector<TColor32> read;
        handler->ReadPixels(TRect(0, 0, 400, 200), &read);
        return read;
    };
    EXPECT_EQ(Differing(frame(false), frame(true)), 0u) << "as loaded";
    TColor32* texels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(image->Lock(&texels, &pitch));
    for (unsigned y = 0; y < 50; ++y)
        for (unsigned x = 0; x < 60; ++x)
            if (texels[y * pitch + x].Alpha() == 0) texels[y * pitch + x] = TColor32(250, 250, 0, 200);
    image->Unlock();
    EXPECT_EQ(Differing(frame(false), frame(true)), 0u) << "after the texels changed";
}

TEST_F(BatchTest, PendingRunIsDrawnBeforeItsTextureChangesOrGoes) {
    // Drawn, then the texture's pixels replaced, all before the frame ends: the quad must show
    // the pixels it had when it was drawn.
    BeginFrame(TColor(0, 0, 0, 1));
    QuadCase q{0, TRenderer::kBlendOpaque, 32, 32, 64, 0.0f, TColor32(255, 255, 255, 255)};
    Draw(q, true);
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(mTextures[0]->Lock(&pixels, &pitch));
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) pixels[y * pitch + x] = TColor32(0, 0, 255, 255);
    mTextures[0]->Unlock();
    renderer->SetTexture(nullptr);
    mTextures[0].reset();
    EndFrame();
    TColor32 drawn = Pixel(40, 40);
    EXPECT_GT(drawn.Red() + drawn.Green(), 0) << "drawn with the replaced or deleted texture";
    EXPECT_LT(drawn.Blue(), 200);
}

}  // namespace
