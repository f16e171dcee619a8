// The back end's viewports, clipping, projections, blend modes and drawing, read back as pixels.
#include <cmath>

#include "glfixture.h"
#include "gl/glstateprobe.h"

namespace {
// Written as fractions of 255 so that the cleared background reads back as exactly (100, 150,
// 200), the colour the tests take for "nothing drawn here".
TColor const kGrey(100 / 255.0f, 150 / 255.0f, 200 / 255.0f, 1);
TColor32 const kRed(255, 0, 0, 255);
}  // namespace

TEST_F(GLTest, ViewportLeftOfAndAboveTheScreenKeepsPointsAsViewportOffsets) {
    BeginFrame(kGrey);
    renderer->PushViewport(TRect(-10, -10, 100, 100));
    // The part on the screen is 0 to 100 both ways. The probe gives x, y, width and height with y
    // counted from the bottom, so y is 480 - 100 = 380.
    EXPECT_TRUE(TGLStateProbe::Viewport() == TRect(0, 380, 100, 100));
    // Points count from the viewport's own corner even though that is off the screen: -10 + 10
    // puts this one-pixel square at screen pixel (0, 0). Counting from the cut corner would put it
    // at (10, 10).
    DrawQuad(TRect(10, 10, 11, 11), kRed);
    renderer->PopViewport();
    EXPECT_TRUE(ColourNear(Pixel(0, 0), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(1, 1), 100, 150, 200));
    EndFrame();
}

TEST_F(GLTest, ViewportOutsideTheDisplayLeavesTheGlViewportButIsStored) {
    BeginFrame(kGrey);
    renderer->PushViewport(TRect(10, 20, 110, 120));
    TRect before = TGLStateProbe::Viewport();
    // The rectangle begins at x = 700, beyond the right edge, so no part of it can be shown. The
    // GL state stays as it was, but the value is stored for GetViewport.
    handler->SetViewport(700, 0, 800, 100);
    EXPECT_TRUE(TGLStateProbe::Viewport() == before);
    TRect stored;
    renderer->GetViewport(&stored);
    EXPECT_TRUE(stored == TRect(700, 0, 800, 100));
    renderer->PopViewport();
    renderer->GetViewport(&stored);
    EXPECT_TRUE(stored == TRect(0, 0, kWidth, kHeight));
    EndFrame();
}

TEST_F(GLTest, PopViewportOnAnEmptyStackDoesNothing) {
    // A renderer made anew has no viewport pushed yet, unlike the one the fixture set up. Both
    // pointers have to be fetched again, since the old objects are gone after the shutdown.
    TRenderer::ShutDown();
    renderer = TRenderer::GetInstance();
    handler = TGLDisplayHandler::GetInstance();
    handler->PopViewport();
    TRect stored;
    renderer->GetViewport(&stored);
    // 320 by 240 is what the new renderer begins with, and the extra pop leaves it untouched.
    EXPECT_TRUE(stored == TRect(0, 0, 320, 240));
}

TEST_F(GLTest, ClipRectangleSetsTheScissorAndCutsDrawing) {
    BeginFrame(kGrey);
    renderer->PushClippingRectangle(TURect(10, 20, 110, 70));
    // The width is 110 - 10 and the height 70 - 20. GL counts y from the bottom, so the lower edge
    // is 480 - 70 = 410.
    EXPECT_TRUE(TGLStateProbe::Scissor() == TRect(10, 410, 100, 50));
    DrawQuad(TRect(0, 0, kWidth, kHeight), kRed);
    renderer->PopClippingRectangle();
    EXPECT_TRUE(ColourNear(Pixel(10, 20), 255, 0, 0));
    // Right and bottom are exclusive: pixel (109, 69) is the last one inside, while column 110 and
    // row 70 keep the background.
    EXPECT_TRUE(ColourNear(Pixel(109, 69), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(9, 20), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(110, 69), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(50, 70), 100, 150, 200));
    EndFrame();
}

