// Drawing scope guards over the renderer.
#include "gfx/drawscope.h"

#include "graphics/renderer.h"

namespace {
bool BeginRenderer2d() {
    TRenderer* renderer = TRenderer::GetInstance();
    return renderer && renderer->Begin2d();
}

// The flag is cleared once 2-D drawing is closed, so a second Done() does nothing, and a Begin2d
// that failed gets no End2d. No destructor calls this: whoever opened the scope must call Done()
// on each path out.
void EndRenderer2d(bool& began) {
    if (!began) return;
    if (TRenderer* renderer = TRenderer::GetInstance()) renderer->End2d();
    began = false;
}
}  // namespace

zrTBegin2d::zrTBegin2d() : m_Began(BeginRenderer2d()) {}
void zrTBegin2d::Done() { EndRenderer2d(m_Began); }

TBegin2d::TBegin2d() : m_Began(BeginRenderer2d()) {}
void TBegin2d::Done() { EndRenderer2d(m_Began); }

tPreventClipping::tPreventClipping() {
    TURect screen(0, 0, 800, 600);
    screen.Check();
    if (TRenderer* renderer = TRenderer::GetInstance()) renderer->PushClippingRectangle(screen);
}

// Pops the top rectangle, so nested guards must end in reverse order.
tPreventClipping::~tPreventClipping() {
    if (TRenderer* renderer = TRenderer::GetInstance()) renderer->PopClippingRectangle();
}
