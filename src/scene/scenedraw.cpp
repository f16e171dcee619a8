// tScene: the drawing of a scene: the draw environment and its slide-in transform, the camera
// (following its actor, clamped to the scene's bounds), the sprite tree, the fade (stepped
// towards its target colour in each frame the game is not paused), the actors' texts and
// effects, the hover text and the choice list.
#include "scene/scene.h"

#include <algorithm>

#include "actors/girl.h"
#include "audio/gameclock.h"
#include "engine/platform.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/vertexset.h"
#include "scene/game.h"
#include "text/textgraphic.h"
#include "text/textsprite.h"
#include "util/steptowards.h"
#include "world/mesh.h"
#include "world/pathfinding.h"

namespace {
tVector2<float> Lerp(tVector2<float> a, tVector2<float> b, float t) { return a + (b - a) * t; }
}  // namespace

// ---- fade and draw environment ----

bool tScene::IsFadeDone() const {
    return m_fadeColor.r == m_fadeTarget.r && m_fadeColor.g == m_fadeTarget.g &&
           m_fadeColor.b == m_fadeTarget.b && m_fadeColor.a == m_fadeTarget.a;
}

void tScene::UpdateFade() {
    m_fadeColor.a = StepTowards(m_fadeColor.a, m_fadeTarget.a, m_fadeStep);
    m_fadeColor.r = StepTowards(m_fadeColor.r, m_fadeTarget.r, m_fadeStep);
    m_fadeColor.g = StepTowards(m_fadeColor.g, m_fadeTarget.g, m_fadeStep);
    m_fadeColor.b = StepTowards(m_fadeColor.b, m_fadeTarget.b, m_fadeStep);
}

void tScene::DrawFade() {
    if (m_fadeColor.a == 0) return;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer) return;
    TColor32 colour(m_fadeColor);
    float const l = m_screenPos.x, t = m_screenPos.y;
    float const r = l + m_screenSize.x, b = t + m_screenSize.y;
    float const xs[4] = {l, l, r, r};
    float const ys[4] = {t, b, t, b};
    TTransformedLitVert verts[4];
    for (int i = 0; i < 4; ++i) {
        verts[i].pos = TVec3(xs[i], ys[i], 0);
        verts[i].rhw = 1;
        verts[i].diffuse = colour;
        verts[i].specular = colour;
    }
    renderer->SetTexture(nullptr);
    renderer->DrawVertices(TRenderer::kDrawTriangleStrip, TVertexSet(verts, 4));
}

void tScene::ResetDrawEnvTransition() {
    m_drawEnvSlidePos = 1;
    m_drawEnvSlideSpeed = 1.0f / 30.0f;
    m_drawEnvSizeFrom = {80, 60};
    m_drawEnvBaseSize = {800, 600};
    m_drawEnvSizeTo = {800, 600};
    m_drawEnvPosFrom = {640, 480};
    m_drawEnvPosTo = {0, 0};
}

void tScene::UpdateDrawEnv() {
    float const t = m_drawEnvSlidePos;
    m_drawEnvSize = Lerp(m_drawEnvSizeFrom, m_drawEnvSizeTo, t);
    m_drawEnvPos = Lerp(m_drawEnvPosFrom, m_drawEnvPosTo, t);
    m_drawEnvScale = m_drawEnvSize / m_drawEnvBaseSize;
    m_drawEnv = TDrawSpec(TVec2(0, 0), 1, 1, 0);
    m_drawEnv.mMatrix.Scale(m_drawEnvScale.x, m_drawEnvScale.y);
    m_drawEnv.mMatrix[2][0] = m_drawEnvPos.x;
    m_drawEnv.mMatrix[2][1] = m_drawEnvPos.y;
}

// ---- camera ----

void tScene::SetCameraPosition(tVector2<float> p) {
    float const w = m_screenSize.x, h = m_screenSize.y;
    float x = float(m_bounds.left) > p.x ? float(m_bounds.left) : std::min(float(m_bounds.right) - w, p.x);
    float y = float(m_bounds.top) > p.y ? float(m_bounds.top) : std::min(float(m_bounds.bottom) - h, p.y);
    if (float(m_bounds.Width()) < w) x = 0;
    if (float(m_bounds.Height()) < h) y = 0;
    m_camera = {x, y};
    if (m_sprWorld) m_sprWorld->mDrawSpec = TDrawSpec(TVec2(-x, -y), 1, 1, 0);
}

void tScene::FollowCameraActor() {
    if (!m_pCameraActor) return;
    tVector2<float> const p = m_pCameraActor->GetPosition();
    tVector2<float> const rel = p - m_camera;
    tVector2<float> const margin = m_cameraMargin;
    float const w = m_screenSize.x, h = m_screenSize.y;
    float x = m_camera.x, y = m_camera.y;
    if (margin.x > rel.x) x = p.x - margin.x;
    else if (rel.x > w - margin.x) x = margin.x + p.x - w;
    if (margin.y > rel.y) y = p.y - margin.y;
    else if (rel.y > h - margin.y) y = margin.y + p.y - h;
    SetCameraPosition({x, y});
}

