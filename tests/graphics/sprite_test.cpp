// The sprite tree: child order, drawing depth, bounds, the hit test and the live-sprite count.
#include "spritefixture.h"

namespace {

// Makes a spec that only moves: the translation sits in the third row of the matrix, x in column 0
// and y in column 1.
TDrawSpec At(float x, float y) {
    TDrawSpec spec;
    spec.mMatrix[2][0] = x;
    spec.mMatrix[2][1] = y;
    return spec;
}

// The bounds of nothing are a reversed rectangle, from kFar down to -kFar, so joining it with a
// real one by minimum and maximum yields the real one.
constexpr int32_t kFar = 10000000;

}  // namespace

// The children are added out of order. Those below layer 0 are drawn before the parent's own
// image, the others after it, and the two at -1 keep the order in which they were added.
TEST_F(SpriteTest, ChildrenSortStablyByLayerAndNegativeLayersDrawBehindTheImage) {
    auto parent = TLogSprite::Make(0, "parent");
    parent->SetTexture(std::make_shared<TLogTexture>("parent"));
    for (auto [layer, name] : {std::pair{2, "two"}, {-1, "minus1a"}, {0, "zero"}, {-1, "minus1b"}})
        parent->AddChild(TLogSprite::Make(layer, name));
    EXPECT_EQ(Layers(*parent), (std::vector<int32_t>{-1, -1, 0, 2}));
    parent->Draw(TDrawSpec(), -1);
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"parent", "minus1a", "minus1b", "parent.image",
                                                  "zero", "two"}));
    // Sorting must leave every child's link to its parent intact.
    for (auto const& child : parent->mChildren) EXPECT_EQ(child->mParent, parent.get());
}

TEST_F(SpriteTest, AddChildMovesBetweenParentsAndKeepsAnExistingChildInPlace) {
    auto a = TSprite::Create(0), b = TSprite::Create(0);
    auto first = TSprite::Create(1), second = TSprite::Create(1);
    a->AddChild(first);
    a->AddChild(second);
    first->mLayer = 5;  // changed behind the parent's back: re-adding does not re-sort
    a->AddChild(first);
    // With layer 5, first would come after second if the list had been sorted again; it is still
    // in front.
    EXPECT_EQ(a->mChildren.front(), first);

    // A sprite has one parent at a time, so adding it to b also takes it out of a.
    b->AddChild(first);
    EXPECT_EQ(a->mChildren.size(), 1u);
    EXPECT_EQ(b->mChildren.front(), first);
    EXPECT_EQ(first->mParent, b.get());

    // Removing from a sprite that is not the parent returns false and leaves the child where it
    // is. Only the real parent's removal clears mParent.
    EXPECT_FALSE(a->RemoveChild(first));
    EXPECT_TRUE(b->RemoveChild(first));
    EXPECT_EQ(first->mParent, nullptr);
    EXPECT_TRUE(b->mChildren.empty());
}

TEST_F(SpriteTest, SetLayerResortsTheParentAtOnce) {
    auto parent = TSprite::Create(0);
    auto a = TSprite::Create(1), b = TSprite::Create(2), c = TSprite::Create(3);
    parent->AddChild(a);
    parent->AddChild(b);
    parent->AddChild(c);
    // Going from 3 to 0 moves c to the front without another AddChild.
    c->SetLayer(0);
    EXPECT_EQ(parent->mChildren.front(), c);
    a->SetLayer(2);  // equal to b's: the re-sort is stable, so a stays before b
    EXPECT_EQ(parent->mChildren, (TSprite::TSpriteList{c, a, b}));
}

// Depth 0 draws the sprite alone, 1 adds its children, and -1 sets no limit.
TEST_F(SpriteTest, DepthLimitsTheGenerationsDrawnAndHiddenSpritesDrawNothing) {
    auto root = TLogSprite::Make(0, "root");
    auto child = TLogSprite::Make(0, "child");
    auto grandchild = TLogSprite::Make(0, "grandchild");
    root->AddChild(child);
    child->AddChild(grandchild);

    root->Draw(TDrawSpec(), 0);
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"root"}));
    gDrawLog.clear();
    root->Draw(TDrawSpec(), 1);
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"root", "child"}));
    gDrawLog.clear();
    // The hidden child still appears in the log because its Draw is called, but it returns without
    // going on to the grandchild.
    child->SetVisible(false);
    root->Draw(TDrawSpec(), -1);
    EXPECT_EQ(gDrawLog, (std::vector<std::string>{"root", "child"}));  // child draws nothing below
}

