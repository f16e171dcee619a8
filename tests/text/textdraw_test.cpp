// Drawing laid-out text: clipping, scrolling, link highlight, bold and outlines, underline,
// cursor, scale, and the screen. The test font's glyphs are boxes 4 pixels wide and 8 high at
// size 20, standing on a baseline 15.75 pixels below the line's top, from x = 1.5.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fontbuilder.h"
#include "text/fontdata.h"
#include "textglfixture.h"
#include "text/textgraphic.h"

namespace {

struct TTextDeleter {
    void operator()(TTextGraphic* t) const { TTextGraphic::Destroy(t); }
};
using TText = std::unique_ptr<TTextGraphic, TTextDeleter>;

class TextDraw : public TextGLTest {
protected:
    void SetUp() override {
        TextGLTest::SetUp();
        RegisterFontFile("test.mvec", BuildFontImage(LayoutGlyphs()));
        TFontData::SetShared(&cache);
    }
    void TearDown() override {
        TFontData::SetShared(nullptr);
        TextGLTest::TearDown();
    }

    static TText Make(char const* text) {
        return TText(TTextGraphic::Create(text, 200, 200, 0, "test.mvec", 20, TColor(1, 1, 1, 1)));
    }
    // Draws into a fresh black texture and returns it.
    std::shared_ptr<TTexture> Render(TTextGraphic& text, TVec2 pos = TVec2(0, 0), unsigned clip = 200,
                                     float scale = 1.0f) {
        auto texture = Solid(64, 80, TColor32(0, 0, 0, 255));
        text.Draw(pos, clip, scale, 0, 1.0f, texture);
        return texture;
    }
    static bool Lit(TTexture& t, int x, int y) { return Texel(t, x, y).Red() > 100 || Texel(t, x, y).Blue() > 100; }

    TFontData cache;
};

}  // namespace

TEST_F(TextDraw, LinesBelowTheClipHeightAreNotDrawn) {
    TText t = Make("a\nb\nc");
    auto all = Render(*t);
    EXPECT_TRUE(Lit(*all, 3, 12));
    EXPECT_TRUE(Lit(*all, 3, 32));
    EXPECT_TRUE(Lit(*all, 3, 52));
    EXPECT_FALSE(Lit(*all, 7, 12));
    auto clipped = Render(*t, TVec2(0, 0), 45);
    EXPECT_TRUE(Lit(*clipped, 3, 32));
    EXPECT_FALSE(Lit(*clipped, 3, 52));
}

TEST_F(TextDraw, ScrollStartsAtItsLineAndLiftsByItsFraction) {
    TText t = Make("a\nb\nc");
    t->SetScroll(1.5f);
    auto texture = Render(*t);
    EXPECT_TRUE(Lit(*texture, 3, 3));  // "b", lifted by 10 pixels
    EXPECT_FALSE(Lit(*texture, 3, 12));
    EXPECT_TRUE(Lit(*texture, 3, 22));  // "c"
    EXPECT_FALSE(Lit(*texture, 3, 42));
    t->SetScroll(3.0f);
    auto empty = Render(*t);
    EXPECT_FALSE(Lit(*empty, 3, 3));
}

TEST_F(TextDraw, OnlyTheHighlightedLinkTakesItsColour) {
    TText t = Make("<a id='k' color='ff0000'>a</a>");
    TColor32 plain = Texel(*Render(*t), 3, 12);
    EXPECT_EQ(plain.Green(), 255);
    t->SetHighlight("k");
    TColor32 lit = Texel(*Render(*t), 3, 12);
    EXPECT_EQ(lit.Red(), 255);
    EXPECT_EQ(lit.Green(), 0);
    t->SetHighlight("other");
    EXPECT_EQ(Texel(*Render(*t), 3, 12).Green(), 255);
}