// A clipping rectangle smaller than the viewport cuts the drawing; it never rescales it.
TEST_F(GLTest, ClipSmallerThanViewportDoesNotStretchAnyVertexKind) {
    BeginFrame(kGrey);
    renderer->PushClippingRectangle(TURect(0, 0, 320, 240));
    TTransformedLitVert quad[4];
    float const xs[4] = {10, 20, 20, 10}, ys[4] = {10, 10, 20, 20};
    for (int i = 0; i < 4; ++i) {
        quad[i].pos = TVec3(xs[i], ys[i], 0);
        quad[i].diffuse = kRed;
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    uint16_t const indices[6] = {0, 1, 2, 0, 2, 3};
    renderer->SetTexture(nullptr);
    renderer->DrawIndexedVertices(TRenderer::kDrawTriangles, TVertexSet(quad, 4), indices, 6);
    // The second square goes through the unindexed call with another vertex type, so both drawing
    // paths and both projections are covered.
    TColoredVert coloured[4];
    for (int i = 0; i < 4; ++i) {
        coloured[i].pos = TVec3(xs[i] + 100, ys[i], 0);
        coloured[i].diffuse = TColor32(0, 255, 0, 255);
    }
    renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(coloured, 4));
    renderer->PopClippingRectangle();
    // The clip is half the screen each way. If the projection followed it, the square from 10 to
    // 20 would land at 20 to 40 or at 5 to 10, and pixel 15 would miss it in both cases.
    EXPECT_TRUE(ColourNear(Pixel(15, 15), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(25, 25), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(115, 15), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(125, 25), 100, 150, 200));
    EndFrame();
}

TEST_F(GLTest, PreScaledVerticesUseTargetPixelsCutToTheViewport) {
    BeginFrame(kGrey);
    renderer->PushViewport(TRect(100, 100, 200, 200));
    TPreScaledTransformedLitVert verts[4];
    // The square covers the whole 640 by 480 target. If the points were taken as viewport offsets
    // it would start at (100, 100), and without the cut it would fill the screen.
    float const xs[4] = {0, 640, 640, 0}, ys[4] = {0, 0, 480, 480};
    for (int i = 0; i < 4; ++i) {
        verts[i].pos = TVec3(xs[i], ys[i], 0);
        verts[i].diffuse = kRed;
    }
    renderer->SetTexture(nullptr);
    renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(verts, 4));
    // The cut to the viewport lasts for the draw call; afterwards the scissor covers the whole
    // screen again.
    EXPECT_TRUE(TGLStateProbe::Scissor() == TRect(0, 0, kWidth, kHeight));
    renderer->PopViewport();
    EXPECT_TRUE(ColourNear(Pixel(150, 150), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(100, 100), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(99, 150), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(150, 200), 100, 150, 200));
    EndFrame();
}

TEST_F(GLTest, BlendModesOverAKnownBackground) {
    // Background (100, 150, 200); source (200, 100, 50) with alpha 128.
    float const d[3] = {100, 150, 200}, s[3] = {200, 100, 50}, a = 128 / 255.0f;
    struct Case {
        TRenderer::EBlendMode mode;
        // The expected result for one channel, with s and d from 0 to 255 and a from 0 to 1. For
        // red in normal mode: 200 * 0.502 + 100 * 0.498 = 150. Subtractive gives 100 * (1 - 200 /
        // 255), about 22, and multiplicative about 78.
        float (*blend)(float s, float d, float a);
    } const cases[] = {
        {TRenderer::kBlendNormal, [](float s, float d, float a) { return s * a + d * (1 - a); }},
        {TRenderer::kBlendOpaque, [](float s, float, float) { return s; }},
        {TRenderer::kBlendAdditiveAlpha, [](float s, float d, float a) { return std::fmin(255.0f, d + s * a); }},
        {TRenderer::kBlendSubtractive, [](float s, float d, float) { return d * (1 - s / 255); }},
        {TRenderer::kBlendMultiplicative, [](float s, float d, float) { return d * s / 255; }},
    };
    BeginFrame(kGrey);
    for (int i = 0; i < 5; ++i) {
        renderer->SetBlendMode(cases[i].mode);
        // The squares are 10 wide and start 20 apart, so the modes do not overlap and each blends
        // with the untouched background. The sample is taken from the middle, at i * 20 + 5.
        DrawQuad(TRect(i * 20, 0, i * 20 + 10, 10), TColor32(200, 100, 50, 128));
    }
    for (int i = 0; i < 5; ++i) {
        int e[3];
        for (int c = 0; c < 3; ++c) e[c] = int(std::lround(cases[i].blend(s[c], d[c], a)));
        EXPECT_TRUE(ColourNear(Pixel(i * 20 + 5, 5), e[0], e[1], e[2])) << "blend mode " << i;
    }
    EndFrame();
}

