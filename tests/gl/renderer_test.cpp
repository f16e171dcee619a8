// The renderer's brackets and their misuse, the clipping stack, the frame rate and the overlay.
#include <gmock/gmock.h>

#include "glfixture.h"

using ::testing::HasSubstr;

namespace {
// Drives the renderer through the fixture's renderer and handler pointers, and checks its state
// queries, its clip stack, its frame rate and the text it writes to stderr. Blocks are opened and
// closed in the wrong order on purpose, with the capture started just before the calls whose log
// matters; reading the captured text also ends the capture. Time is moved by hand through
// gFakeNow, which makes the expected rates exact. Tests that need a renderer in its first state
// shut it down and store the new instance in the fixture's pointers.
TColor const kBlack(0, 0, 0, 1);
}

TEST_F(GLTest, Begin2dOutsideAFrameIsRefusedAndDrawingLogsAndDrawsNothing) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(renderer->Begin2d());
    TTransformedLitVert verts[4];
    renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(verts, 4));
    uint16_t indices[3] = {0, 1, 2};
    renderer->DrawIndexedVertices(TRenderer::kDrawTriangles, TVertexSet(verts, 4), indices, 3);
    renderer->End2d();
    std::string log = testing::internal::GetCapturedStderr();
    // The four refusals share one capture, hence a search for each message in place of a
    // comparison of the whole log.
    EXPECT_THAT(log, HasSubstr("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!\n"));
    EXPECT_THAT(log, HasSubstr("DrawVertices called when not in Begin2d or Begin3d state\n"));
    EXPECT_THAT(log, HasSubstr("DrawIndexedVertices called when not in Begin2d or Begin3d state\n"));
    EXPECT_THAT(log, HasSubstr("End2d called when not in Begin2d state\n"));
    EXPECT_FALSE(renderer->In2d());
}

TEST_F(GLTest, Begin2dTwiceIsRefusedAndOneEnd2dEndsIt) {
    ASSERT_TRUE(renderer->BeginDraw(false));
    EXPECT_TRUE(renderer->InDraw());
    EXPECT_TRUE(renderer->Begin2d());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(renderer->Begin2d());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Begin2d called when already in Begin2d state\n");
    EXPECT_TRUE(renderer->In2d());
    // The refused Begin2d is not counted as a nested one, so a single End2d is enough to leave the
    // 2d state.
    renderer->End2d();
    EXPECT_FALSE(renderer->In2d());
    renderer->EndDraw(false);
    EXPECT_FALSE(renderer->InDraw());
}

TEST_F(GLTest, End2dAfterTheFrameLogsAndStillLeaves2d) {
    ASSERT_TRUE(renderer->BeginDraw(false));
    ASSERT_TRUE(renderer->Begin2d());
    // The frame ends with its 2d block still open. End2d must clear that state even though it logs
    // an error, or the next frame's Begin2d would be refused as a second one.
    renderer->EndDraw(false);
    testing::internal::CaptureStderr();
    renderer->End2d();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Calling End2d after EndDraw or EndRenderTarget!\n");
    EXPECT_FALSE(renderer->In2d());
}

