// A fixture with a real GL context (hidden SDL window), a fresh renderer on a 320 x 240 display
// and a calibrated rasteriser registered for text drawing, with helpers to read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "text/minivecdraw.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

// Gives each test its own renderer and rasteriser on top of one GL context that outlives them. The
// context sits in a static of this base class, so the suites built on it share it, and the null
// check lets just the first one create it. SetUp makes that context current and installs it as
// display host before the renderer is rebuilt. Frame helpers bracket the drawing, and the readback
// helpers copy pixels out for comparison.
class TextGLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    static void SetUpTestSuite() {
        if (!sContext) {
            sContext = new TOffscreenGLContext();
            sContext->Create(kWidth, kHeight);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(sContext->IsValid()) << "no offscreen GL context";
        sContext->MakeCurrent();
        TDisplayHost::Set(sContext);
        TRenderer::ShutDown();
        renderer = TRenderer::GetInstance();
        handler = TGLDisplayHandler::GetInstance();
        handler->SetDisplay(kWidth, kHeight);
        renderer->SetClippingRectangle(TURect(0, 0, kWidth, kHeight));
        renderer->SetOption("fps", "0");
        raster = std::make_unique<TQmMiniVecDraw>();
        raster->Calibrate();
        TQmMiniVecDraw::SetShared(raster.get());
    }

    void TearDown() override {
        raster.reset();
        TRenderer::ShutDown();
        TDisplayHost::Set(nullptr);
    }

    // ASSERT leaves just this helper on failure, so the caller carries on. Pair it with EndFrame,
    // which closes the 2d pass before the frame.
    void BeginFrame(TColor const& background) {
        ASSERT_TRUE(renderer->BeginDraw(false));
        ASSERT_TRUE(renderer->Begin2d());
        renderer->FillRect(TURect(0, 0, kWidth, kHeight), background);
    }

    void EndFrame() {
        renderer->End2d();
        renderer->EndDraw(false);
    }

    TColor32 Pixel(int x, int y) {
        std::vector<TColor32> pixels;
        handler->ReadPixels(TRect(x, y, x + 1, y + 1), &pixels);
        return pixels[0];
    }

    // A texture of one colour, every pixel set through its lock.
    static std::shared_ptr<TTexture> Solid(unsigned w, unsigned h, TColor32 colour) {
        // The pitch counts pixels, not bytes, and may exceed the width. A failed lock returns the
        // texture unfilled, a failed creation returns null.
        auto texture = TTexture::Create(w, h, true);
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (texture && texture->Lock(&pixels, &pitch)) {
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x) pixels[y * pitch + x] = colour;
            texture->Unlock();
        }
        return texture;
    }

    // Packs the rows without pitch padding, so texel (x, y) lands at y * width + x; a failed lock
    // gives an empty vector.
    static std::vector<TColor32> Texels(TTexture& texture) {
        std::vector<TColor32> out;
        TColor32* pixels = nullptr;
        unsigned pitch = 0;
        if (!texture.Lock(&pixels, &pitch)) return out;
        for (unsigned y = 0; y < texture.GetHeight(); ++y)
            for (unsigned x = 0; x < texture.GetWidth(); ++x) out.push_back(pixels[y * pitch + x]);
        texture.Unlock();
        return out;
    }

    // Copies the whole texture for one texel, and needs x and y inside it.
    static TColor32 Texel(TTexture& texture, unsigned x, unsigned y) {
        return Texels(texture)[y * texture.GetWidth() + x];
    }

    static inline TOffscreenGLContext* sContext = nullptr;
    TRenderer* renderer = nullptr;
    TGLDisplayHandler* handler = nullptr;
    std::unique_ptr<TQmMiniVecDraw> raster;
};
