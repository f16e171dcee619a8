// A fixture with a real GL context (hidden SDL window), a fresh renderer on a 640 x 480 display,
// a clock the test drives, and helpers to draw and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "foundation/timer.h"
#include "graphics/vertexset.h"

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>

inline uint32_t gFakeNow = 0;
inline uint32_t FakeTimer() { return gFakeNow; }

class GLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 480;

    static void SetUpTestSuite() {
        if (!sContext) {
            sContext = new TOffscreenGLContext();
            sContext->Create(kWidth, kHeight);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(sContext->IsValid()) << "no offscreen GL context";
        sContext->MakeCurrent();
        ClearDrawingArea();
        sContext->SetMouse(TPoint(-100, -100));
        TDisplayHost::Set(sContext);
        gFakeNow = 0;
        qmSetTimerSource(&FakeTimer);
        TRenderer::ShutDown();
        renderer = TRenderer::GetInstance();
        handler = TGLDisplayHandler::GetInstance();
        handler->SetDisplay(kWidth, kHeight);
        renderer->SetClippingRectangle(TURect(0, 0, kWidth, kHeight));
        renderer->SetOption("fps", "0");
    }

    void TearDown() override {
        TRenderer::ShutDown();
        qmSetTimerSource(nullptr);
        TDisplayHost::Set(nullptr);
    }

    // The context is shared by all tests; each starts, as on a new context, with both colour
    // buffers transparent black and the depth cleared, not with the last test's frame (a render
    // target starts from the drawing area).
    static void ClearDrawingArea() {
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1);
        for (GLenum buffer : {GL_FRONT, GL_BACK}) {
            glDrawBuffer(buffer);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glPopAttrib();
    }

    // Opens a frame and 2-D drawing over a screen filled with the background.
    void BeginFrame(TColor const& background) {
        ASSERT_TRUE(renderer->BeginDraw(false));
        ASSERT_TRUE(renderer->Begin2d());
        renderer->FillRect(TURect(0, 0, kWidth, kHeight), background);
    }

    void EndFrame() {
        renderer->End2d();
        renderer->EndDraw(false);
    }

    // An untextured quad in viewport pixels.
    void DrawQuad(TRect const& r, TColor32 colour) {
        TTransformedLitVert verts[4];
        float const xs[4] = {float(r.left), float(r.right), float(r.right), float(r.left)};
        float const ys[4] = {float(r.top), float(r.top), float(r.bottom), float(r.bottom)};
        for (int i = 0; i < 4; ++i) {
            verts[i].pos = TVec3(xs[i], ys[i], 0);
            verts[i].diffuse = colour;
        }
        renderer->SetTexture(nullptr);
        renderer->DrawVertices(TRenderer::kDrawTriangleFan, TVertexSet(verts, 4));
    }

    TColor32 Pixel(int x, int y) {
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(x, y, x + 1, y + 1), &pixels);
        return pixels[0];
    }

    // A texture filled with one colour through its pixels.
    static std::shared_ptr<TTexture> SolidTexture(unsigned w, unsigned h, bool alpha, TColor32 colour) {
        auto texture = TTexture::Create(w, h, alpha);
        if (!texture) return texture;
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (texture->Lock(&pixels, &pitch)) {
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x) pixels[y * pitch + x] = colour;
            texture->Unlock();
        }
        return texture;
    }

    static TColor32 Texel(TTexture& texture, unsigned x, unsigned y) {
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (!texture.Lock(&pixels, &pitch)) return TColor32();
        TColor32 c = pixels[y * pitch + x];
        texture.Unlock();
        return c;
    }

    static inline TOffscreenGLContext* sContext = nullptr;
    TRenderer* renderer = nullptr;
    TGLDisplayHandler* handler = nullptr;
};

// Channel comparisons allow the one-step rounding differences of the rasteriser.
inline ::testing::AssertionResult ColourNear(TColor32 actual, int r, int g, int b, int tolerance = 2) {
    auto near = [&](int a, int e) { return std::abs(a - e) <= tolerance; };
    if (near(actual.Red(), r) && near(actual.Green(), g) && near(actual.Blue(), b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(actual.Red()) << ", " << int(actual.Green())
                                         << ", " << int(actual.Blue()) << "), expected (" << r << ", "
                                         << g << ", " << b << ")";
}
