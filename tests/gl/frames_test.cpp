// Frames, render targets in their five modes, frame capture and the drawn cursor.
#include "glfixture.h"
#include "gl/glstateprobe.h"

namespace {
TColor const kGrey(100 / 255.0f, 150 / 255.0f, 200 / 255.0f, 1);
TColor32 const kRed(255, 0, 0, 255);
}  // namespace

// After a swap the back buffer holds nothing defined, so a frame starts from transparent black;
// one that asks to start from the shown frame gets exactly that frame back. (The offscreen
// surface is single-buffered, so the shown frame is checked first.)
TEST_F(GLTest, BeginDrawStartsFromBlackOrFromTheShownFrame) {
    BeginFrame(TColor(1, 0, 0, 1));
    // The green mark sits in the bottom-left corner, so a frame brought back upside down would
    // show red at (5, 475).
    renderer->FillRect(TURect(0, 470, 10, 480), TColor(0, 1, 0, 1));
    renderer->End2d();
    renderer->EndDraw(true);  // shows the frame

    ASSERT_TRUE(renderer->BeginDraw(true));
    // Read before anything else is drawn, so that an error from bringing the frame back is not put
    // down to later calls.
    EXPECT_EQ(TGLStateProbe::Error(), str("GL_NO_ERROR"));
    EXPECT_TRUE(ColourNear(Pixel(320, 240), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(5, 475), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(5, 465), 255, 0, 0));
    renderer->EndDraw(false);

    renderer->SetClippingRectangle(TURect(100, 100, 200, 200));  // a clip does not narrow the start
    ASSERT_TRUE(renderer->BeginDraw(false));
    // All four points lie outside the clip of 100 to 200, where a clear narrowed by it would leave
    // the red and green of the last frame.
    for (TPoint p : {TPoint(320, 240), TPoint(5, 475), TPoint(0, 0), TPoint(639, 479)}) {
        TColor32 c = Pixel(p.x, p.y);
        EXPECT_TRUE(ColourNear(c, 0, 0, 0)) << p.x << ", " << p.y;
        EXPECT_EQ(c.Alpha(), 0) << p.x << ", " << p.y;
    }
    renderer->EndDraw(false);
    renderer->SetClippingRectangle(TURect(0, 0, kWidth, kHeight));
}

// The target's rows land top row first, so a band filled at the top is the texture's first rows.
TEST_F(GLTest, RenderTargetModesTreatAlphaAsTheirTableSays) {
    struct Case {
        TRenderer::ERenderTargetMode mode;
        int bandAlpha;  // alpha of the filled band after the target ends
    } const cases[] = {
        {TRenderer::kTargetOpaque, 255},
        {TRenderer::kTargetKeepAlpha, 128},
        {TRenderer::kTargetFromImageOpaque, 255},
        {TRenderer::kTargetFromImage, 128},
    };
    for (auto const& c : cases) {
        // The starting alpha of 100 differs from both the band's 128 and a forced 255, so the
        // untouched part of the image shows whether its alpha was kept.
        auto target = SolidTexture(64, 32, true, TColor32(0, 255, 0, 100));
        ASSERT_TRUE(renderer->BeginRenderTarget(target, c.mode));
        ASSERT_TRUE(renderer->Begin2d());
        // The fill stores its colour instead of blending it: at alpha 0.5 over green the band must
        // still read as pure red. Its alpha, 0.5 * 255 = 127.5, may land on either neighbour,
        // hence the tolerance of 1 below.
        renderer->FillRect(TURect(0, 0, 64, 8), TColor(1, 0, 0, 0.5f));
        renderer->End2d();
        renderer->EndRenderTarget();
        TColor32 band = Texel(*target, 10, 2);
        EXPECT_TRUE(ColourNear(band, 255, 0, 0)) << "mode " << c.mode;
        EXPECT_NEAR(band.Alpha(), c.bandAlpha, 1) << "mode " << c.mode;
        if (c.mode == TRenderer::kTargetFromImageOpaque || c.mode == TRenderer::kTargetFromImage) {
            // These start from the texture's own image.
            TColor32 rest = Texel(*target, 10, 20);
            EXPECT_TRUE(ColourNear(rest, 0, 255, 0)) << "mode " << c.mode;
            EXPECT_EQ(rest.Alpha(), c.mode == TRenderer::kTargetFromImage ? 100 : 255);
        }
    }
    // Ending the last target must hand drawing back to the window.
    EXPECT_TRUE(handler->RenderTargetIsScreen());
}

