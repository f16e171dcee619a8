// The application window: made by the first SetDisplay with an OpenGL context that draws,
// switched between window and full screen, and the fatal report when no context can be made.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "linux/platformdata.h"
#include "platformfixture.h"
#include "graphics/renderer.h"
#include "text/fontdata.h"
#include "text/minivecdraw.h"
#include "windows/screen.h"
#include "graphics/systemcursor.h"
#include "graphics/texture.h"
#include "windows/windowmanager.h"

namespace {

struct WindowSeen {
    bool open = false, fullscreenAfterToggle = false, fullscreenAfterSecond = true;
    uint32_t windowId = 0, windowIdAfter = 0;
    unsigned width = 0, height = 0;
    unsigned char pixel[4] = {};
    unsigned char firstFrame[4] = {1, 1, 1, 1};
    unsigned char rendered[4] = {};
    int depthBits = -1;  // colour only: 3-D drawing brings its own depth buffer
    TRect screenRect;
};
WindowSeen gWindow;

void WindowMain(TPlatform* platform, char const*) {
    platform->SetDisplay(320, 240, false);
    TPlatformData* data = platform->GetData();
    gWindow.open = data->mWindow.IsOpen();
    TWindowManager* windowManager = platform->GetWindowManager();
    ASSERT_NE(windowManager, nullptr);
    ASSERT_NE(windowManager->GetScreen(), nullptr);
    gWindow.screenRect = windowManager->GetScreen()->GetRect();
    gWindow.windowId = data->mWindow.GetId();
    bool fullscreen = true;
    platform->GetDisplay(&gWindow.width, &gWindow.height, &fullscreen);

    // The first SetDisplay drew one black frame; it is still in the single offscreen buffer.
    ASSERT_TRUE(data->BeginDraw(false));
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, gWindow.firstFrame);
    data->EndDraw(false);

    TRenderer* renderer = TRenderer::GetInstance();
    ASSERT_TRUE(renderer->BeginDraw(false));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->FillRect(TURect(TRect(0, 0, 320, 240)), TColor(1, 0, 0, 1));
    renderer->End2d();
    glReadPixels(300, 200, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, gWindow.rendered);
    renderer->EndDraw(true);

    ASSERT_TRUE(data->BeginDraw(false));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, gWindow.pixel);
    data->EndDraw(true);
    data->SwapBuffers();
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &gWindow.depthBits);

    EXPECT_TRUE(platform->SetFullscreen(true));
    gWindow.fullscreenAfterToggle = platform->IsFullscreen();
    EXPECT_TRUE(platform->SetFullscreen(false));
    gWindow.fullscreenAfterSecond = platform->IsFullscreen();
    platform->SetDisplay(320, 240, false);
    gWindow.windowIdAfter = data->mWindow.GetId();
}

using Window = PlatformFixture;

TEST_F(Window, FirstSetDisplayOpensAWindowWhoseFramesClearAndSwap) {
    Run({}, WindowMain);
    EXPECT_TRUE(gWindow.open);
    EXPECT_EQ(gWindow.width, 320u);
    EXPECT_EQ(gWindow.height, 240u);
    EXPECT_EQ(gWindow.firstFrame[0], 0);
    EXPECT_EQ(gWindow.firstFrame[1], 0);
    EXPECT_EQ(gWindow.firstFrame[2], 0);
    EXPECT_EQ(gWindow.rendered[0], 255);
    EXPECT_EQ(gWindow.rendered[1], 0);
    EXPECT_EQ(gWindow.pixel[0], 0);
    EXPECT_EQ(gWindow.pixel[1], 255);
    EXPECT_EQ(gWindow.pixel[2], 0);
    EXPECT_EQ(gWindow.depthBits, 0);
    EXPECT_TRUE(gWindow.fullscreenAfterToggle);
    EXPECT_FALSE(gWindow.fullscreenAfterSecond);
    EXPECT_EQ(gWindow.screenRect, TRect(0, 0, 320, 240));
    EXPECT_EQ(gWindow.windowIdAfter, gWindow.windowId);  // a second call makes no new window
}