// Inside a coverage target the blended modes add to what is there, apart from multiplicative,
// which scales it, and opaque, which turns blending off.
TEST_F(GLTest, AlphaTargetTurnsBlendingAdditive) {
    auto target = TTexture::Create(16, 16, true);
    ASSERT_TRUE(renderer->BeginRenderTarget(target, TRenderer::kTargetCoverage));
    struct Case {
        TRenderer::EBlendMode mode;
        char const* expected;
    } const cases[] = {
        {TRenderer::kBlendNormal, "GL_SRC_ALPHA,GL_ONE"},
        {TRenderer::kBlendOpaque, "off"},
        {TRenderer::kBlendAdditiveAlpha, "GL_SRC_ALPHA,GL_ONE"},
        {TRenderer::kBlendSubtractive, "GL_ONE,GL_ONE"},
        {TRenderer::kBlendMultiplicative, "GL_ZERO,GL_SRC_COLOR"},
    };
    for (auto const& c : cases) {
        handler->SetBlendMode(c.mode);
        // Applies the mode at once, so that the probe can read it without anything being drawn.
        handler->ApplyBlendMode();
        EXPECT_EQ(TGLStateProbe::BlendState(), str(c.expected)) << "blend mode " << c.mode;
    }
    renderer->EndRenderTarget();
    // After the target has ended the same mode must give the screen's factors again: the
    // destination times one minus the source, as in the subtractive formula of the test before.
    handler->SetBlendMode(TRenderer::kBlendSubtractive);
    handler->ApplyBlendMode();
    EXPECT_EQ(TGLStateProbe::BlendState(), str("GL_ZERO,GL_ONE_MINUS_SRC_COLOR"));
}

TEST_F(GLTest, LinesIgnoreTheCurrentTexture) {
    auto green = SolidTexture(16, 16, true, TColor32(0, 255, 0, 255));
    BeginFrame(kGrey);
    renderer->SetTexture(green);
    renderer->SetBlendMode(TRenderer::kBlendOpaque);
    TTransformedLitVert line[2];
    // Half a pixel down is the centre of row 50, so the line falls clearly on that row and not on
    // the border between two.
    line[0].pos = TVec3(0, 50.5f, 0);
    line[1].pos = TVec3(100, 50.5f, 0);
    line[0].diffuse = line[1].diffuse = kRed;
    renderer->DrawVertices(TRenderer::kDrawLines, TVertexSet(line, 2));
    // If the green texture were applied, red times green would come out black.
    EXPECT_TRUE(ColourNear(Pixel(50, 50), 255, 0, 0));
    EndFrame();
}

TEST_F(GLTest, TexturedQuadShowsTheTexture) {
    auto green = SolidTexture(16, 16, true, TColor32(0, 255, 0, 255));
    BeginFrame(kGrey);
    green->DrawSprite(TDrawSpec(TVec2(100, 100), 1, 1, TDrawSpec::kCentreIsPivot));
    // The position is the top left corner of the 16 by 16 picture here: it covers 100 to 115, and
    // 116 is the first pixel outside.
    EXPECT_TRUE(ColourNear(Pixel(100, 100), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(115, 115), 0, 255, 0));
    EXPECT_TRUE(ColourNear(Pixel(116, 116), 100, 150, 200));
    EXPECT_TRUE(ColourNear(Pixel(99, 99), 100, 150, 200));
    EndFrame();
}

TEST_F(GLTest, FillRectIsInViewportPixelsCutToTheViewportAndUnblended) {
    struct Case {
        TRect viewport;
        TRect filled;
    } const cases[] = {
        {TRect(100, 50, 200, 150), TRect(100, 50, 110, 60)},
        {TRect(100, 50, 105, 55), TRect(100, 50, 105, 55)},
    };
    for (auto const& c : cases) {
        BeginFrame(kGrey);
        renderer->PushViewport(c.viewport);
        renderer->FillRect(TURect(0, 0, 10, 10), TColor(1, 0, 0, 0.5f));
        renderer->PopViewport();
        TColor32 inside = Pixel(c.filled.right - 1, c.filled.bottom - 1);
        // Blending at half alpha would give about (178, 75, 100). Full red shows that the colour
        // replaced the background.
        EXPECT_TRUE(ColourNear(inside, 255, 0, 0));
        EXPECT_NEAR(inside.Alpha(), 128, 1);  // the alpha is written, not blended
        EXPECT_TRUE(ColourNear(Pixel(c.filled.left, c.filled.top), 255, 0, 0));
        EXPECT_TRUE(ColourNear(Pixel(c.filled.right, c.filled.bottom - 1), 100, 150, 200));
        EXPECT_TRUE(ColourNear(Pixel(c.filled.left - 1, c.filled.top), 100, 150, 200));
        EXPECT_TRUE(ColourNear(Pixel(c.filled.left, c.filled.bottom), 100, 150, 200));
        EndFrame();
    }
}