TEST_F(GLTest, RenderTargetsAreRefusedInsideFramesForSimpleAndOversizedTextures) {
    auto texture = TTexture::Create(32, 32, true);
    ASSERT_TRUE(texture);
    ASSERT_TRUE(renderer->BeginDraw(false));
    EXPECT_FALSE(renderer->BeginRenderTarget(texture, TRenderer::kTargetOpaque));
    EXPECT_TRUE(handler->RenderTargetIsScreen());
    renderer->EndDraw(false);

    // The same texture is accepted once the frame is over, which shows that the open frame caused
    // the refusal above.
    ASSERT_TRUE(renderer->BeginRenderTarget(texture, TRenderer::kTargetOpaque));
    EXPECT_FALSE(renderer->BeginRenderTarget(texture, TRenderer::kTargetOpaque));
    renderer->EndRenderTarget();
    EXPECT_FALSE(renderer->InDraw());

    // The texture has just served as a target, so the flag alone makes the difference here.
    texture->GetTextureData()->SetFlag(TTextureData::kSimple, true);
    EXPECT_FALSE(renderer->BeginRenderTarget(texture, TRenderer::kTargetOpaque));

    // One side too long is enough: 1024 exceeds the display's 640 while 32 is well below 480.
    auto wide = TTexture::Create(1024, 32, true);
    ASSERT_TRUE(wide);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(renderer->BeginRenderTarget(wide, TRenderer::kTargetOpaque));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("larger than the 640x480 display"));
    // A refused call must leave no half-open block and no changed target behind.
    EXPECT_FALSE(renderer->InDraw());
    EXPECT_TRUE(handler->RenderTargetIsScreen());
}

TEST_F(GLTest, ClipStackKeepsItsBottomEntry) {
    // A new instance starts with an empty stack, for which the zero rectangle is reported and a
    // pop does nothing.
    TRenderer::ShutDown();
    renderer = TRenderer::GetInstance();
    EXPECT_TRUE(renderer->GetClippingRectangle() == TURect(0, 0, 0, 0));
    renderer->PopClippingRectangle();
    renderer->SetClippingRectangle(TURect(0, 0, 100, 100));  // pushes on an empty stack
    EXPECT_TRUE(renderer->GetClippingRectangle() == TURect(0, 0, 100, 100));
    renderer->PopClippingRectangle();
    EXPECT_TRUE(renderer->GetClippingRectangle() == TURect(0, 0, 100, 100));
    renderer->PushClippingRectangle(TURect(10, 10, 20, 20));
    // One pop after this brings back 100 x 100. Had the call pushed, that pop would have uncovered
    // the 10, 10, 20, 20 entry instead.
    renderer->SetClippingRectangle(TURect(5, 5, 50, 50));  // replaces the top
    EXPECT_TRUE(renderer->GetClippingRectangle() == TURect(5, 5, 50, 50));
    renderer->PopClippingRectangle();
    EXPECT_TRUE(renderer->GetClippingRectangle() == TURect(0, 0, 100, 100));
}

TEST_F(GLTest, SimpleTexturesAreNeverBound) {
    auto texture = TTexture::Create(8, 8, false);
    renderer->SetTexture(texture);
    EXPECT_EQ(renderer->GetTexture(), texture);
    texture->GetTextureData()->SetFlag(TTextureData::kSimple, true);
    // Only the flag has changed since the same pointer was last set, so this call must not be
    // skipped as a repeat.
    renderer->SetTexture(texture);
    EXPECT_EQ(renderer->GetTexture(), nullptr);
}

TEST_F(GLTest, FrameRateCountsTheIntervalsBetweenTheFramesKept) {
    renderer->SetOption("fps", "1");
    gFakeNow = 5000;
    testing::internal::CaptureStderr();
    for (int frame = 1; frame <= 14; ++frame) {
        ASSERT_TRUE(renderer->BeginDraw(false));
        renderer->EndDraw(false);
        gFakeNow += 10;
    }
    EXPECT_EQ(renderer->GetFrameRate(), 0);
    // Frame 1 was at 5000 and this one is at 5140: 14 intervals in 0.14 s make 100. Dividing the
    // 15 frames by that time would give about 107.
    ASSERT_TRUE(renderer->BeginDraw(false));
    renderer->EndDraw(false);  // the 15th frame: 14 intervals of 10 ms
    EXPECT_FLOAT_EQ(renderer->GetFrameRate(), 100);
    for (int frame = 16; frame <= 30; ++frame) {
        gFakeNow += 20;
        ASSERT_TRUE(renderer->BeginDraw(false));
        renderer->EndDraw(false);
    }
    // Only the newer frames count: all the 29 intervals since the start, in 440 ms, would give
    // about 66. This rate is reached at 5440, just 300 ms after the logged one, so it adds no
    // line.
    EXPECT_FLOAT_EQ(renderer->GetFrameRate(), 50);
    // The log waits a second between lines.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fps: 100.000000\n");
}

