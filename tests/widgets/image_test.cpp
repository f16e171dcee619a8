// The picture widget: its size from the texture and the description, its opaque flag, and what
// it draws (read back from the screen).
#include "widgets/image.h"
#include "widgetfixture.h"

namespace {

// The tests make TImage widgets from descriptions and check the window size, the opaque flag and
// the pixels that reach the screen. The fixture supplies wide.png, red on the left and blue on the
// right, so that mirroring and turning can be seen, and odd.png, whose odd sides expose rounding.
// Frames are cleared to kGrey; a pixel that still reads 100, 150, 200 was not drawn on.
TColor const kGrey(100 / 255.0f, 150 / 255.0f, 200 / 255.0f, 1);

class ImageTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        AddImage("wide.png", 100, 50, Solid(255, 0, 0), Solid(0, 0, 255));
        AddImage("odd.png", 101, 51);
    }

    // The frame stays open so that the caller can read pixels from it; the caller has to finish
    // with EndFrame.
    void DrawAlone(TImage* image) {
        BeginFrame(kGrey);
        image->Draw();
    }
};

TEST_F(ImageTest, SizeFollowsTheScaledTextureAndTheDescriptionSizesOnlyAnEmptyImage) {
    // A loaded texture decides the size, after scaling and, for rotate, with the sides swapped; w
    // and h count only when there is none. A mask alone gives no texture, so its 30 x 20 stands.
    struct Case {
        char const* description;
        unsigned w, h;
    } const cases[] = {
        {"{ image = 'wide.png' }", 100, 50},
        {"{ image = 'odd.png', scale = 0.5 }", 51, 26},  // 50.5 and 25.5 round up
        {"{ image = 'wide.png', rotate = true }", 50, 100},
        {"{ image = 'wide.png', w = 30, h = 20 }", 100, 50},  // placement keeps a known size
        {"{ mask = 'wide.png', w = 30, h = 20 }", 30, 20},
        {"{ image = 'wide.png', autoscale = true, scale = 2 }", 200, 100},  // autoscale not read
        {"{ image = 'wide.png', autoscale = true }", 100, 50},  // no display to fit: own size
    };
    for (Case const& c : cases) {
        TImage* image = Make(new TImage(), c.description);
        EXPECT_EQ(image->GetWindowWidth(), c.w) << c.description;
        EXPECT_EQ(image->GetWindowHeight(), c.h) << c.description;
    }
}

