// The rasteriser: coverage of a filled square, outlines, the span cache, the pixel writer's
// three modes and the texture's edges, and drawing to the screen.
#include <gtest/gtest.h>

#include "fontbuilder.h"
#include "text/minivecdraw.h"
#include "textglfixture.h"

namespace {

// A 4 x 4 font-unit square; at scale 4 it is 16 quarter pixels (4 pixels) on each side.
std::vector<unsigned char> const kSquare = BoxProgram(0, 0, 4, 4);

class Rasteriser : public TextGLTest {
protected:
    void DrawSquare(std::shared_ptr<TTexture> target, float x, float y, TColor const& colour,
                    float alpha = 1.0f, int qx = 0, int qy = 0) {
        raster->mScaleX = raster->mScaleY = 4.0f;
        raster->Start(x, y, target);
        raster->SetColor(1, colour, alpha);
        raster->Draw(kSquare.data(), qx, qy);
    }
};

TColor const kRed(1, 0, 0, 1);

}  // namespace

TEST_F(Rasteriser, SquareCoverageInsideAndOnItsEdges) {
    raster->mReplace = true;
    auto texture = Solid(16, 16, 0);
    ASSERT_TRUE(texture);
    DrawSquare(texture, 4, 4, kRed);
    raster->Stop();
    EXPECT_TRUE(raster->CoverageIsClear());

    // Edges count for the sub-scan-lines below their upper end and down to their lower end,
    // and a run covers both its crossings: the top row is three quarters covered, the bottom
    // row and the right column one quarter.
    struct {
        int x, y, alpha;
    } const cases[] = {
        {5, 6, 255}, {7, 5, 255}, {4, 7, 255},  // inside
        {5, 4, 191},                            // top row
        {5, 8, 63},  {8, 6, 63},                // bottom row, right column
        {3, 6, 0},   {9, 6, 0},  {5, 3, 0}, {5, 9, 0},
    };
    for (auto const& c : cases) {
        TColor32 t = Texel(*texture, c.x, c.y);
        EXPECT_NEAR(t.Alpha(), c.alpha, 1) << c.x << "," << c.y;
        if (c.alpha) {
            EXPECT_EQ(t.Red(), 255) << c.x << "," << c.y;
        }
    }
}

TEST_F(Rasteriser, GlyphsAreCachedPerPhaseAndStyle) {
    raster->mReplace = true;
    auto first = Solid(16, 16, 0), second = Solid(16, 16, 0), shifted = Solid(16, 16, 0);
    DrawSquare(first, 4, 4, kRed);
    DrawSquare(second, 4, 4, TColor(0, 1, 0, 1));
    raster->Stop();
    EXPECT_EQ(raster->GetRasterisedCount(), 1u);
    EXPECT_EQ(raster->GetReplayedCount(), 1u);
    // Same coverage, in the colour of the second call: colour is not part of the cache.
    auto a = Texels(*first), b = Texels(*second);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Alpha(), b[i].Alpha());
        EXPECT_EQ(a[i].Red(), b[i].Green());
    }

    DrawSquare(shifted, 4, 4, kRed, 1.0f, 1, 0);  // a quarter pixel to the right
    raster->mOutlineWidth[0] = 1.0f;
    DrawSquare(shifted, 4, 4, kRed);
    raster->Stop();
    EXPECT_EQ(raster->GetRasterisedCount(), 3u);
    EXPECT_TRUE(raster->CoverageIsClear());
}

TEST_F(Rasteriser, OutlinesSurroundTheFill) {
    raster->mReplace = true;
    auto texture = Solid(16, 16, 0);
    raster->mOutlineWidth[0] = 1.0f;
    raster->mScaleX = raster->mScaleY = 4.0f;
    raster->Start(6, 6, texture);
    raster->SetColor(255, TColor(0, 0, 1, 1), 1.0f);
    raster->SetColor(1, kRed, 1.0f);
    raster->Draw(kSquare.data(), 0, 0);
    raster->Stop();
    TColor32 inside = Texel(*texture, 7, 8), left = Texel(*texture, 5, 8), far = Texel(*texture, 3, 8);
    EXPECT_EQ(inside.Red(), 255);
    EXPECT_EQ(inside.Blue(), 0);
    EXPECT_EQ(left.Blue(), 255);
    EXPECT_GT(left.Alpha(), 200);
    EXPECT_EQ(far.Alpha(), 0);
    EXPECT_EQ(Texel(*texture, 8, 5).Blue(), 255);  // above the square
    EXPECT_EQ(Texel(*texture, 8, 3).Alpha(), 0);
}