TEST_F(GLTest, RenderTargetDrawsSpritesTheRightWayUp) {
    auto target = TTexture::Create(64, 64, true);
    auto sprite = SolidTexture(16, 8, true, TColor32(0, 0, 255, 255));
    ASSERT_TRUE(renderer->BeginRenderTarget(target, TRenderer::kTargetOpaque));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->FillRect(TURect(0, 0, 64, 64), TColor(0, 0, 0, 1));
    // With the default centre of (0, 0) the sprite's top-left corner lands on (4, 2), so it covers
    // x 4 to 19 and y 2 to 9. Drawn upside down it would fall on rows 54 to 61 instead. The checks
    // below take its first and last texels and the ones just outside.
    sprite->DrawSprite(TDrawSpec(TVec2(4, 2), 1, 1, TDrawSpec::kCentreIsPivot));
    renderer->End2d();
    renderer->EndRenderTarget();
    EXPECT_TRUE(ColourNear(Texel(*target, 4, 2), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Texel(*target, 19, 9), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Texel(*target, 20, 9), 0, 0, 0));
    EXPECT_TRUE(ColourNear(Texel(*target, 4, 10), 0, 0, 0));
    EXPECT_TRUE(ColourNear(Texel(*target, 3, 1), 0, 0, 0));
}

TEST_F(GLTest, CoverageTargetSetsAlphaFromWhatIsDrawnAndKeepsColour) {
    // The starting alpha of 200 must survive nowhere: where something is drawn it becomes that
    // coverage, and elsewhere it becomes 0. The colour 10, 20, 30 must stay although the drawing
    // is white.
    auto target = SolidTexture(32, 32, true, TColor32(10, 20, 30, 200));
    auto sprite = SolidTexture(8, 8, true, TColor32(255, 255, 255, 255));
    ASSERT_TRUE(renderer->BeginRenderTarget(target, TRenderer::kTargetCoverage));
    ASSERT_TRUE(renderer->Begin2d());
    // White at alpha 0.5 gives a coverage of about 127, and the fill below, at 0.25, about 64.
    sprite->DrawSprite(TDrawSpec(TVec2(4, 4), 0.5f, 1, TDrawSpec::kCentreIsPivot));
    renderer->FillRect(TURect(20, 20, 24, 24), TColor(1, 1, 1, 0.25f));
    renderer->End2d();
    renderer->EndRenderTarget();
    TColor32 covered = Texel(*target, 6, 6);
    EXPECT_NEAR(covered.Alpha(), 127, 1);
    EXPECT_TRUE(ColourNear(covered, 10, 20, 30, 0));
    EXPECT_NEAR(Texel(*target, 21, 21).Alpha(), 64, 1);
    TColor32 empty = Texel(*target, 14, 14);
    EXPECT_EQ(empty.Alpha(), 0);
    EXPECT_TRUE(ColourNear(empty, 10, 20, 30, 0));
}

TEST_F(GLTest, CaptureHoldsTheFinishedFrameTopRowFirstAndLeavesTheFrameAsDrawn) {
    // One pixel narrower than the window: such a texture is refused, and no capture is left
    // pending.
    auto narrow = TTexture::Create(kWidth - 1, kHeight, true);
    renderer->SetCaptureTexture(narrow);
    EXPECT_EQ(renderer->GetCaptureTexture(), nullptr);

    auto capture = TTexture::Create(kWidth, kHeight, true);
    renderer->SetCaptureTexture(capture);
    ASSERT_EQ(renderer->GetCaptureTexture(), capture);
    BeginFrame(TColor(0, 0, 1, 0.5f));
    renderer->FillRect(TURect(0, 0, kWidth, 10), TColor(1, 0, 0, 0.5f));
    EndFrame();
    // A capture serves a single frame; the renderer lets go of the texture once that frame has
    // ended.
    EXPECT_EQ(renderer->GetCaptureTexture(), nullptr);
    TColor32 top = Texel(*capture, 5, 0), bottom = Texel(*capture, 5, kHeight - 1);
    EXPECT_TRUE(ColourNear(top, 255, 0, 0));
    EXPECT_TRUE(ColourNear(Texel(*capture, 5, 9), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Texel(*capture, 5, 10), 0, 0, 255));
    EXPECT_TRUE(ColourNear(bottom, 0, 0, 255));
    // The frame was drawn at alpha 0.5, but the captured copy must be opaque throughout, in the
    // band as well as in the background.
    EXPECT_EQ(top.Alpha(), 255);
    EXPECT_EQ(bottom.Alpha(), 255);
    // The back buffer still holds the frame the right way up (read without a new frame, which
    // would start from black).
    EXPECT_TRUE(ColourNear(Pixel(5, 0), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(5, kHeight - 1), 0, 0, 255));
}

