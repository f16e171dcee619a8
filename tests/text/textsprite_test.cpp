// Text sprites: the origin from the alignment flags, the text placed, scaled and turned by the
// tree's specs, the layout kept from frame to frame until an input of it changes, bounds and hit
// tests that ignore the text, and link rollover. The test font's
// glyphs are boxes 4 pixels wide and 8 high at size 20, standing on a baseline 15.75 pixels
// below the line's top, from x = 1.5.
#include "text/textsprite.h"

#include <cmath>
#include <functional>

#include "fontbuilder.h"
#include "foundation/config.h"
#include "text/fontdata.h"
#include "text/minivecdraw.h"
#include "../graphics/spritefixture.h"
#include "text/textgraphic.h"

namespace {

class TextSpriteTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        raster = std::make_unique<TQmMiniVecDraw>();
        raster->Calibrate();
        TQmMiniVecDraw::SetShared(raster.get());
        RegisterFontFile("test.mvec", BuildFontImage(LayoutGlyphs()));
        TFontData::SetShared(&cache);
    }
    void TearDown() override {
        TFontData::SetShared(nullptr);
        raster.reset();
        SpriteTest::TearDown();
    }

    static std::shared_ptr<TTextSprite> Text(char const* text, unsigned flags = 0) {
        auto sprite = TTextSprite::Create(200, 50, flags, "test.mvec", 20, TColor(1, 1, 1, 1), 0);
        sprite->SetText(text);
        return sprite;
    }
    bool Lit(int x, int y) { return Pixel(x, y).Red() > 100; }

    std::unique_ptr<TQmMiniVecDraw> raster;
    TFontData cache;
};

TDrawSpec At(float x, float y) {
    TDrawSpec spec;
    spec.mMatrix[2][0] = x;
    spec.mMatrix[2][1] = y;
    return spec;
}

}  // namespace

TEST_F(TextSpriteTest, OriginFollowsTheAlignmentFlags) {
    struct Case {
        unsigned flags;
        TVec2 origin;
    } const cases[] = {
        {0, {0, 0}}, {1 | 8, {100, 50}}, {2 | 4, {200, 25}}, {1 | 2 | 4 | 8, {100, 25}},
    };
    for (Case const& c : cases) {
        auto sprite = Text("a", c.flags);
        EXPECT_EQ(sprite->GetOrigin().x, c.origin.x) << c.flags;
        EXPECT_EQ(sprite->GetOrigin().y, c.origin.y) << c.flags;
        EXPECT_EQ(sprite->GetTextGraphic()->GetFlags(), c.flags);
    }
    auto plain = TTextSprite::Create(30, 40, 0, nullptr, 12, TColor(1, 0, 0, 1), 3);
    EXPECT_EQ(plain->GetTextWidth(), 30u);
    EXPECT_EQ(plain->GetTextHeight(), 40u);
    EXPECT_EQ(plain->mLayer, 3);
    EXPECT_TRUE(plain->GetTextGraphic()->GetSpriteRender());
}

TEST_F(TextSpriteTest, TextIsPlacedScaledAndTurnedByTheCombinedSpec) {
    auto placed = Text("a");
    placed->mDrawSpec = At(100, 100);
    auto scaled = Text("a");
    scaled->mDrawSpec = At(300, 100);
    scaled->mDrawSpec.mMatrix.Scale(2);
    auto turned = Text("a");
    turned->mDrawSpec.mMatrix.Rotate(float(M_PI / 2));
    auto parent = TSprite::Create(0);
    parent->mDrawSpec = At(100, 300);
    parent->AddChild(turned);
    BeginFrame(TColor(0, 0, 0, 1));
    placed->Draw(TDrawSpec(), -1);
    scaled->Draw(TDrawSpec(), -1);
    parent->Draw(TDrawSpec(), -1);
    EndFrame();
    EXPECT_TRUE(Lit(103, 112));   // 'a': x 101.5 to 105.5, y 107.75 to 115.75
    EXPECT_FALSE(Lit(107, 112));
    EXPECT_TRUE(Lit(309, 120));   // twice the size: x 303 to 311, y 315.5 to 331.5 - 200
    EXPECT_FALSE(Lit(309, 110));
    EXPECT_TRUE(Lit(88, 303));    // turned by 90 degrees about the origin: x' = -y, y' = x
    EXPECT_FALSE(Lit(103, 312));
}

TEST_F(TextSpriteTest, AlignedTextSitsAtTheOriginAndHiddenSpritesDrawNothing) {
    auto bottom = Text("a", 8);  // the box's bottom at the position
    bottom->mDrawSpec = At(100, 100);
    auto hidden = Text("a");
    hidden->mDrawSpec = At(300, 100);
    hidden->AddChild(TSprite::Create(1, SolidTexture(10, 10, false, TColor32(0, 255, 0, 255))));
    hidden->SetVisible(false);
    BeginFrame(TColor(0, 0, 0, 1));
    bottom->Draw(TDrawSpec(), -1);
    hidden->Draw(TDrawSpec(), -1);
    EndFrame();
    // The box's top-left is at (100, 50); its one 20-pixel line sits at the box's bottom, so the
    // glyph spans y 87.75 to 95.75.
    EXPECT_TRUE(Lit(103, 88));
    EXPECT_TRUE(Lit(103, 95));
    EXPECT_FALSE(Lit(103, 86));
    EXPECT_FALSE(Lit(103, 112));
    EXPECT_TRUE(ColourNear(Pixel(300, 100), 0, 0, 0));
}