// Around (100, 100) the back sprite covers x from 80 to 120 and the parent 90 to 110. The front
// one, moved by 5, covers 102 to 108. The pixels at 85, 95 and 105 thus each show a different
// sprite on top.
TEST_F(SpriteTest, DrawnPixelsFollowTheTreeAndLayers) {
    auto back = TSprite::Create(-1, SolidTexture(40, 40, false, TColor32(255, 0, 0, 255)));
    auto parent = TSprite::Create(0, SolidTexture(20, 20, false, TColor32(0, 255, 0, 255)));
    auto front = TSprite::Create(1, SolidTexture(6, 6, false, TColor32(0, 0, 255, 255)));
    parent->AddChild(front);
    parent->AddChild(back);
    parent->mDrawSpec = At(100, 100);
    front->mDrawSpec = At(5, 0);
    BeginFrame(TColor(0, 0, 0, 1));
    parent->Draw(TDrawSpec(), -1);
    EndFrame();
    EXPECT_TRUE(ColourNear(Pixel(100 - 15, 100), 255, 0, 0));  // only the child behind
    EXPECT_TRUE(ColourNear(Pixel(100 - 5, 100), 0, 255, 0));   // the parent covers it
    EXPECT_TRUE(ColourNear(Pixel(105, 100), 0, 0, 255));       // the child in front
}

// Without a pivot the rectangle is centred on the position: 100 by 50 at (200, 100) spans 150 to
// 250 and 75 to 125. A source rectangle supplies the size instead, here 20 by 40. With the pivot
// (5, 5) at (10, 10) the left top corner is at (5, 5). Mirroring leaves the bounds alone.
TEST_F(SpriteTest, RectanglesOfTexturesSourcesPivotsAndChildren) {
    auto texture = SolidTexture(100, 50, false, TColor32(255, 255, 255, 255));
    struct Case {
        char const* what;
        TDrawSpec spec;
        TRect expected;
    };
    TDrawSpec source = At(0, 0);
    source.mFlags = TDrawSpec::kUseSource;
    source.mSource = TRect(10, 20, 30, 60);
    TDrawSpec pivot = At(10, 10);
    pivot.mFlags = TDrawSpec::kCentreIsPivot;
    pivot.mCentre = TVec2(5, 5);
    TDrawSpec scaled = At(0, 0);
    scaled.mMatrix.Scale(2);
    TDrawSpec mirrored = At(200, 100);
    mirrored.mFlags = TDrawSpec::kMirrorX | TDrawSpec::kMirrorY;
    for (Case const& c : {Case{"centred", At(200, 100), TRect(150, 75, 250, 125)},
                          Case{"source", source, TRect(-10, -20, 10, 20)},
                          Case{"pivot", pivot, TRect(5, 5, 105, 55)},
                          Case{"scaled", scaled, TRect(-100, -50, 100, 50)},
                          Case{"mirrored", mirrored, TRect(150, 75, 250, 125)}}) {
        auto sprite = TSprite::Create(0, texture);
        sprite->mDrawSpec = c.spec;
        EXPECT_EQ(sprite->GetRect(TDrawSpec(), 0), c.expected) << c.what;
    }

    // With neither a texture nor children there is nothing to enclose, even at unlimited depth.
    auto empty = TSprite::Create(0);
    EXPECT_EQ(empty->GetRect(TDrawSpec(), -1), TRect(kFar, kFar, -kFar, -kFar));
    auto child = TSprite::Create(0, texture);
    child->mDrawSpec = At(50, 0);
    child->SetVisible(false);  // visibility does not matter to the bounds
    empty->AddChild(child);
    empty->mDrawSpec = At(100, 100);
    // The offsets add up: 100 + 50 puts the child's centre at (150, 100), so it spans 100 to 200
    // and 75 to 125. Depth 0 leaves the child out, and the bounds are empty again.
    EXPECT_EQ(empty->GetRect(TDrawSpec(), -1), TRect(100, 75, 200, 125));
    EXPECT_EQ(empty->GetRect(TDrawSpec(), 0), TRect(kFar, kFar, -kFar, -kFar));
}

// The threshold -1 asks for the bounds alone, so a transparent pixel counts as a hit. The left and
// top edges, 150 and 75, belong to the sprite; 250 and 125 do not. A hidden sprite is never hit
// here.
TEST_F(SpriteTest, HitTestOnBoundsExcludesTheRightAndBottomEdges) {
    auto sprite = TSprite::Create(0, HalfTexture(100, 50));
    sprite->mDrawSpec = At(200, 100);
    EXPECT_TRUE(sprite->HitTest(TPoint(150, 75), TDrawSpec(), -1, 0));  // transparent, in bounds
    EXPECT_FALSE(sprite->HitTest(TPoint(250, 100), TDrawSpec(), -1, 0));
    EXPECT_FALSE(sprite->HitTest(TPoint(200, 125), TDrawSpec(), -1, 0));
    EXPECT_FALSE(sprite->HitTest(TPoint(149, 100), TDrawSpec(), -1, 0));
    sprite->SetVisible(false);
    EXPECT_FALSE(sprite->HitTest(TPoint(200, 100), TDrawSpec(), -1, 0));
}

