// Sets of rectangles (TRenderer::kDrawRects): drawn many to a set and batched, they must come
// out pixel for pixel as the same rectangles drawn one triangle fan per call, also when fans of
// the same texture and state come in between; a draw observer sees each as four corners.
#include <iterator>
#include <vector>

#include "glfixture.h"

namespace {

struct RectCase {
    float left, top, width, height;
    TColor32 colour;
};

// Overlapping, translucent, opaque white and on fractional places, on a 64 x 64 texture.
RectCase const kRects[] = {
    {10, 10, 64, 64, TColor32(255, 255, 255, 255)}, {40, 30, 20, 12, TColor32(255, 255, 255, 255)},
    {50, 20, 33, 17, TColor32(200, 40, 90, 160)},   {12.5f, 60.25f, 9, 14, TColor32(10, 250, 60, 255)},
    {90, 90, 7, 11, TColor32(255, 255, 255, 90)},   {95, 92, 30, 5, TColor32(30, 30, 255, 255)},
};

class RectsTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        mTexture = TTexture::Create(64, 64, true);
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        ASSERT_TRUE(mTexture && mTexture->Lock(&pixels, &pitch));
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 64; ++x)
                pixels[y * pitch + x] = TColor32(uint8_t(x * 4), uint8_t(y * 4), 120, uint8_t((x * 7 + y * 3) % 256));
        mTexture->Unlock();
    }

    // The corners of a rectangle showing the texture's texels one for one from its top-left.
    static void Corners(RectCase const& r, TTransformedLitVert* v) {
        float const xs[4] = {r.left, r.left + r.width, r.left + r.width, r.left};
        float const ys[4] = {r.top, r.top, r.top + r.height, r.top + r.height};
        for (int i = 0; i < 4; ++i) {
            v[i].pos = TVec3(xs[i], ys[i], 0.1f);
            v[i].uv = TVec2((xs[i] - r.left) / 64.0f, (ys[i] - r.top) / 64.0f);
            v[i].diffuse = r.colour;
        }
    }

    // The rectangles, then a fan over them, then the rectangles again further right; as sets
    // of rectangles through the renderer, or one fan per call straight to the back end.
    std::vector<TColor32> Frame(bool asRects, int32_t filter) {
        BeginFrame(TColor(0.2f, 0.3f, 0.4f, 1));
        renderer->SetTexture(mTexture);
        handler->SetFilter(filter);
        std::vector<TTransformedLitVert> corners(std::size(kRects) * 4);
        for (size_t i = 0; i < std::size(kRects); ++i) Corners(kRects[i], &corners[i * 4]);
        for (float shift : {0.0f, 120.0f}) {
            for (TTransformedLitVert& v : corners) v.pos.x += shift;
            if (asRects) {
                renderer->DrawVertices(TRenderer::kDrawRects, TVertexSet(corners.data(), unsigned(corners.size())));
            } else {
                for (size_t i = 0; i < corners.size(); i += 4)
                    handler->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(&corners[i], 4));
            }
            TTransformedLitVert fan[4];
            Corners(RectCase{30 + shift, 35, 40, 40, TColor32(255, 255, 255, 200)}, fan);
            renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(fan, 4));
        }
        EndFrame();
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(0, 0, 320, 160), &pixels);
        return pixels;
    }

    std::shared_ptr<TTexture> mTexture;
};

TEST_F(RectsTest, SetsOfRectanglesMatchOneFanPerCall) {
    for (int32_t filter : {0, 1}) {
        std::vector<TColor32> fans = Frame(false, filter);
        std::vector<TColor32> rects = Frame(true, filter);
        ASSERT_EQ(fans.size(), rects.size());
        size_t differing = 0;
        for (size_t i = 0; i < fans.size(); ++i) differing += !(fans[i] == rects[i]);
        EXPECT_EQ(differing, 0u) << "filter " << filter;
    }
}

// Runs of a screen of text's length, as one set of rectangles and as fans joined into one run of
// triangles, which goes to the GL in several pieces: overlapping and translucent, so that a
// rectangle lost, doubled or drawn out of order at a seam between pieces shows.
TEST_F(RectsTest, LongRunsMatchOneFanPerCall) {
    std::vector<TTransformedLitVert> corners(2501 * 4);
    for (unsigned i = 0; i < 2501; ++i) {
        RectCase const r{float(i * 7 % 300), float(i * 13 % 140), float(6 + i % 9), float(8 + i % 5),
                         TColor32(uint8_t(i * 31), uint8_t(i * 17), uint8_t(i * 5), uint8_t(60 + i % 150))};
        Corners(r, &corners[i * 4]);
    }
    enum EWay { kOneFanPerCall, kOneSet, kJoinedFans };
    auto frame = [&](EWay way) {
        BeginFrame(TColor(0.2f, 0.3f, 0.4f, 1));
        renderer->SetTexture(mTexture);
        handler->SetFilter(0);
        if (way == kOneSet)
            renderer->DrawVertices(TRenderer::kDrawRects, TVertexSet(corners.data(), unsigned(corners.size())));
        for (size_t i = 0; way != kOneSet && i < corners.size(); i += 4) {
            if (way == kJoinedFans)
                renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(&corners[i], 4));
            else
                handler->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(&corners[i], 4));
        }
        EndFrame();
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(0, 0, 320, 160), &pixels);
        return pixels;
    };
    std::vector<TColor32> const fans = frame(kOneFanPerCall);
    for (EWay way : {kOneSet, kJoinedFans}) {
        std::vector<TColor32> const run = frame(way);
        ASSERT_EQ(fans.size(), run.size());
        size_t differing = 0;
        for (size_t i = 0; i < fans.size(); ++i) differing += !(fans[i] == run[i]);
        EXPECT_EQ(differing, 0u) << (way == kOneSet ? "one set of rectangles" : "fans joined into one run");
    }
}

std::vector<unsigned> gObserved;

TEST_F(RectsTest, ObserverSeesEachRectangleAsFourCorners) {
    std::vector<TTransformedLitVert> corners(std::size(kRects) * 4);
    for (size_t i = 0; i < std::size(kRects); ++i) Corners(kRects[i], &corners[i * 4]);
    gObserved.clear();
    renderer->SetDrawObserver([](TTexture const*, TVertexSet const& set, uint16_t const*, unsigned) {
        gObserved.push_back(set.GetCount());
    });
    BeginFrame(TColor(0, 0, 0, 1));
    renderer->DrawVertices(TRenderer::kDrawRects, TVertexSet(corners.data(), unsigned(corners.size())));
    EndFrame();
    renderer->SetDrawObserver(nullptr);
    EXPECT_EQ(gObserved, std::vector<unsigned>(std::size(kRects), 4u));
}

}  // namespace
