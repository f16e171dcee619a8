// One frame drawn by the window manager through the real renderer on an offscreen GL context:
// windows draw in their own coordinates and are cut off at their parent's area.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
#include "windows/modalwindow.h"
#include "windows/screen.h"
#include "foundation/timer.h"
#include "windows/windowmanager.h"
#include "windows/windowmanagerhost.h"

namespace {

uint32_t gGLNow = 1000;
uint32_t GLClock() { return gGLNow; }

// Fills its whole client area with one colour.
class TFilled : public TWindow {
public:
    explicit TFilled(TColor colour) : mColour(colour) {}
    void Draw() override { TRenderer::GetInstance()->FillRect(TURect(0, 0, 1000, 1000), mColour); }
    TColor mColour;
};

// Reads the frame back before it is presented.
class TReadingScreen : public TScreen {
public:
    void PostDraw() override {
        for (TPoint p : probes) {
            std::vector<TColor32> pixels;
            TRenderer::GetInstance()->GetDisplayHandler()->ReadPixels(TRect(p.x, p.y, p.x + 1, p.y + 1), &pixels);
            seen.push_back(pixels.empty() ? TColor32() : pixels[0]);
        }
    }
    std::vector<TPoint> probes;
    std::vector<TColor32> seen;
};

// A fresh renderer on a 320 x 240 offscreen context, with a clock the test drives.
class WindowsOnTheRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Create(320, 240)) << "no offscreen GL context";
        TDisplayHost::Set(&context);
        qmSetTimerSource(&GLClock);
        TRenderer::ShutDown();
        renderer = TRenderer::GetInstance();
        renderer->GetDisplayHandler()->SetDisplay(320, 240);
        renderer->SetClippingRectangle(TURect(0, 0, 320, 240));
        renderer->SetOption("fps", "0");
    }
    void TearDown() override {
        TRenderer::ShutDown();
        qmSetTimerSource(nullptr);
        TDisplayHost::Set(nullptr);
    }
    TOffscreenGLContext context;
    TRenderer* renderer = nullptr;
};

}  // namespace

TEST_F(WindowsOnTheRenderer, ChildrenDrawInTheirOwnCoordinatesClippedToTheirParent) {
    {
        TWindowManager manager;
        auto* screen = new TReadingScreen();
        manager.SetScreen(screen);
        EXPECT_EQ(screen->GetWindowWidth(), 320u);
        TWindow* panel = new TFilled(TColor(0, 0, 1, 1));
        screen->AdoptChild(panel, false);
        panel->SetWindowPos(100, 100);
        panel->SetWindowSize(50, 50);
        TWindow* spill = new TFilled(TColor(1, 0, 0, 1));
        panel->AdoptChild(spill, false);
        spill->SetWindowPos(40, 40);  // reaches 60 pixels past the panel's far corner
        spill->SetWindowSize(60, 60);
        screen->probes = {TPoint(10, 10), TPoint(120, 120), TPoint(145, 145), TPoint(155, 155)};
        TEvent idle;
        idle.type = TEvent::kIdle;
        manager.HandleEvent(&idle);
        ASSERT_EQ(screen->seen.size(), 4u);
        EXPECT_EQ(screen->seen[0].Blue(), 0);    // the screen's own clear
        EXPECT_EQ(screen->seen[1].Blue(), 255);  // the panel
        EXPECT_EQ(screen->seen[2].Red(), 255);   // the child, inside the panel
        EXPECT_EQ(screen->seen[3].Red(), 0);     // the child, cut off at the panel's edge
        EXPECT_FALSE(manager.IsScreenInvalid());
    }
}

// A dialog that closes leaves nothing of itself behind: the next frame starts from a defined
// picture, not from whatever the buffer held (here the single offscreen buffer keeps the last
// frame, as a swapped-back buffer may).
TEST_F(WindowsOnTheRenderer, ADialogThatClosesLeavesNoGhostInTheNextFrame) {
    {
        TWindowManager manager;
        manager.SetScreen(new TScreen());
        // A dialog with a blue panel, and over it a second one with a red panel elsewhere.
        auto dialog = [&](char const* name, TColor colour, int32_t x, int32_t y) {
            auto* modal = new TModalWindow();
            modal->SetName(name);
            modal->SetWindowSize(320, 240);
            TWindow* panel = new TFilled(colour);
            modal->AdoptChild(panel, false);
            panel->SetWindowPos(x, y);
            panel->SetWindowSize(40, 30);
            manager.PushModal(modal);
        };
        dialog("beneath", TColor(0, 0, 1, 1), 20, 20);
        dialog("above", TColor(1, 0, 0, 1), 200, 200);
        TEvent idle;
        idle.type = TEvent::kIdle;
        auto frame = [&] {
            gGLNow += 100;
            manager.InvalidateScreen();
            manager.HandleEvent(&idle);
        };
        // The single offscreen buffer holds the frame just shown.
        auto pixel = [&](int32_t x, int32_t y) {
            std::vector<TColor32> pixels;
            renderer->GetDisplayHandler()->ReadPixels(TRect(x, y, x + 1, y + 1), &pixels);
            return pixels.empty() ? TColor32() : pixels[0];
        };
        frame();
        EXPECT_EQ(pixel(210, 210).Red(), 255);
        manager.PopModal(str("above"));
        frame();
        EXPECT_EQ(pixel(210, 210).Red(), 0) << "the closed dialog's panel is still on screen";
        EXPECT_EQ(pixel(30, 30).Blue(), 255);
    }
}
