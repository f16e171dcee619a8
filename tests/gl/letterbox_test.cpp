// Full screen on the desktop's own resolution: the game's picture fitted with its aspect kept,
// the mouse taken back into game coordinates, and the scaled present with its black bands; the
// window's size on a desktop too small for the picture.
#include "glfixture.h"
#include "graphics/letterbox.h"

namespace {
// A pixel of the window's buffer, in GL rows from the bottom of the output.
TColor32 At(int x, int glY) {
    unsigned char rgba[4] = {};
    glReadPixels(x, glY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return TColor32(rgba[0], rgba[1], rgba[2], rgba[3]);
}
}  // namespace

TEST(Letterbox, FitsWithTheAspectKeptAndMapsTheMouseBack) {
    struct Case {
        int32_t outW, outH;
        TRect shown;
        TPoint output, game;
    } const cases[] = {
        {800, 600, {0, 0, 800, 600}, {799, 599}, {799, 599}},            // windowed: as it is
        {1920, 1080, {240, 0, 1680, 1080}, {960, 540}, {400, 300}},      // bars left and right
        {1920, 1080, {240, 0, 1680, 1080}, {240, 0}, {0, 0}},
        {1920, 1080, {240, 0, 1680, 1080}, {1679, 1079}, {799, 599}},
        {1920, 1080, {240, 0, 1680, 1080}, {100, 540}, {-78, 300}},      // on a band: outside
        {1920, 1080, {240, 0, 1680, 1080}, {1700, 540}, {811, 300}},
        {1280, 1024, {0, 32, 1280, 992}, {640, 512}, {400, 300}},       // bars above and below
        {1280, 1024, {0, 32, 1280, 992}, {0, 10}, {0, -14}},
        {1600, 1200, {0, 0, 1600, 1200}, {1599, 1199}, {799, 599}},      // same aspect, doubled
        {640, 480, {0, 0, 640, 480}, {320, 240}, {400, 300}},            // a smaller desktop
        {640, 360, {80, 0, 560, 360}, {320, 180}, {400, 300}},          // smaller, bars beside
        {609, 457, {0, 0, 609, 457}, {304, 228}, {399, 299}},            // a window shrunk to fit
    };
    for (Case const& c : cases) {
        TLetterbox box = TLetterbox::Fit(800, 600, c.outW, c.outH);
        EXPECT_EQ(box.shown, c.shown) << c.outW << "x" << c.outH;
        TPoint game = box.ToGame(c.output);
        EXPECT_EQ(game.x, c.game.x) << c.outW << "x" << c.outH << " at " << c.output.x;
        EXPECT_EQ(game.y, c.game.y) << c.outW << "x" << c.outH << " at " << c.output.y;
    }
    EXPECT_TRUE(TLetterbox::Fit(800, 600, 800, 600).IsIdentity());
    EXPECT_FALSE(TLetterbox::Fit(800, 600, 1920, 1080).IsIdentity());
}

// Window mode: the picture's own size unless the desktop's usable area (less the window's frame)
// is smaller, then the largest size with its aspect that fits.
TEST(Letterbox, WindowSizeShrinksOnlyOnADesktopTooSmallForThePicture) {
    struct Case {
        int32_t areaW, areaH;
        TPoint size;
    } const cases[] = {
        {1024, 768, {800, 600}},  // room to spare: as it is
        {800, 600, {800, 600}},   // exactly room
        {0, 0, {800, 600}},       // unknown area
        {640, 480, {640, 480}},   // same aspect, smaller
        {636, 457, {609, 457}},   // 640 x 480 less a frame: the height decides
        {1024, 560, {747, 560}},  // only too low
        {700, 1000, {700, 525}},  // only too narrow
    };
    for (Case const& c : cases)
        EXPECT_EQ(TLetterbox::WindowSize(800, 600, c.areaW, c.areaH), c.size) << c.areaW << "x" << c.areaH;
}

// A 320 x 160 picture shown on a 640 x 480 output: doubled, with 80-pixel black bands above and
// below. Read in GL rows from the bottom of the output.
TEST_F(GLTest, PresentOnALargerOutputScalesThePictureToFitWithBlackBands) {
    handler->SetDisplay(320, 160);
    renderer->SetClippingRectangle(TURect(0, 0, 320, 160));
    sContext->SetOutputSize(kWidth, kHeight);
    ASSERT_TRUE(renderer->BeginDraw(false));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->FillRect(TURect(0, 0, 160, 160), TColor(1, 0, 0, 1));
    renderer->FillRect(TURect(160, 0, 320, 160), TColor(0, 1, 0, 1));
    renderer->FillRect(TURect(0, 0, 320, 10), TColor(0, 0, 1, 1));  // the picture's top rows
    renderer->End2d();
    renderer->EndDraw(true);
    sContext->SetOutputSize(0, 0);
    EXPECT_TRUE(ColourNear(At(320, 40), 0, 0, 0));      // the band below
    EXPECT_TRUE(ColourNear(At(320, 440), 0, 0, 0));     // the band above
    EXPECT_TRUE(ColourNear(At(100, 200), 255, 0, 0));   // the left half, doubled
    EXPECT_TRUE(ColourNear(At(540, 200), 0, 255, 0));   // the right half
    EXPECT_TRUE(ColourNear(At(320, 395), 0, 0, 255));   // the top rows stay at the top
}

// Full screen on a desktop smaller than the picture: a 1280 x 720 picture on the 640 x 480
// window is drawn whole off the window and shown halved, with 60-pixel bands above and below;
// its far corner is not lost.
TEST_F(GLTest, PresentOnASmallerOutputScalesThePictureDownWhole) {
    handler->SetDisplay(1280, 720);
    renderer->SetClippingRectangle(TURect(0, 0, 1280, 720));
    sContext->SetOutputSize(kWidth, kHeight);
    for (int frame = 0; frame < 2; ++frame) {  // the second frame keeps the first's picture
        ASSERT_TRUE(renderer->BeginDraw(frame == 1));
        ASSERT_TRUE(renderer->Begin2d());
        if (frame == 0) {
            renderer->FillRect(TURect(0, 0, 640, 720), TColor(1, 0, 0, 1));
            renderer->FillRect(TURect(640, 0, 1280, 720), TColor(0, 1, 0, 1));
            renderer->FillRect(TURect(0, 0, 1280, 20), TColor(0, 0, 1, 1));  // the picture's top rows
        }
        renderer->FillRect(TURect(1200, 680, 1280, 720), TColor(1, 1, 1, 1));  // its far corner
        renderer->End2d();
        renderer->EndDraw(true);
    }
    sContext->SetOutputSize(0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    EXPECT_TRUE(ColourNear(At(320, 30), 0, 0, 0));       // the band below
    EXPECT_TRUE(ColourNear(At(320, 450), 0, 0, 0));      // the band above
    EXPECT_TRUE(ColourNear(At(100, 240), 255, 0, 0));    // the left half, halved
    EXPECT_TRUE(ColourNear(At(540, 240), 0, 255, 0));    // the right half
    EXPECT_TRUE(ColourNear(At(320, 415), 0, 0, 255));    // the top rows stay at the top
    EXPECT_TRUE(ColourNear(At(630, 65), 255, 255, 255)); // the far corner, bottom right
}