TEST_F(TextDraw, BoldWidensTheGlyphAndAnOutlineSurroundsIt) {
    TText plain = Make("a");
    TText bold = Make("<b>a");
    TText outlined = Make("<outline color='0000ff' size='2'><b>a");
    auto p = Render(*plain, TVec2(10, 10)), b = Render(*bold, TVec2(10, 10)),
         o = Render(*outlined, TVec2(10, 10));
    // The glyph spans x 11.5 to 15.5 and y 17.75 to 25.75.
    EXPECT_LT(Texel(*p, 11, 22).Red(), 200);
    EXPECT_GT(Texel(*b, 11, 22).Red(), Texel(*p, 11, 22).Red());  // the bold ring, in the text colour
    EXPECT_EQ(Texel(*b, 11, 22).Blue(), Texel(*b, 11, 22).Red());
    EXPECT_EQ(Texel(*b, 9, 22).Red(), 0);
    // The outline moves the line right by its size: the glyph spans 13.5 to 17.5, inside a
    // ring of 2 + bold width.
    EXPECT_EQ(Texel(*o, 12, 22).Blue(), 255);
    EXPECT_EQ(Texel(*o, 12, 22).Red(), 0);
    EXPECT_EQ(Texel(*o, 18, 22).Blue(), 255);
    EXPECT_EQ(Texel(*o, 15, 22).Red(), 255);  // the glyph itself on top
    EXPECT_EQ(Texel(*o, 10, 22).Blue(), 0);
}

TEST_F(TextDraw, UnderlinesSpanTheRunsAdvance) {
    TText plain = Make("abc");
    TText underlined = Make("<u>abc</u>");
    TText italic = Make("<u><i>abc</i></u>");
    auto p = Render(*plain), u = Render(*underlined), i = Render(*italic);
    // Baseline 15.75: the bar lies from 17.75 to 18.5, x from 1.5 to 13.5.
    EXPECT_FALSE(Lit(*p, 8, 18));
    EXPECT_TRUE(Lit(*u, 8, 18));
    EXPECT_TRUE(Lit(*u, 2, 18));
    EXPECT_TRUE(Lit(*u, 12, 18));
    EXPECT_FALSE(Lit(*u, 14, 18));
    EXPECT_FALSE(Lit(*u, 8, 20));
    // Italic glyphs lean, the bar does not; it starts after the italic shift (descent / 3).
    EXPECT_TRUE(Lit(*i, 8, 18));
    EXPECT_FALSE(Lit(*i, 1, 18));
}

TEST_F(TextDraw, TheCursorIsABarAtThePen) {
    TText plain = Make("ab");
    TText cursor = Make("ab<cursor>");
    // The bar spans the font's ascent above the baseline, above the glyphs' tops at 7.75.
    EXPECT_FALSE(Lit(*Render(*plain), 9, 5));
    EXPECT_GT(Texel(*Render(*cursor), 9, 5).Red(), 0);
    EXPECT_EQ(Texel(*Render(*cursor), 12, 5).Red(), 0);
}

TEST_F(TextDraw, ScaleMultipliesSizesAndPositions) {
    TText t = Make("a\nb");
    auto once = Render(*t), twice = Render(*t, TVec2(0, 0), 200, 2.0f), none = Render(*t, TVec2(0, 0), 200, -1.0f);
    EXPECT_FALSE(Lit(*once, 9, 20));
    EXPECT_TRUE(Lit(*twice, 9, 20));   // 'a' spans x 3 to 11, y 15.5 to 31.5
    EXPECT_TRUE(Lit(*twice, 9, 60));   // 'b' 40 pixels lower
    EXPECT_FALSE(Lit(*twice, 9, 40));
    for (TColor32 c : Texels(*none)) ASSERT_EQ(c.Red(), 0);
}