TEST_F(GLTest, FramesInTheSameMillisecondGiveNoInfiniteRate) {
    renderer->SetOption("fps", "1");
    gFakeNow = 5000;
    testing::internal::CaptureStderr();
    // The clock stands still, so the 14 intervals add up to 0 ms. The rate has to stay at 0 and
    // unlogged where a plain division would give infinity.
    for (int frame = 1; frame <= 15; ++frame) {
        ASSERT_TRUE(renderer->BeginDraw(false));
        renderer->EndDraw(false);
    }
    EXPECT_EQ(renderer->GetFrameRate(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GLTest, BackEndLogsTheFrameRateOnlyWithTheEnvironmentVariable) {
    // The value is empty: it is enough that the variable exists.
    setenv("TINDERLOFT_SHOWFPS", "", 1);
    TRenderer::ShutDown();
    renderer = TRenderer::GetInstance();
    handler = TGLDisplayHandler::GetInstance();
    handler->SetDisplay(kWidth, kHeight);
    // With the option off, the lines can come only from the variable.
    renderer->SetOption("fps", "0");
    gFakeNow = 3000;
    testing::internal::CaptureStderr();
    for (int frame = 1; frame <= 30; ++frame) {
        ASSERT_TRUE(renderer->BeginDraw(false));
        renderer->EndDraw(false);
        gFakeNow += 25;
    }
    // Removing the variable after frame 30 does not stop the line at frame 60. Frame 45 is only
    // 750 ms after the first line and logs nothing; frame 60 is 1125 ms after it, and frames 75
    // and 90 again come too soon.
    unsetenv("TINDERLOFT_SHOWFPS");
    for (int frame = 31; frame <= 100; ++frame) {
        ASSERT_TRUE(renderer->BeginDraw(false));
        renderer->EndDraw(false);
        gFakeNow += 25;
    }
    std::string log = testing::internal::GetCapturedStderr();
    // Lines at the 15th frame (14 x 25 ms) and the 60th, more than a second later; the
    // variable is looked up once, at the first frame.
    EXPECT_EQ(log, "fps: 40.000000\nfps: 40.000000\n");
}

TEST_F(GLTest, PostDrawFunctionRunsFirstInEndDraw) {
    // Static, so that the lambda can reach it without a capture.
    static int calls = 0;
    gPostDrawFunc = [] { ++calls; };
    ASSERT_TRUE(renderer->BeginDraw(false));
    renderer->EndDraw(false);
    // The hook is a global and would otherwise still run in later tests.
    gPostDrawFunc = nullptr;
    EXPECT_EQ(calls, 1);
}

TEST_F(GLTest, OverlayClearsItsCornerAndFormatsItsText) {
    BeginFrame(TColor(1, 1, 1, 1));
    renderer->End2d();
    renderer->ToggleHUD();
    renderer->EndDraw(false);
    TColor32 corner = Pixel(10, 10);
    EXPECT_TRUE(ColourNear(corner, 0, 0, 0));
    // Alpha 0 along with black shows that the corner was cleared, not painted over with opaque
    // black.
    EXPECT_EQ(corner.Alpha(), 0);
    EXPECT_TRUE(ColourNear(Pixel(300, 64), 255, 255, 255));
    EXPECT_EQ(str::getFormatted("%s", renderer->GetOverlayText().c_str()),
              str("Tinderloft Version 4.0.23.1<br>0.000000 FPS<tab pos='150'>Sprites: 0<br>Mem: 0kB"
                  "<tab pos='150'>TexMem: 0kB<br>MaxMem: 0kB<tab pos='150'>MaxTexMem: 0kB<br>"));
}
