// tAtlasImage: one frame of the scene's atlas drawn at the HUD offset, over the HUD.
#include "scene/atlasimage.h"

#include "animation/animatedsprite.h"
#include "graphics/renderer.h"
#include "scene/game.h"
#include "scene/scene.h"
#include "ui/windowhelpers.h"
#include "windows/windowstyle.h"

QM_IMPLEMENT_WINDOW_CLASS(tAtlasImage, TWindow)
ZR_IMPLEMENT_AUTOREG(tAtlasImage, "tAtlasImage")

void tAtlasImage::Init(TWindowStyle& style) {
    TWindow::Init(style);
    m_Sprite = TAnimatedSprite::Create(0);
    str frame = style.GetString("frame", "");
    // Without an active scene the sprite stays without a frame.
    if (tScene* scene = *ActiveScene()) scene->AssignAtlasTexture(m_Sprite, frame);
}

void tAtlasImage::Draw() {
    TRenderer* renderer = TRenderer::GetInstance();
    // Begin2d comes last in the test, so an early return never leaves 2-D drawing open.
    if (!m_Sprite || !renderer || !renderer->Begin2d()) return;
    renderer->PushViewport(TRect(0, 0, 800, 600));
    // The offset is read at each draw, so the frame follows the HUD when it moves.
    m_Sprite->mDrawSpec.mMatrix[2][0] = g_HUDOffset.x;
    m_Sprite->mDrawSpec.mMatrix[2][1] = g_HUDOffset.y;
    m_Sprite->Draw(TDrawSpec(TVec2(0, 0), 1, 1, 0), -1);
    renderer->PopViewport();
    renderer->End2d();
}

bool tAtlasImage::OnTaskAnimate() {
    // The whole screen is redrawn because the frame can lie outside this window's rectangle.
    RedrawScreen();
    return true;
}