TEST_F(TextDraw, DrawsOnTheScreenInsideTheViewport) {
    TText t = Make("a");
    BeginFrame(TColor(0, 0, 0, 1));
    t->Draw(TRect(20, 20, 120, 60), 1.0f, 0, 1.0f);
    renderer->PushViewport(TRect(100, 100, 200, 200));
    t->Draw(TVec2(0, 0), 40, 1.0f, 0, 0.5f);
    renderer->PopViewport();
    EndFrame();
    EXPECT_EQ(Pixel(23, 32).Red(), 255);
    EXPECT_EQ(Pixel(27, 32).Red(), 0);
    EXPECT_NEAR(Pixel(103, 112).Red(), 127, 2);

}

TEST_F(TextDraw, TheRenderersOverlayShowsItsTextInRed) {
    BeginFrame(TColor(0, 0, 0, 1));
    renderer->End2d();
    renderer->ToggleHUD();
    renderer->EndDraw(false);
    std::vector<TColor32> pixels;
    handler->ReadPixels(TRect(0, 0, 300, 64), &pixels);
    int red = 0;
    for (TColor32 c : pixels) red += c.Red() > 200 && c.Green() < 50;
    EXPECT_GT(red, 100);
    EXPECT_TRUE(Pixel(2, 60).Red() < 50);
}

TEST_F(TextDraw, RotationTurnsLinesAndGlyphsAboutTheOrigin) {
    TText t = Make("ab");
    auto upright = Render(*t, TVec2(30, 10));
    EXPECT_TRUE(Lit(*upright, 33, 20));
    t->SetRotation(90.0f, 0, 0);
    // The baseline start (1.5, 15.75) turns to (-15.75, 1.5); the glyphs stand to its right and
    // follow each other downwards.
    auto turned = Render(*t, TVec2(30, 10));
    EXPECT_FALSE(Lit(*turned, 33, 20));
    EXPECT_TRUE(Lit(*turned, 18, 13));  // 'a'
    EXPECT_TRUE(Lit(*turned, 18, 17));  // 'b'
    EXPECT_FALSE(Lit(*turned, 24, 13));
    t->SetRotation(360.0f, 0, 0);  // back to exactly upright
    EXPECT_TRUE(Lit(*Render(*t, TVec2(30, 10)), 33, 20));
}

// The screen's glyphs come from the atlas from a text's second drawing on, and a run drawn again
// under the settings it was last drawn with reuses its glyph quads: each drawing, whatever was
// drawn before it, gives the pixels that a rasteriser new to the text gives from the atlas.
TEST_F(TextDraw, TextDrawnAgainShowsWhatAFreshRasteriserShows) {
    struct TCase {
        char const* what;
        TVec2 pos;
        float scale, alpha;
        bool viewport;
    };
    TCase const cases[] = {
        {"first place", TVec2(20, 20), 1.0f, 1.0f, false},   {"the same again", TVec2(20, 20), 1.0f, 1.0f, false},
        {"a quarter pixel right", TVec2(20.25f, 20), 1.0f, 1.0f, false},
        {"three pixels down", TVec2(20.25f, 23), 1.0f, 1.0f, false},
        {"half transparent", TVec2(20.25f, 23), 1.0f, 0.5f, false},
        {"twice the size", TVec2(20.25f, 23), 2.0f, 0.5f, false},
        {"in a viewport", TVec2(20.25f, 23), 2.0f, 0.5f, true},
        {"back to the first", TVec2(20, 20), 1.0f, 1.0f, false},
    };
    TText t = Make("ab c\nd");
    auto frame = [&](TTextGraphic& text, TCase const& c) {
        BeginFrame(TColor(0, 0, 0, 1));
        if (c.viewport) renderer->PushViewport(TRect(30, 40, 300, 200));
        text.Draw(c.pos, 200, c.scale, 0, c.alpha);
        if (c.viewport) renderer->PopViewport();
        EndFrame();
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(0, 0, kWidth, kHeight), &pixels);
        return pixels;
    };
    for (TCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TColor32> drawn;
        for (int i = 0; i < 3; ++i) drawn = frame(*t, c);
        auto fresh = std::make_unique<TQmMiniVecDraw>();
        fresh->Calibrate();
        TQmMiniVecDraw::SetShared(fresh.get());
        TText other = Make("ab c\nd");
        frame(*other, c);  // by the glyphs' spans
        std::vector<TColor32> const expected = frame(*other, c);
        TQmMiniVecDraw::SetShared(raster.get());
        int lit = 0, differ = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            lit += expected[i].Red() > 0;
            differ += uint32_t(drawn[i]) != uint32_t(expected[i]);
        }
        EXPECT_GT(lit, 20);
        EXPECT_EQ(differ, 0);
    }
}