TEST_F(GLTest, OptionsReadBackAsStored) {
    // The spellings are not interchangeable: two of the keys are switched on by "1" and the other
    // by "true", and a different text reads back as off. Keys without a stored option read back as
    // empty.
    struct Case {
        char const* key;
        char const* value;
        char const* readBack;
    } const cases[] = {
        {"texture_rectangle", "1", "1"},         {"texture_rectangle", "0", "0"},
        {"avoid_fillrect_if_16bit", "true", "true"}, {"avoid_fillrect_if_16bit", "1", "false"},
        {"mac_use_hw_cursors", "1", "1"},        {"mac_use_hw_cursors", "true", "0"},
        {"unknown_key", "1", ""},                {"fps", "1", ""},
    };
    for (auto const& c : cases) {
        renderer->SetOption(c.key, c.value);
        EXPECT_EQ(renderer->GetOption(c.key), str(c.readBack)) << c.key << "=" << c.value;
    }
    renderer->SetOption("texture_rectangle", "1");
    // The square flag is the opposite of texture_rectangle.
    EXPECT_FALSE(renderer->GetTextureSquareFlag());
    renderer->SetOption("texture_rectangle", "0");
    EXPECT_TRUE(renderer->GetTextureSquareFlag());
}

TEST_F(GLTest, FillRectOutsideTheViewportOrTheClippingRectangleFillsNothing) {
    BeginFrame(kGrey);
    renderer->PushViewport(TRect(100, 50, 200, 150));
    // The rectangle starts at 150 in a viewport 100 wide and high, so it lies wholly outside. Cut
    // to the viewport it would run from 250 back to 200, and the points below include the middle
    // of that reversed area, (225, 175), and the place where the uncut fill would begin.
    renderer->FillRect(TURect(150, 150, 160, 160), TColor(1, 0, 0, 1));
    renderer->PopViewport();
    for (TPoint p : {TPoint(225, 175), TPoint(199, 149), TPoint(250, 200)})
        EXPECT_TRUE(ColourNear(Pixel(p.x, p.y), 100, 150, 200)) << p.x << "," << p.y;
    renderer->SetClippingRectangle(TURect(0, 0, 0, 0));  // as the display's first frame has it
    renderer->FillRect(TURect(0, 0, kWidth, kHeight), TColor(1, 0, 0, 1));
    for (TPoint p : {TPoint(0, 0), TPoint(kWidth / 2, kHeight / 2), TPoint(kWidth - 1, kHeight - 1)})
        EXPECT_TRUE(ColourNear(Pixel(p.x, p.y), 100, 150, 200)) << p.x << "," << p.y;
    EndFrame();
}

// Lit vertices without lights take the ambient light model (white) times the material's ambient
// colour (0.5 grey) that the display set-up chose.
TEST_F(GLTest, LitVerticesAreLitByTheAmbientModelOfTheDisplaySetUp) {
    BeginFrame(kGrey);
    TLitVert verts[4];
    float const xs[4] = {10, 30, 30, 10}, ys[4] = {10, 10, 30, 30};
    for (int i = 0; i < 4; ++i) {
        verts[i].pos = TVec3(xs[i], ys[i], 0);
        verts[i].normal = TVec3(0, 0, 1);
    }
    renderer->SetTexture(nullptr);
    renderer->SetBlendMode(TRenderer::kBlendOpaque);
    renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(verts, 4));
    // White light times 0.5 grey is 127.5, read back as 128. The vertices bring no colour, so the
    // value can only come from the lighting.
    EXPECT_TRUE(ColourNear(Pixel(20, 20), 128, 128, 128));
    EXPECT_TRUE(ColourNear(Pixel(31, 31), 100, 150, 200));
    EndFrame();
}

