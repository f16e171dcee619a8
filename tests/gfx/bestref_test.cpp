// Image and animation look-ups with fallbacks: the remembered forms, the keep-alive queues and
// frame names with image endings.
#include "../gl/glfixture.h"
#include "../graphics/imagefiles.h"
#include "graphics/assetmanager.h"
#include "gfx/bestref.h"

namespace {

std::string Png() { return WritePng(4, 4, [](int, int) { return Solid(200, 100, 50); }); }
// The left two columns are black and the right two white, so a texture merged with this mask has
// to carry alpha, which the solid colour image alone does not call for.
std::string MaskPng() { return WritePng(4, 4, [](int x, int) { return x < 2 ? Solid(0, 0, 0) : Solid(255, 255, 255); }); }

class BestRefTest : public GLTest {
protected:
    TAssetManager registry;
    TMemoryImages files;
};

}  // namespace

// The form found for a name is kept in refset. The first look-up fills that entry, and from the
// second on the texture is also pushed on TEX_locked, which keeps it alive.
TEST_F(BestRefTest, SingleImageIsRememberedAsPlainAndQueuedFromTheSecondLookUp) {
    files.Add("img/plain.png", Png());
    // The queue is global and may hold textures from earlier tests, so its size is compared with
    // the size at the start and not with zero.
    size_t queued = TEX_locked.size();
    std::shared_ptr<TTexture> first = BestRef("img/plain", "");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(refset["img/plain"], FSTATE_PLAIN);
    EXPECT_EQ(TEX_locked.size(), queued) << "a first look-up is not queued";
    EXPECT_EQ(TEX_locked.find(first), TEX_locked.end());

    std::shared_ptr<TTexture> again = BestRef("img/plain", "");
    EXPECT_EQ(again, first);
    EXPECT_EQ(TEX_locked.back(), first);
}

TEST_F(BestRefTest, ColourAndMaskAreMergedAndTheFormHoldsForOtherSuffixes) {
    files.Add("img/sprite.png", Png());
    files.Add("img/sprite.mask.png", MaskPng());
    std::shared_ptr<TTexture> merged = BestRef("img/sprite", "");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(refset["img/sprite"], FSTATE_MERGED);
    EXPECT_TRUE(merged->HasAlpha());

    // The form is remembered under the name without its suffix, so this look-up merges with the
    // mask as well. It also counts as a repeat for img/sprite, which is why the result is queued
    // although this suffix is new.
    std::shared_ptr<TTexture> simple = BestRef("img/sprite", SIMPLEEXT);
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->IsSimple());
    EXPECT_TRUE(simple->HasAlpha()) << "still merged with the mask";
    EXPECT_EQ(TEX_locked.back(), simple);
}

TEST_F(BestRefTest, MissingImageStaysMissingWithoutLoadingAgain) {
    EXPECT_EQ(BestRef("img/nothing", ""), nullptr);
    EXPECT_EQ(refset["img/nothing"], FSTATE_MISSING);
    // The image turns up after the failed look-up. The remembered missing state still answers, for
    // this suffix and for others, so a file added late is not noticed.
    files.Add("img/nothing.png", Png());
    EXPECT_EQ(BestRef("img/nothing", ""), nullptr);
    EXPECT_EQ(BestRef("img/nothing", SLOWEXT), nullptr);
}

// Items 0 to 21 fill the queue exactly, and item 22 is the one too many. The vector holds a second
// reference to each item, so the use counts show what the queue has let go.
TEST(KeepAliveQueue, HoldsTheLatest22AndMovesARepeatToTheEnd) {
    tqueue<std::shared_ptr<int>> queue;
    std::vector<std::shared_ptr<int>> items;
    for (int i = 0; i < 23; ++i) items.push_back(std::make_shared<int>(i));
    for (int i = 0; i < 22; ++i) queue.Push(items[size_t(i)], "item");
    EXPECT_EQ(queue.size(), 22u);

    // A separate shared_ptr to the same object is pushed, so the repeat has to be recognised by
    // the pointer it holds. The order is then 1 to 21 followed by 0.
    queue.Push(std::shared_ptr<int>(items[0]), "again");
    EXPECT_EQ(queue.size(), 22u);
    EXPECT_EQ(queue.back(), items[0]);
    EXPECT_EQ(*queue.begin(), items[1]);

    // Item 1 became the oldest when 0 moved to the end, so 1 is dropped to make room and 0
    // survives.
    queue.Push(items[22], "23rd");
    EXPECT_EQ(queue.size(), 22u);
    EXPECT_EQ(queue.find(items[1]), queue.end());
    EXPECT_EQ(items[1].use_count(), 1) << "the oldest entry let go of its item";
    EXPECT_NE(queue.find(items[0]), queue.end());
}

namespace {

// Three 4x4 frames lie side by side on a 12x4 sheet, one named with .png, one with .jpg and one
// without an ending. No image is called walk, so the picture can only come from the img element.
char const kFramesXml[] =
    "<sequence name=\"walk\" source=\"walk.psd\">"
    "<img name=\"sheet.png\" w=\"12\" h=\"4\"/>"
    "<framelist>"
    "<frame name=\"a.png\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/>"
    "<frame name=\"b.jpg\" x=\"4\" y=\"0\" w=\"4\" h=\"4\"/>"
    "<frame name=\"c\" x=\"8\" y=\"0\" w=\"4\" h=\"4\"/>"
    "</framelist></sequence>";

class BestAnimatedRefTest : public BestRefTest {
protected:
    void SetUp() override {
        BestRefTest::SetUp();
        files.Add("anims/sheet.png", WritePng(12, 4, [](int, int) { return Solid(1, 2, 3); }));
        files.Add("anims/walk.xml", kFramesXml);
    }
};

}  // namespace

TEST_F(BestAnimatedRefTest, XmlEndingIsDroppedAndTheDescriptionsImageIsTheFallback) {
    std::shared_ptr<TAnimatedTexture> anim = BestAnimatedRef("anims/walk.xml");
    ASSERT_NE(anim, nullptr);
    // Unlike a plain image, an animation is queued on its first look-up.
    EXPECT_EQ(ATEX_locked.back(), anim);
    EXPECT_EQ(BestAnimatedRef("anims/walk"), anim);
}

TEST_F(BestAnimatedRefTest, UnloadableAnimationQueuesNull) {
    // With a real animation at the back, the null found there afterwards must have been pushed by
    // the failed look-up.
    ATEX_locked.Push(BestAnimatedRef("anims/walk"), "a real one first");
    EXPECT_EQ(BestAnimatedRef("anims/none.xml"), nullptr);
    EXPECT_EQ(ATEX_locked.back(), nullptr);
}

TEST_F(BestAnimatedRefTest, FrameNamesAreFoundWithOrWithoutTheirImageEnding) {
    std::shared_ptr<TAnimatedTexture> anim = BestAnimatedRef("anims/walk");
    ASSERT_NE(anim, nullptr);
    struct {
        // "b" has to match the frame stored as "b.jpg", and "b.jpg" has to match it too. A name
        // not in the list, or no animation at all, gives kNoFrame.
        char const* name;
        uint32_t frame;
    } const cases[] = {{"a", 0}, {"b", 1}, {"c", 2}, {"b.jpg", 1}, {"d", kNoFrame}};
    for (auto const& c : cases) EXPECT_EQ(BestFrameByName(anim, c.name), c.frame) << c.name;
    EXPECT_EQ(BestFrameByName(nullptr, "a"), kNoFrame);
}
