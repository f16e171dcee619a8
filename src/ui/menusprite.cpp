// The menu sprite window.
#include "ui/menusprite.h"

#include "animation/animatedsprite.h"
#include "animation/animatedtexture.h"
#include "gfx/drawscope.h"
#include "graphics/drawspec.h"
#include "graphics/renderer.h"
#include "ui/windowhelpers.h"
#include "windows/windowstyle.h"

// Plays an animated sprite in a window that, once a file is given, spans the 800 by 600 screen.
// Init moves the style's position from the window into the sprite's draw spec. OnTaskAnimate then
// asks for a redraw at each step, and Draw paints with clipping suspended.
QM_IMPLEMENT_WINDOW_CLASS(tMenuSprite, TWindow)
ZR_IMPLEMENT_AUTOREG(tMenuSprite, "tMenuSprite")

void tMenuSprite::Init(TWindowStyle& style) {
    TWindow::Init(style);
    m_Sprite = TAnimatedSprite::Create(1);
    str file = style.GetString("file", "");
    if (!file.empty()) {
        m_Sprite->SetTexture(TAnimatedTexture::Get(file, "", ""));
        // The position has to be read before SetWindowPos resets it: a window placed at 120, 80
        // ends at 0, 0 with its sprite at 120, 80.
        TPoint placed(GetRect().left, GetRect().top);
        SetWindowPos(0, 0);
        SetWindowSize(800, 600);
        m_Sprite->mDrawSpec = TDrawSpec(TVec2(float(placed.x), float(placed.y)), 1.0f, 1.0f, 0);
    }
    str anim = style.GetString("anim", "");
    if (!anim.empty()) m_Sprite->Play(anim);
    StartWindowAnimation(20, true, true, false);
}

bool tMenuSprite::OnTaskAnimate() {
    RedrawScreen();
    return true;
}

void tMenuSprite::Draw() {
    if (!m_Sprite) return;
    TRenderer* renderer = TRenderer::GetInstance();
    // Nothing has been pushed at this point, so returning leaves the viewport stack balanced.
    if (!renderer || !renderer->Begin2d()) return;
    {
        tPreventClipping wholeScreen;
        renderer->PushViewport(TRect(0, 0, 800, 600));
        m_Sprite->Draw(TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, 0), -1);
        renderer->End2d();
        renderer->PopViewport();
    }
}