// The height factor is used if it is above 1, otherwise the width factor, in an 800 x 600 area.
// For 1600 x 300, 600 / 300 = 2 wins although the width then overflows. For 400 x 1200, 600 / 1200
// = 0.5 does not enlarge, so 800 / 400 = 2 is taken. An empty size gives 1 instead of a division
// by zero.
TEST(ImageFitScale, TheHeightDecidesWhenItEnlargesElseTheWidth) {
    struct Case {
        unsigned w, h;
        float scale;
    } const cases[] = {{400, 300, 2.0f}, {1600, 1200, 0.5f}, {1600, 300, 2.0f}, {400, 1200, 2.0f}, {0, 0, 1.0f}};
    for (Case const& c : cases) EXPECT_FLOAT_EQ(TImage::FitScale(800, 600, c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST_F(ImageTest, AMaskWithoutAnImageGivesNoTextureAndDrawsNothing) {
    TImage* image = Make(new TImage(), "{ mask = 'wide.png', w = 30, h = 20 }");
    EXPECT_EQ(image->GetTexture(), nullptr);
    DrawAlone(image);
    // The point lies inside the 30 x 20 window, yet the background shows through.
    EXPECT_TRUE(ColourNear(Pixel(5, 5), 100, 150, 200));
    EndFrame();
}

TEST_F(ImageTest, RotatingResizesOnlyWhenTheStateChanges) {
    TImage* image = Make(new TImage(), "{ image = 'wide.png' }");
    image->SetRotate(true);
    EXPECT_EQ(image->GetWindowWidth(), 50u);
    EXPECT_EQ(image->GetWindowHeight(), 100u);
    // An odd size serves as a marker: if the repeated SetRotate(true) recomputed anything, the
    // width would return to 50. Turning rotation off does recompute from the texture and
    // overwrites the marker.
    image->SetWindowSize(7, 7);
    image->SetRotate(true);  // unchanged: the size stays as set
    EXPECT_EQ(image->GetWindowWidth(), 7u);
    image->SetRotate(false);
    EXPECT_EQ(image->GetWindowWidth(), 100u);
}

TEST_F(ImageTest, OpaqueOnlyAtFullAlphaWithATextureWithoutAlpha) {
    TImage* plain = Make(new TImage(), "{ image = 'wide.png' }");
    EXPECT_TRUE(plain->GetFlags() & TWindow::kOpaque);
    // SetAlpha updates the flag in both directions, so it must not be treated as fixed at
    // creation.
    plain->SetAlpha(0.5f);
    EXPECT_FALSE(plain->GetFlags() & TWindow::kOpaque);
    plain->SetAlpha(1.0f);
    EXPECT_TRUE(plain->GetFlags() & TWindow::kOpaque);

    TImage* forced = Make(new TImage(), "{ image = 'odd.png', alpha = true }");
    EXPECT_FALSE(forced->GetFlags() & TWindow::kOpaque);
    forced->SetAlpha(1.0f);  // the forced alpha channel keeps it see-through
    EXPECT_FALSE(forced->GetFlags() & TWindow::kOpaque);

    // Full alpha is not enough either: without a texture nothing covers the window.
    TImage* empty = Make(new TImage(), "{ w = 10, h = 10 }");
    empty->SetAlpha(1.0f);
    EXPECT_FALSE(empty->GetFlags() & TWindow::kOpaque);
}

TEST_F(ImageTest, DrawsAtItsTopLeftScaledAndMirrored) {
    TImage* image = Make(new TImage(), "{ image = 'wide.png' }");
    DrawAlone(image);
    EXPECT_TRUE(ColourNear(Pixel(5, 5), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(95, 45), 0, 0, 255));
    // The image is 100 wide from x = 0, so 105 is just past it.
    EXPECT_TRUE(ColourNear(Pixel(105, 5), 100, 150, 200));
    EndFrame();

    image->SetDrawFlags(TImage::kMirrorHorizontal);
    DrawAlone(image);
    EXPECT_TRUE(ColourNear(Pixel(5, 5), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Pixel(95, 45), 255, 0, 0));
    EndFrame();

    image->SetDrawFlags(0);
    // Half of 100 x 50 is 50 x 25: x = 45 is still inside and x = 55 is background, where the
    // unscaled image would have been blue.
    image->SetTexture(image->GetTexture(), 0.5f);
    DrawAlone(image);
    EXPECT_TRUE(ColourNear(Pixel(45, 20), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Pixel(55, 20), 100, 150, 200));
    EndFrame();
}

TEST_F(ImageTest, ARotatedImageIsDrawnTurnedInsideItsWindow) {
    TImage* image = Make(new TImage(), "{ image = 'wide.png', rotate = true }");
    DrawAlone(image);
    // The texture's left half (red) and right half (blue) run down the 50 x 100 window.
    EXPECT_TRUE(ColourNear(Pixel(25, 10), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(25, 90), 0, 0, 255));
    // This point would be covered by the unturned 100 x 50 image, but is outside the turned 50 x
    // 100 one.
    EXPECT_TRUE(ColourNear(Pixel(75, 25), 100, 150, 200));
    EndFrame();
}

TEST_F(ImageTest, AMissingImageIsLoggedAndLeavesAnEmptyWindow) {
    ::testing::internal::CaptureStderr();
    TImage* image = Make(new TImage(), "{ image = 'missing.png', w = 10, h = 10 }");
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("missing.png"), std::string::npos);
    EXPECT_EQ(image->GetTexture(), nullptr);
    // With no texture to give a size, the description's w is used.
    EXPECT_EQ(image->GetWindowWidth(), 10u);
}

}  // namespace