void TitledMain(TPlatform* platform, char const*) {
    platform->SetWindowTitle("Tinderloft \xc3\xa9");
    platform->SetDisplay(64, 48, false);
    EXPECT_STREQ(SDL_GetWindowTitle(platform->GetData()->mWindow.GetSdlWindow()), "Tinderloft \xc3\xa9");
    platform->SetWindowTitle("Second");
    EXPECT_STREQ(SDL_GetWindowTitle(platform->GetData()->mWindow.GetSdlWindow()), "Second");
    EXPECT_FALSE(platform->StringToClipboard("text"));
    EXPECT_TRUE(platform->StringFromClipboard().empty());
    EXPECT_EQ(platform->GetCursorMode(), 0);
    platform->ShowCursor(false);
    EXPECT_FALSE(platform->GetData()->mCursorShown);
    platform->ShowCursor(true);
    EXPECT_TRUE(platform->GetData()->mCursorShown);
}

TEST_F(Window, TitleIsSetBeforeAndAfterTheWindowExists) { Run({}, TitledMain); }

void NoContextMain(TPlatform* platform, char const*) { platform->SetDisplay(64, 48, false); }

TEST_F(Window, NoContextEndsTheProcessWithMinusTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            Run({}, NoContextMain);
        },
        testing::ExitedWithCode(254), "aglGetError .+ in file .+platformdisplay.cpp at line [0-9]+");
}

}  // namespace

namespace {

uint32_t gCursorPixels[3] = {};
unsigned gCursorSize[2] = {};
bool gPngLoads = false, gRasteriserKept = false, gFontCacheShared = false;

void CursorMain(TPlatform* platform, char const*) {
    platform->SetDisplay(64, 48, false);
    TQmMiniVecDraw* rasteriser = TQmMiniVecDraw::GetShared();
    platform->SetDisplay(64, 48, false);
    gRasteriserKept = rasteriser && rasteriser == TQmMiniVecDraw::GetShared() &&
                      rasteriser == platform->GetData()->mRasteriser;
    gFontCacheShared = TFontData::GetShared() == &platform->GetData()->mFontData;
    gPngLoads = TTexture::GetSimple("__systemcursor__.png") != nullptr;
    std::shared_ptr<TTexture> cursor = qmSystemCursorTexture();
    ASSERT_TRUE(cursor);
    gCursorSize[0] = cursor->GetWidth();
    gCursorSize[1] = cursor->GetHeight();
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(cursor->Lock(&pixels, &pitch));
    gCursorPixels[0] = pixels[0];              // (0, 0): outside the arrow
    gCursorPixels[1] = pixels[pitch + 1];      // (1, 1): the tip, outline
    gCursorPixels[2] = pixels[5 * pitch + 3];  // (3, 5): inside, fill
    cursor->Unlock();
}

TEST_F(Window, FirstSetDisplayMakesTheRasteriserAndTheCursorImageLoads) {
    Run({}, CursorMain);
    EXPECT_TRUE(gRasteriserKept);
    EXPECT_TRUE(gFontCacheShared);
    EXPECT_TRUE(gPngLoads);
    EXPECT_EQ(TQmMiniVecDraw::GetShared(), nullptr);  // gone with the platform
    EXPECT_EQ(gCursorSize[0], unsigned(qmSystemCursorWidth()));
    EXPECT_EQ(gCursorSize[1], unsigned(qmSystemCursorHeight()));
    EXPECT_EQ(gCursorPixels[0] >> 24, 0u);
    EXPECT_EQ(gCursorPixels[1], 0xFF000000u);
    EXPECT_EQ(gCursorPixels[2], 0xFFFFFFFFu);
}

}  // namespace