// The left half of the texture is transparent and the right half opaque, so at threshold 128 x =
// 170 misses and 230 hits. Threshold 0 accepts even the transparent half.
TEST_F(SpriteTest, PixelHitTestComparesTheCoverageUnderThePoint) {
    auto sprite = TSprite::Create(0, HalfTexture(100, 50));
    sprite->mDrawSpec = At(200, 100);
    EXPECT_FALSE(sprite->HitTest(TPoint(170, 100), TDrawSpec(), 128, 0));
    EXPECT_TRUE(sprite->HitTest(TPoint(230, 100), TDrawSpec(), 128, 0));
    EXPECT_TRUE(sprite->HitTest(TPoint(170, 100), TDrawSpec(), 0, 0));
    // A quarter of 255 is about 64: too little for threshold 128, enough for 32.
    sprite->mDrawSpec.mAlpha = 0.25f;
    EXPECT_FALSE(sprite->HitTest(TPoint(230, 100), TDrawSpec(), 128, 0));
    EXPECT_TRUE(sprite->HitTest(TPoint(230, 100), TDrawSpec(), 32, 0));
    // The parent's spec places the sprite too.
    sprite->mDrawSpec.mAlpha = 1;
    // The parent's 100 moves the centre to x = 300, so 330 lies in the opaque half and 270 in the
    // transparent one.
    EXPECT_TRUE(sprite->HitTest(TPoint(330, 100), At(100, 0), 128, 0));
    EXPECT_FALSE(sprite->HitTest(TPoint(270, 100), At(100, 0), 128, 0));
}

// A pixel test draws the sprite to read its coverage, which cannot be done while a frame is open.
// The bounds test draws nothing and works at any time, and the pixel test works again after
// EndDraw.
TEST_F(SpriteTest, PixelHitTestRefusesToRunInsideAFrame) {
    auto sprite = TSprite::Create(0, SolidTexture(10, 10, true, TColor32(255, 255, 255, 255)));
    ASSERT_TRUE(renderer->BeginDraw(false));
    EXPECT_FALSE(sprite->HitTest(TPoint(0, 0), TDrawSpec(), 1, 0));
    EXPECT_TRUE(sprite->HitTest(TPoint(0, 0), TDrawSpec(), -1, 0));
    renderer->EndDraw(false);
    EXPECT_TRUE(sprite->HitTest(TPoint(0, 0), TDrawSpec(), 1, 0));
}

// A sprite with neither a texture nor children is never hit. A group without a texture misses even
// over its child until the configuration switch is set, and then the depth must also reach the
// child.
TEST_F(SpriteTest, SpritesWithoutTextureAreHitOnlyWhenChildrenAreTested) {
    auto group = TSprite::Create(0);
    auto child = TSprite::Create(0, SolidTexture(10, 10, true, TColor32(255, 255, 255, 255)));
    group->AddChild(child);
    EXPECT_FALSE(TSprite::Create(0)->HitTest(TPoint(0, 0), TDrawSpec(), -1, -1));
    EXPECT_FALSE(group->HitTest(TPoint(0, 0), TDrawSpec(), 1, -1));
    TPlatform::SetConfig(TPlatform::kSpriteAlwaysTestChildren, "1");
    EXPECT_TRUE(group->HitTest(TPoint(0, 0), TDrawSpec(), 1, -1));
    EXPECT_FALSE(group->HitTest(TPoint(0, 0), TDrawSpec(), 1, 0));  // no bounds without children
}

TEST_F(SpriteTest, LiveSpriteCountIsPublishedAndThePickTargetGoesWithTheLastSprite) {
    uint32_t before = gSpriteCount;
    // The counts below are absolute, so a sprite left alive by an earlier test would spoil them.
    ASSERT_EQ(before, 0u);
    {
        auto sprite = TSprite::Create(0, SolidTexture(4, 4, true, TColor32(255, 255, 255, 255)));
        auto other = TSprite::Create(0);
        EXPECT_EQ(TPlatform::GetConfig("current_sprite_count", ""), "2");
        // The first pixel test creates the shared pick target, which then stays for later tests as
        // long as a sprite lives.
        EXPECT_TRUE(sprite->HitTest(TPoint(0, 0), TDrawSpec(), 1, 0));
        EXPECT_NE(gPickTarget, nullptr);
    }
    // Both sprites went out of scope with the block above; the last one to go releases the pick
    // target.
    EXPECT_EQ(TPlatform::GetConfig("current_sprite_count", ""), "0");
    EXPECT_EQ(gPickTarget, nullptr);
}

// The cast succeeds through a base pointer and returns the same object, but gives null when the
// object is not of the class asked for. The type name is "TSprite" even for a TLogSprite.
TEST_F(SpriteTest, GetCastNeedsTheClassAndASharedOwner) {
    auto sprite = TLogSprite::Make(0, "x");
    std::shared_ptr<TSprite> base = sprite;
    EXPECT_EQ(base->GetCast<TSprite>(), base);
    EXPECT_EQ(TSprite::Create(0)->GetCast<TLogSprite>(), nullptr);
    EXPECT_STREQ(base->GetTypeName(), "TSprite");
}