TEST_F(Rasteriser, SpansAreClippedToTheTexture) {
    raster->mReplace = true;
    auto texture = Solid(8, 8, 0);
    DrawSquare(texture, 6, 5, kRed);  // runs past the right and bottom edges
    DrawSquare(texture, -2, -2, kRed);  // and past the left and top
    raster->Stop();
    EXPECT_EQ(Texel(*texture, 6, 6).Alpha(), 255);
    EXPECT_EQ(Texel(*texture, 7, 6).Alpha(), 255);  // the last column is written
    EXPECT_EQ(Texel(*texture, 0, 0).Alpha(), 255);
    EXPECT_EQ(Texel(*texture, 1, 0).Alpha(), 255);
    EXPECT_EQ(Texel(*texture, 3, 3).Alpha(), 0);
}

TEST_F(Rasteriser, AccumulateModeGathersColourByAlpha) {
    raster->mAccumulate = true;
    auto texture = Solid(16, 16, 0);
    DrawSquare(texture, 1, 1, TColor(0, 1, 0, 1), 0.0f);  // zero alpha: nothing changes
    DrawSquare(texture, 8, 8, TColor(0, 1, 0, 1), 0.5f);  // same batch, still written
    raster->Stop();
    EXPECT_EQ(Texel(*texture, 2, 3).word, 0u);
    TColor32 t = Texel(*texture, 9, 10);
    EXPECT_EQ(t.Green(), 255);
    EXPECT_EQ(t.Red(), 0);
    EXPECT_EQ(t.Alpha(), 127);

    // Over the half-covered pixel a second coat adds alpha and mixes the colours.
    DrawSquare(texture, 8, 8, kRed, 0.5f);
    raster->Stop();
    t = Texel(*texture, 9, 10);
    EXPECT_EQ(t.Alpha(), 254);
    EXPECT_EQ(t.Red(), 127);
    EXPECT_EQ(t.Green(), 127);
}

TEST_F(Rasteriser, BlendModeKeepsTheTexturesAlpha) {
    auto texture = Solid(16, 16, TColor32(255, 255, 255, 200));
    DrawSquare(texture, 4, 4, kRed);
    raster->Stop();
    TColor32 inside = Texel(*texture, 5, 6), edge = Texel(*texture, 8, 6);
    EXPECT_EQ(inside.Red(), 255);
    EXPECT_EQ(inside.Green(), 0);
    EXPECT_EQ(inside.Alpha(), 200);
    EXPECT_EQ(edge.Red(), 255);
    EXPECT_EQ(edge.Green(), (255 * (255 - 63)) / 255);
}

TEST_F(Rasteriser, DrawsSpansOnTheScreen) {
    BeginFrame(TColor(0, 0, 0, 1));
    DrawSquare(nullptr, 10, 10, TColor(1, 1, 1, 1));
    DrawBox(raster.get(), 0, 0, 4, 1, 100, 0);  // a 4 x 1 font-unit bar, 25 pixels further right
    raster->Stop();
    EndFrame();
    EXPECT_EQ(Pixel(11, 12).Red(), 255);
    EXPECT_EQ(Pixel(13, 13).Green(), 255);
    EXPECT_EQ(Pixel(15, 12).Red(), 0);
    EXPECT_EQ(Pixel(36, 10).Red(), 191);  // three of its four sub-scan-lines
    EXPECT_EQ(Pixel(36, 12).Red(), 0);
    EXPECT_EQ(Pixel(34, 10).Red(), 0);
}

