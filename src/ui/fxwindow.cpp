// The effect window.
#include "ui/fxwindow.h"

#include "graphics/renderer.h"
#include "windows/windowstyle.h"

// Shows one particle effect, which PostChildrenInit creates and places from the style and Draw
// paints with the stored draw spec.
QM_IMPLEMENT_WINDOW_CLASS(TFXWindow, TWindow)
ZR_IMPLEMENT_AUTOREG(TFXWindow, "TFXWindow")

TFXWindow::TFXWindow() : m_DrawSpec(TVec2(0, 0), 1.0f, 1.0f, 0) {}

void TFXWindow::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    m_Sprite = TFxSprite::Create(0, style.GetString("fx", ""), nullptr);
    m_Sprite->m_ParticleOffset =
        TVec3(float(style.GetNumber("posx", 0)), float(style.GetNumber("posy", 0)), 0.0f);
    m_DrawSpec.mMatrix[2] = TVec3(float(style.GetNumber("locx", 0)), float(style.GetNumber("locy", 0)), 0.0f);
}

void TFXWindow::Draw() {
    // The sprite stays null until PostChildrenInit has run.
    if (!m_Sprite) return;
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when this call opened the 2D pass, so a pass it did not open is left
    // alone.
    bool began = renderer->Begin2d();
    m_Sprite->Draw(m_DrawSpec, -1);
    if (began) renderer->End2d();
}