TEST_F(GLTest, CursorIsDrawnOnePixelPastMouseLessHotSpotWithItsColourKeyClear) {
    auto cursor = TTexture::Create(8, 8, false);
    TColor32* pixels = nullptr;
    unsigned pitch = 0;
    ASSERT_TRUE(cursor->Lock(&pixels, &pitch));
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            pixels[y * pitch + x] = x >= 4 ? TColor32(255, 0, 255, 255) : TColor32(0, 255, 0, 255);
    cursor->Unlock();
    cursor->GetTextureData()->SetFlag(TTextureData::kSimple, true);
    // With the hot spot at (2, 3) and the mouse at (100, 100), the top-left lands on (100 - 2 + 1,
    // 100 - 3 + 1) = (99, 98). The green half then covers x 99 to 102 and the magenta half x 103
    // to 106, over rows 98 to 105.
    handler->SetCursor(cursor, TPoint(2, 3), false);
    sContext->SetMouse(TPoint(100, 100));

    BeginFrame(TColor(0, 0, 0, 1));
    renderer->End2d();
    handler->EndDraw(true);  // draws the cursor; presenting comes later
    EXPECT_TRUE(ColourNear(Pixel(99, 98), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(102, 105), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(98, 98), 0, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(99, 97), 0, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(104, 100), 0, 0, 0));  // the magenta half is transparent
    // Drawing with the colour key must not cost the cursor texture its simple flag.
    EXPECT_TRUE(cursor->IsSimple());

    sContext->SetCursorShown(false);
    // The handler's EndDraw was called directly, so the renderer's own frame is still open and 2D
    // drawing can resume without another BeginDraw. The black fill wipes the cursor drawn before,
    // which would otherwise still be there to read.
    renderer->Begin2d();
    renderer->FillRect(TURect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
    renderer->End2d();
    handler->EndDraw(true);
    EXPECT_TRUE(ColourNear(Pixel(99, 98), 0, 0, 0));
    sContext->SetCursorShown(true);
    // Closes the renderer's frame, which the direct handler calls above left open.
    renderer->EndDraw(false);
}

TEST_F(GLTest, EndDrawWithoutPresentingDrawsNoCursor) {
    auto cursor = SolidTexture(8, 8, false, TColor32(0, 255, 0, 255));
    handler->SetCursor(cursor, TPoint(0, 0), false);
    sContext->SetMouse(TPoint(50, 50));
    BeginFrame(TColor(0, 0, 0, 1));
    EndFrame();
    // Had the cursor been drawn, it would cover 51 to 58 both ways, so this pixel would be green.
    EXPECT_TRUE(ColourNear(Pixel(52, 52), 0, 0, 0));
}

TEST_F(GLTest, TextureFillRectAndClearChangeOnlyTheTexture) {
    auto texture = SolidTexture(64, 64, true, TColor32(0, 255, 0, 255));
    BeginFrame(kGrey);
    DrawQuad(TRect(0, 0, 640, 480), kRed);
    EndFrame();
    // Right and bottom edges are exclusive: (15, 11) is the last texel filled and (16, 11) is
    // outside. The fill replaces the green instead of blending with it, alpha included.
    renderer->FillRect(TURect(8, 4, 16, 12), TColor(0, 0, 1, 0.5f), texture);
    TColor32 filled = Texel(*texture, 8, 4);
    EXPECT_TRUE(ColourNear(filled, 0, 0, 255));
    EXPECT_NEAR(filled.Alpha(), 128, 1);
    EXPECT_TRUE(ColourNear(Texel(*texture, 15, 11), 0, 0, 255));
    EXPECT_TRUE(ColourNear(Texel(*texture, 16, 11), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Texel(*texture, 8, 3), 0, 255, 0));
    texture->GetTextureData()->Clear();
    EXPECT_EQ(uint32_t(Texel(*texture, 30, 30)), 0u);
    // The window's buffer is untouched by the scratch work.
    EXPECT_TRUE(ColourNear(Pixel(10, 10), 255, 0, 0));
}

// A simple image wider than the display lives in main memory; fills stay inside its pixels.
TEST_F(GLTest, SoftwareSurfaceFillsAreKeptInsideThePixels) {
    auto texture = std::make_shared<TTexture>();
    TTextureData* surface = texture->GetTextureData();
    // The flags go on before CreateSurface, which goes by them in choosing where the pixels live.
    surface->SetFlag(TTextureData::kSimple | TTextureData::kAlpha, true);
    ASSERT_TRUE(surface->CreateSurface(700, 4, true));
    EXPECT_TRUE(surface->HasFlag(TTextureData::kSoftware));
    EXPECT_EQ(surface->mSurfaceWidth, 700u);
    // The rectangle overshoots on the left, top and right and must be cut to x 0 to 700 and y 0 to
    // 2. Unclipped, the writes would run outside the pixel memory. Row 2, just below, must still
    // be zero.
    renderer->FillRect(TURect(-10, -10, 800, 2), TColor(1, 0, 0, 1), texture);
    EXPECT_TRUE(ColourNear(Texel(*texture, 699, 1), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Texel(*texture, 0, 0), 255, 0, 0));
    EXPECT_EQ(uint32_t(Texel(*texture, 0, 2)), 0u);
}

// One triangle turning clockwise on screen: culling treats it alike on screen and in a render
// target, although render targets are drawn upside down.
TEST_F(GLTest, CullModesKeepTheirSenseInRenderTargets) {
    struct Case {
        TRenderer::ECullMode mode;
        bool drawn;
    } const cases[] = {
        {TRenderer::kCullNone, true},
        {TRenderer::kCullCCW, false},
        {TRenderer::kCullCW, true},
    };
    auto drawTriangle = [this](TRenderer::ECullMode mode) {
        // The background is filled before the cull mode is set, so culling cannot affect it.
        renderer->FillRect(TURect(0, 0, 64, 64), TColor(0, 0, 0, 1));
        renderer->SetCullMode(mode);
        TTransformedLitVert tri[3];
        // The long side runs along x + y = 50, so the sampled point (15, 15) is well inside.
        tri[0].pos = TVec3(10, 10, 0);
        tri[1].pos = TVec3(40, 10, 0);
        tri[2].pos = TVec3(10, 40, 0);
        for (auto& v : tri) v.diffuse = kRed;
        renderer->SetTexture(nullptr);
        renderer->DrawVertices(TRenderer::kDrawTriangles, TVertexSet(tri, 3));
        // Culling is switched off again so that the mode does not carry over into the next
        // drawing.
        renderer->SetCullMode(TRenderer::kCullNone);
    };
    for (auto const& c : cases) {
        BeginFrame(TColor(0, 0, 0, 1));
        drawTriangle(c.mode);
        EXPECT_EQ(Pixel(15, 15).Red() > 200, c.drawn) << "screen, cull mode " << c.mode;
        EndFrame();

        auto target = TTexture::Create(64, 64, true);
        ASSERT_TRUE(renderer->BeginRenderTarget(target, TRenderer::kTargetOpaque));
        ASSERT_TRUE(renderer->Begin2d());
        drawTriangle(c.mode);
        renderer->End2d();
        renderer->EndRenderTarget();
        // The same triangle and the same expectation as on the window; a target that flipped the
        // picture without also flipping the winding would swap the results of kCullCCW and
        // kCullCW.
        EXPECT_EQ(Texel(*target, 15, 15).Red() > 200, c.drawn) << "target, cull mode " << c.mode;
    }
}