// A turned frame keeps the lines of the frame before; a change to the text, the box, the wrapping
// rule or the shared font cache after a frame shows in the next one.
TEST_F(TextSpriteTest, FramesKeepTheLayoutUntilAnInputOfItChanges) {
    TFontData other;
    struct Case {
        char const* what;
        char const* text;
        unsigned width;
        std::function<void(TTextSprite&)> change;
        size_t lines;
        int firstLineEnd;
        TFontData* fonts;
        TPoint lit;  // lit only in the new layout; x < 0 for none
    } const cases[] = {
        {"text", "aaaa bb", 200, [](TTextSprite& s) { s.SetText("aaaa\nbb\ncc"); }, 3, 3, &cache, {103, 132}},
        {"box", "aaaa bb", 200, [](TTextSprite& s) { s.GetTextGraphic()->SetBoxSize(20, 50); }, 2, 3, &cache,
         {103, 132}},
        {"wrapping rule", "abcdefghijkl", 40, [](TTextSprite&) { TConfig::mLegacyLineWrap = true; }, 2, 9, &cache,
         {139, 112}},
        {"font cache", "aaaa bb", 200, [&](TTextSprite&) { TFontData::SetShared(&other); }, 1, 6, &other, {-1, 0}},
    };
    for (Case const& c : cases) {
        TFontData::SetShared(&cache);
        TConfig::mLegacyLineWrap = false;
        auto sprite = TTextSprite::Create(c.width, 50, 0, "test.mvec", 20, TColor(1, 1, 1, 1), 0);
        sprite->SetText(c.text);
        auto frame = [&](float turn) {
            sprite->mDrawSpec = At(100, 100);
            sprite->mDrawSpec.mMatrix.Rotate(turn);
            BeginFrame(TColor(0, 0, 0, 1));
            sprite->Draw(TDrawSpec(), -1);
            EndFrame();
        };
        TTextGraphic* graphic = sprite->GetTextGraphic();
        frame(0.0f);
        if (c.lit.x >= 0) {
            EXPECT_FALSE(Lit(c.lit.x, c.lit.y)) << c.what;
        }
        auto const kept = graphic->GetLines();
        frame(0.3f);
        EXPECT_EQ(graphic->GetLines(), kept) << c.what;

        c.change(*sprite);
        frame(0.0f);
        auto const& lines = graphic->GetLines();
        ASSERT_EQ(lines.size(), c.lines) << c.what;
        EXPECT_EQ(lines.front()->mRuns.back().mEnd, c.firstLineEnd) << c.what;
        EXPECT_EQ(lines.front()->mRuns.front().mFont, c.fonts->GetMvec("test.mvec")) << c.what;
        if (c.lit.x >= 0) {
            EXPECT_TRUE(Lit(c.lit.x, c.lit.y)) << c.what;
        }
    }
    TFontData::SetShared(&cache);
    TConfig::mLegacyLineWrap = false;
}

TEST_F(TextSpriteTest, BoundsIgnoreTheTextAndHitsIgnoreTheAlpha) {
    auto text = Text("aaaa");
    text->mDrawSpec = At(100, 100);
    constexpr int32_t kFar = 10000000;
    EXPECT_EQ(text->GetRect(TDrawSpec(), -1), TRect(kFar, kFar, -kFar, -kFar));
    EXPECT_FALSE(text->HitTest(TPoint(103, 112), TDrawSpec(), -1, -1));
    text->SetTexture(HalfTexture(20, 20));
    EXPECT_TRUE(text->HitTest(TPoint(91, 91), TDrawSpec(), 255, -1));  // transparent pixel
    EXPECT_FALSE(text->HitTest(TPoint(110, 100), TDrawSpec(), -1, -1));

    TRect bounds = text->GetTextBounds(TDrawSpec());
    TDrawSpec doubled;
    doubled.mMatrix.Scale(2);
    TRect twice = text->GetTextBounds(doubled);
    EXPECT_GT(bounds.Width(), 0);
    EXPECT_NEAR(twice.Width(), 2 * bounds.Width(), 2);
}

TEST_F(TextSpriteTest, RolloverHighlightsLinksAndReportsChanges) {
    auto text = Text("<a id='k'>a</a> b");
    text->GetTextGraphic()->RenderText();
    TPoint overLink(3, 12), elsewhere(40, 12);
    EXPECT_FALSE(text->Rollover(nullptr));
    EXPECT_TRUE(text->Rollover(&overLink));
    EXPECT_EQ(text->GetTextGraphic()->GetHighlight(), "k");
    EXPECT_FALSE(text->Rollover(&overLink));
    EXPECT_TRUE(text->Rollover(nullptr));
    EXPECT_FALSE(text->Rollover(&elsewhere));
}
