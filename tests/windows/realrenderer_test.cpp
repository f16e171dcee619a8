// One frame drawn by the window manager through the real renderer on an offscreen GL context:
// windows draw in their own coordinates and are cut off at their parent's area.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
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

}  // namespace

TEST(WindowsOnTheRenderer, ChildrenDrawInTheirOwnCoordinatesClippedToTheirParent) {
    TOffscreenGLContext context;
    ASSERT_TRUE(context.Create(320, 240)) << "no offscreen GL context";
    TDisplayHost::Set(&context);
    qmSetTimerSource(&GLClock);
    TRenderer::ShutDown();
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->GetDisplayHandler()->SetDisplay(320, 240);
    renderer->SetClippingRectangle(TURect(0, 0, 320, 240));
    renderer->SetOption("fps", "0");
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
    TRenderer::ShutDown();
    qmSetTimerSource(nullptr);
    TDisplayHost::Set(nullptr);
}