// The frame about to be drawn shows the room from where the camera stands now; the pointer's
// clicks and moves are turned into the world with it until the next frame is drawn. When the
// world moved under the mouse, the next game step looks again at what is under it.
void tScene::ShowCamera() {
    if (m_shownCamera == m_camera) return;
    m_shownCamera = m_camera;
    gNeedMouseUpdate = true;
}

tVector2<float> tScene::WorldFromScreen(TPoint p) const {
    return tVector2<float>(float(p.x), float(p.y)) + m_shownCamera;
}

TRect tScene::GetScreenRect() const {
    return TRect(int32_t(m_screenPos.x), int32_t(m_screenPos.y), int32_t(m_screenPos.x + m_screenSize.x),
                 int32_t(m_screenPos.y + m_screenSize.y));
}

// ---- drawing ----

void tScene::Draw() {
    UpdateDrawEnv();
    FollowCameraActor();
    ShowCamera();
    for (tGirl* actor : m_actors) {
        if (!actor) continue;
        actor->UpdateTextBubble();
        actor->UpdateImage();
    }
    UpdateDrawEnv();
    if (m_sprWorld) m_sprWorld->Draw(m_drawEnv, -1);
    if (m_sprScreen) m_sprScreen->Draw(m_drawEnv, -1);
    TRenderer* renderer = TRenderer::GetInstance();
    if (renderer) renderer->SetBlendMode(TRenderer::EBlendMode(0));
    if (TPlatform::IsEnabled(str(TPlatform::kCheatMode))) {
        if (debugflag[1]) m_ground->Draw(-m_camera, 0);
        if (debugflag[2]) DrawPath(m_camera);
    }
    DrawActorTexts(false);
    if (!IsPaused()) UpdateFade();
    if (!m_bFadeOverHud) DrawFade();
    for (tGirl* actor : m_actors)
        if (actor) actor->Draw();
    DrawFloatText();
    if (m_pChoiceText) {
        TRect const box(m_saySpec.m_box[0], m_saySpec.m_box[1], m_saySpec.m_box[2], m_saySpec.m_box[3]);
        m_pChoiceText->Draw(box, 1, m_saySpec.m_linePadding, 1);
    }
}

void tScene::DrawOverHud() {
    if (IsHUDEnabled() && m_sprOverHud) {
        m_sprOverHud->mDrawSpec.mMatrix[2][0] = g_HUDOffset.x;
        m_sprOverHud->mDrawSpec.mMatrix[2][1] = g_HUDOffset.y;
        m_sprOverHud->Draw(m_drawEnv, -1);
    }
    if (m_bFadeOverHud) DrawFade();
    DrawActorTexts(true);
}

// The hover text never lies over what an actor says: over the words it goes below the pointer,
// and where words lie there too it is left out until they are gone.
void tScene::DrawFloatText() {
    constexpr int32_t kBelowPointer = 24;  // clear of the pointer's picture
    m_shownFloatBox = TRect();
    if (!InFollowClicksMode() || !m_pFloatText) return;
    TRect box = m_floatBox;
    tVector2<float> at = m_floatTextPos;
    if (CoversSpeech(box)) {
        int32_t const dy = int32_t(m_cursorPos.y) + kBelowPointer - box.top;
        box.Offset(0, dy);
        at.y += float(dy);
        if (box.bottom > m_textBounds.bottom || CoversSpeech(box)) return;
    }
    DrawToolTipBox(box);
    m_pFloatText->Draw(TVec2(at.x, at.y), 30, 1, m_saySpec.m_linePadding, 1);
    m_shownFloatBox = box;
}

bool tScene::CoversSpeech(TRect const& box) const {
    for (tGirl* actor : m_actors) {
        if (!actor || actor->TestFlag(AFLAG_TEXT_ON_ACTOR) || actor->IsTextImage()) continue;
        TTextSprite const* text = actor->GetTextSprite().get();
        if (!text || text->GetTextWidth() == 0) continue;
        tVector2<float> const at = actor->GetTextPos();
        int32_t const left = int32_t(at.x), top = int32_t(at.y);
        TRect const said(left, top, left + int32_t(text->GetTextWidth()), top + int32_t(text->GetTextHeight()));
        if (box.left < said.right && said.left < box.right && box.top < said.bottom && said.top < box.bottom) return true;
    }
    return false;
}

void tScene::DrawActorTexts(bool overHud) {
    for (tGirl* actor : m_actors) {
        if (!actor || (actor->GetDepthMode() == DEPTH_OVER_HUD) != overHud) continue;
        if (!IsPartyDrawnBySprite(*actor)) actor->DrawParty();
        actor->DrawTextA();
    }
}

// An effect given a depth of its own is drawn by its sprite wherever that hangs in a holder's
// tree (under the actor's image or animation sprite, or in the holder itself), not by the pass
// over the actors.
bool tScene::IsPartyDrawnBySprite(tGirl const& actor) const {
    TSprite const* sprite = actor.GetPartySprite().get();
    if (!sprite) return false;
    while (sprite->mParent) sprite = sprite->mParent;
    return sprite == m_sprWorld.get() || sprite == m_sprScreen.get() || sprite == m_sprOverHud.get();
}