// A glyph that goes into the atlas in a frame which has drawn from the atlas already is drawn
// from a copy of its rows until the next frame fills the atlas texture (where textures need not
// be square; otherwise the atlas texture is filled at once): every such glyph, again in the same
// frame and in the next, shows the pixels it shows in frames of its own.
TEST_F(TextDraw, GlyphsNewToTheAtlasAfterItsFirstUseInAFrameShowWhatTheyShowAlone) {
    struct TPlaced {
        char const* text;
        TVec2 pos;
    };
    TPlaced const first{"aa bb", TVec2(10, 10)};
    // Repeated letters: a glyph's second drawing is its first from the atlas. Quarter pixels
    // give each text glyphs of their own, with rows of partial cover at the top and bottom.
    TPlaced const later[] = {{"cc dd", TVec2(10.25f, 60.25f)},  {"ee cc", TVec2(10.5f, 110.5f)},
                             {"cc dd", TVec2(10.25f, 160.25f)}, {"ff aa", TVec2(100.75f, 60.75f)}};
    auto draw = [&](TPlaced const& p) { Make(p.text)->Draw(p.pos, 200, 1.0f, 0, 1.0f); };
    auto read = [&] {
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(0, 0, kWidth, kHeight), &pixels);
        return pixels;
    };
    auto freshRasteriser = [] {
        auto fresh = std::make_unique<TQmMiniVecDraw>();
        fresh->Calibrate();
        TQmMiniVecDraw::SetShared(fresh.get());
        return fresh;
    };
    // Each later text drawn alone in two frames by a rasteriser new to it, where textures are
    // square and the atlas texture is filled at once.
    renderer->SetOption("texture_rectangle", "0");
    std::vector<TColor32> alone[2];
    for (auto& pixels : alone) pixels.assign(size_t(kWidth) * kHeight, TColor32(0, 0, 0, 0));
    for (TPlaced const& p : later) {
        auto fresh = freshRasteriser();
        for (auto& shown : alone) {
            BeginFrame(TColor(0, 0, 0, 1));
            draw(p);
            EndFrame();
            std::vector<TColor32> const pixels = read();
            for (size_t i = 0; i < pixels.size(); ++i)
                if (pixels[i].Red() > 0) shown[i] = pixels[i];
        }
    }
    for (char const* anyShape : {"1", "0"}) {
        SCOPED_TRACE(std::string("texture_rectangle ") + anyShape);
        renderer->SetOption("texture_rectangle", anyShape);
        auto together = freshRasteriser();
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame == 0 ? "the frame that places them" : "the next frame");
            BeginFrame(TColor(0, 0, 0, 1));
            draw(first);
            for (TPlaced const& p : later) draw(p);
            EndFrame();
            std::vector<TColor32> const pixels = read();
            int lit = 0, differ = 0;
            for (int y = 50; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    size_t const i = size_t(y) * kWidth + x;
                    lit += alone[frame][i].Red() > 0;
                    differ += (uint32_t(pixels[i]) & 0xffffff) != (uint32_t(alone[frame][i]) & 0xffffff);
                }
            }
            EXPECT_GT(lit, 200);
            EXPECT_EQ(differ, 0);
        }
    }
    renderer->SetOption("texture_rectangle", "0");
    TQmMiniVecDraw::SetShared(raster.get());
}