// A glyph is drawn by its spans the first time and from the glyph atlas after that; glyphs that
// join the atlas in a later frame, several at once, must reach its texture as well as the ones
// before them.
TEST_F(Rasteriser, GlyphsJoiningTheAtlasInALaterFrameShowLikeTheirSpans) {
    static std::vector<unsigned char> const kBar = BoxProgram(0, 0, 6, 3), kPost = BoxProgram(0, 0, 2, 5);
    struct {
        std::vector<unsigned char> const* program;
        int y;  // of the row of its two copies
        int firstFrame;
    } const glyphs[] = {{&kSquare, 10, 0}, {&kBar, 40, 1}, {&kPost, 70, 1}};
    raster->mScaleX = raster->mScaleY = 4.0f;
    for (int frame = 0; frame < 3; ++frame) {
        BeginFrame(TColor(0, 0, 0, 1));
        raster->Start(10, 10, nullptr);
        raster->SetColor(1, TColor(1, 1, 1, 1), 1.0f);
        // By their spans when new, then 40 pixels right from the atlas, one after the other.
        for (int copy = 0; copy < 2; ++copy)
            for (auto const& glyph : glyphs)
                if (frame >= glyph.firstFrame) raster->Draw(glyph.program->data(), copy * 160, (glyph.y - 10) * 4);
        raster->Stop();
        EndFrame();
        for (auto const& glyph : glyphs) {
            if (frame < glyph.firstFrame) continue;
            EXPECT_EQ(Pixel(51, glyph.y + 1).Red(), 255) << "row " << glyph.y << ", frame " << frame;
            for (int y = glyph.y - 1; y < glyph.y + 8; ++y)
                for (int x = 9; x < 17; ++x)
                    EXPECT_EQ(Pixel(x + 40, y).Red(), Pixel(x, y).Red()) << "row " << glyph.y << ", frame " << frame;
        }
    }
}

TEST_F(Rasteriser, ProgramsWithUnknownOpcodesEndThere) {
    raster->mReplace = true;
    auto texture = Solid(16, 16, 0);
    std::vector<unsigned char> program = kSquare;
    program[2 + 5] = 42;  // the first line command becomes unknown
    DrawSquare(texture, 4, 4, kRed);
    raster->Draw(program.data(), 32, 0);
    raster->Draw(nullptr, 0, 0);
    raster->Stop();
    EXPECT_EQ(Texel(*texture, 5, 6).Alpha(), 255);
    EXPECT_EQ(Texel(*texture, 13, 6).Alpha(), 0);
    EXPECT_TRUE(raster->CoverageIsClear());
}

TEST_F(Rasteriser, HugeScalesAreClippedNotAllocated) {
    raster->mReplace = true;
    auto texture = Solid(16, 16, 0);
    raster->mScaleX = raster->mScaleY = 1e9f;
    raster->Start(0, 0, texture);
    raster->SetColor(1, kRed, 1.0f);
    raster->Draw(kSquare.data(), 0, 0);
    raster->Stop();
    EXPECT_TRUE(raster->CoverageIsClear());
    EXPECT_EQ(Texel(*texture, 4, 4).Alpha(), 255);  // the square covers the whole texture
}

TEST_F(Rasteriser, LaterLayersAreDrawnAboveEarlierOnesInTheirOwnColours) {
    // Colour 1 green, a square of 8 font units; a new layer; colour 2 blue, a square of 4 inside.
    std::vector<unsigned char> program = {TMvecFont::kOpColour, 0, 255, 0};
    std::vector<unsigned char> outer = BoxProgram(0, 0, 8, 8);
    program.insert(program.end(), outer.begin(), outer.end() - 1);
    program.insert(program.end(), {TMvecFont::kOpLayer, TMvecFont::kOpColour, 0, 0, 255});
    std::vector<unsigned char> inner = BoxProgram(2, 2, 6, 6);
    program.insert(program.end(), inner.begin(), inner.end());
    raster->mReplace = true;
    raster->mScaleX = raster->mScaleY = 16.0f;  // 32 and 16 pixels
    auto texture = Solid(40, 40, 0);
    raster->Start(2, 2, texture);
    raster->Draw(program.data(), 0, 0);
    raster->Stop();
    TColor32 rim = Texel(*texture, 4, 20), centre = Texel(*texture, 18, 20);
    EXPECT_EQ(rim.Green(), 255);
    EXPECT_EQ(rim.Blue(), 0);
    EXPECT_EQ(centre.Blue(), 255);
    EXPECT_EQ(centre.Green(), 0);
    EXPECT_EQ(centre.Alpha(), 255);
}