namespace {

struct SwapSeen {
    bool switchedAtStart = false, switchedWhenHidden = false, fullscreenWhenHidden = false,
         switchedWhenShown = false, stillSwitchedAfterNoop = false;
};
SwapSeen gSwap;

void SwapMain(TPlatform* platform, char const*) {
    TPlatformData* data = platform->GetData();
    platform->SetDisplay(320, 240, true);
    gSwap.switchedAtStart = data->mWindow.IsDisplaySwitched();
    EXPECT_TRUE(platform->SetFullscreen(true));  // already full screen: nothing changes
    gSwap.stillSwitchedAfterNoop = data->mWindow.IsDisplaySwitched();
    data->SwapDisplayMode();
    gSwap.switchedWhenHidden = data->mWindow.IsDisplaySwitched();
    gSwap.fullscreenWhenHidden = platform->IsFullscreen();
    data->SwapDisplayMode();
    gSwap.switchedWhenShown = data->mWindow.IsDisplaySwitched();
}

// Full screen is on the desktop's own mode: hiding the game has no display mode to give back,
// and the window stays full screen, so it comes back full screen however it is restored.
TEST_F(Window, HiddenFullscreenGameKeepsItsFullScreenWindowAndStaysFullscreen) {
    Run({}, SwapMain);
    if (!gSwap.switchedAtStart) GTEST_SKIP() << "this video driver cannot go full screen";
    EXPECT_TRUE(gSwap.stillSwitchedAfterNoop);
    EXPECT_TRUE(gSwap.switchedWhenHidden);
    EXPECT_TRUE(gSwap.fullscreenWhenHidden);
    EXPECT_TRUE(gSwap.switchedWhenShown);
}

}  // namespace

namespace {

struct RefusedSeen {
    bool asked = false, mouseSeen = false;
    unsigned char corner[4] = {}, centre[4] = {};
    TPoint mouse;
};
RefusedSeen gRefused;

// The game's frame: red with a green square in its top-right corner.
void DrawCornerFrame(unsigned width, unsigned height) {
    TRenderer* renderer = TRenderer::GetInstance();
    ASSERT_TRUE(renderer->BeginDraw(false));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->FillRect(TURect(TRect(0, 0, int32_t(width), int32_t(height))), TColor(1, 0, 0, 1));
    renderer->FillRect(TURect(TRect(int32_t(width) - 20, 0, int32_t(width), 20)), TColor(0, 1, 0, 1));
    renderer->End2d();
    renderer->EndDraw(true);
}

void RefusedFullscreenMain(TPlatform* platform, char const*) {
    TPlatformData* data = platform->GetData();
    platform->SetDisplay(800, 600, true);
    // The offscreen driver reports the desktop's size for a full-screen window but keeps its
    // surface at the size it was made with, as an X server without a window manager does.
    gRefused.asked = data->mWindow.IsDisplaySwitched();
    DrawCornerFrame(800, 600);
    glReadPixels(790, 600 - 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, gRefused.corner);
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, gRefused.centre);

    TSystemEvent event;
    while (data->WaitSystemEvent(0, &event) == TEventHost::kGotEvent) {}  // the switch's own events
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = data->mWindow.GetId();
    motion.motion.x = 790;
    motion.motion.y = 10;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    for (int i = 0; i < 50 && !gRefused.mouseSeen; ++i) {
        if (data->WaitSystemEvent(0, &event) != TEventHost::kGotEvent) continue;
        if (event.kind != TSystemEvent::kMouseMoved) continue;
        gRefused.mouseSeen = true;
        gRefused.mouse = TPoint(event.x, event.y);
    }
}

// Full screen asked for but the drawable kept the game's own size: the picture is shown as it
// is, not scaled for the size the toolkit reports, and the mouse maps one to one.
TEST_F(Window, FullscreenThatKeepsTheGameSizeShowsThePictureUnscaledAndMapsTheMouseOneToOne) {
    Run({}, RefusedFullscreenMain);
    if (!gRefused.asked) GTEST_SKIP() << "this video driver cannot go full screen";
    EXPECT_EQ(gRefused.corner[0], 0);
    EXPECT_EQ(gRefused.corner[1], 255);  // the green corner where the game drew it
    EXPECT_EQ(gRefused.centre[0], 255);
    EXPECT_EQ(gRefused.centre[1], 0);
    ASSERT_TRUE(gRefused.mouseSeen);
    EXPECT_EQ(gRefused.mouse, TPoint(790, 10));
}

}  // namespace
