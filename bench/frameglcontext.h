// The 800 x 600 offscreen GL context of the frame benchmarks (the peer comparison's window
// size), with a fresh renderer on it.
#pragma once

#include "graphics/displayhost.h"
#include "gl/gldisplayhandler.h"
#include "linux/offscreenglcontext.h"
#include "graphics/renderer.h"

// A fresh renderer on the context, or null when no GL context can be made.
inline TRenderer* PrepareFrameRenderer() {
    static TOffscreenGLContext* context = [] {
        auto* c = new TOffscreenGLContext();
        c->Create(800, 600);
        return c;
    }();
    if (!context->IsValid()) return nullptr;
    context->MakeCurrent();
    TDisplayHost::Set(context);
    TRenderer::ShutDown();
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->GetDisplayHandler()->SetDisplay(800, 600);
    renderer->SetClippingRectangle(TURect(0, 0, 800, 600));
    renderer->SetOption("fps", "0");
    return renderer;
}

inline void ReleaseFrameRenderer() {
    TRenderer::ShutDown();
    TDisplayHost::Set(nullptr);
}