// The display set-up's perspective projection is made before any clipping rectangle exists; it
// must still be a usable projection, with the camera looking down +z at the screen's centre.
TEST_F(GLTest, DisplayPerspectiveDrawsAThreeDimensionalTriangleAtTheCentre) {
    BeginFrame(kGrey);
    // The 2-D mode that BeginFrame began has to end before Begin3d. That is also why the test
    // finishes with EndDraw directly and not with EndFrame.
    renderer->End2d();
    handler->Begin3d();
    // Without culling the triangle shows whichever way its corners run, so the test depends on the
    // projection alone.
    handler->SetCullMode(TRenderer::kCullNone);
    handler->SetBlendMode(TRenderer::kBlendOpaque);
    TColoredVert tri[3];
    // The triangle surrounds the z axis 10 units in front of the camera, so it must cover the
    // middle of the screen and stay clear of the corner.
    tri[0].pos = TVec3(-1, -1, 10);
    tri[1].pos = TVec3(1, -1, 10);
    tri[2].pos = TVec3(0, 1, 10);
    for (auto& v : tri) v.diffuse = kRed;
    renderer->SetTexture(nullptr);
    handler->DrawVertices(TRenderer::kDrawTriangles, TVertexSet(tri, 3));
    handler->End3d();
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 255, 0, 0));
    EXPECT_TRUE(ColourNear(Pixel(5, 5), 100, 150, 200));
    renderer->EndDraw(false);
}

// The window's buffers have colour only; 3-D drawing brings its own depth buffer, which starts
// from the frame's picture, is cleared by each frame and gives the picture back at End3d.
TEST_F(GLTest, ThreeDimensionalDrawingHasADepthBufferClearedEachFrame) {
    // The start value of -1 keeps a query that wrote nothing from passing as a depth of 0.
    GLint windowDepth = -1;
    glGetIntegerv(GL_DEPTH_BITS, &windowDepth);
    EXPECT_EQ(windowDepth, 0);
    // Draws an upright triangle around the view axis. Its size on screen goes with size / z.
    auto triangle = [&](float size, float z, TColor32 colour) {
        TColoredVert tri[3];
        tri[0].pos = TVec3(-size, -size, z);
        tri[1].pos = TVec3(size, -size, z);
        tri[2].pos = TVec3(0, size, z);
        for (auto& v : tri) v.diffuse = colour;
        handler->DrawVertices(TRenderer::kDrawTriangles, TVertexSet(tri, 3));
    };
    auto frame = [&](bool nearOne) {
        BeginFrame(kGrey);
        renderer->End2d();
        handler->Begin3d();
        handler->SetCullMode(TRenderer::kCullNone);
        handler->SetBlendMode(TRenderer::kBlendOpaque);
        renderer->SetTexture(nullptr);
        if (nearOne) triangle(1, 10, kRed);
        // 6 / 20 is three times 1 / 10, so the green triangle reaches beyond the red one on the
        // screen. Being drawn last, it would cover the red one if depth were not tested.
        triangle(6, 20, TColor32(0, 255, 0, 255));  // drawn after, behind, and larger on screen
        handler->End3d();
    };
    frame(true);
    std::vector<TColor32> column;
    // One column through the middle of the screen. Green in it shows that the far triangle was
    // drawn at all and not rejected as a whole.
    handler->ReadPixels(TRect(kWidth / 2, 0, kWidth / 2 + 1, kHeight), &column);
    size_t green = 0;
    for (TColor32 c : column) green += ColourNear(c, 0, 255, 0) ? 1 : 0;
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 255, 0, 0)) << "the far triangle hid the near one";
    EXPECT_GT(green, 0u);
    // The grey was cleared before Begin3d, so finding it in the corner shows that the picture
    // passed through the 3-D buffers and back.
    EXPECT_TRUE(ColourNear(Pixel(5, 5), 100, 150, 200));
    renderer->EndDraw(false);

    // Without the near triangle the centre must turn green. A depth of 10 left there by the first
    // frame would hold back the triangle at 20.
    frame(false);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0, 255, 0)) << "depth kept from the frame before";
    renderer->EndDraw(false);
}
