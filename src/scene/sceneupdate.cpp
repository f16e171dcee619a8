// tScene: the game step (requests, music volume, actors, draw-environment slide), the camera
// and the drawing of a scene (sprite tree, fade, actors' texts, hover text, choice list).
//
// Requests recorded by scripts are carried out here, before any actor's coroutine runs in the
// step, so no coroutine is ever deleted while it runs.
#include "scene/scene.h"

#include <algorithm>
#include <cstdio>

#include "actors/girl.h"
#include "animation/animatedsprite.h"
#include "audio/gameclock.h"
#include "engine/platform.h"
#include "gfx/flashminder.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/vertexset.h"
#include "scene/game.h"
#include "settings/settings.h"
#include "text/textgraphic.h"
#include "util/zrlog.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "world/mesh.h"
#include "world/pathfinding.h"
#include "world/tgamestate.h"

namespace {

// Moves value towards target by step, landing exactly on it when closer than the step. Steps
// summed in floats drift by a few units of the last place, so a distance within a ten-thousandth
// of a step counts as a step: a fade of 1 to 0 in steps of 0.025 takes 40 frames, not 41.
float StepTowards(float value, float target, float step) {
    if (value == target) return value;
    if (std::abs(target - value) <= step * 1.0001f) return target;
    return value < target ? value + step : value - step;
}

tVector2<float> Lerp(tVector2<float> a, tVector2<float> b, float t) { return a + (b - a) * t; }

}  // namespace

// A Lua string literal of the text: quoted, with backslashes, quotes and control characters
// escaped, so any text can be written into a line of Lua source.
str LuaStringLiteral(str const& text) {
    str out("\"");
    for (char const* p = text.c_str(); *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03u", unsigned(c));
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
    return out;
}

// ---- requests ----

void tScene::ReturnFromScene() {
    if (tScene* sub = *SubScene()) sub->m_bCloseSubScene = true;
    else m_chainTo = gGamestate.GetString("returnfromscene");
}

void tScene::DoPopup(str gfx, str title, str body) {
    m_popup = tPopupDef{gfx, title, body};
    m_bPopupPending = true;
}

// ---- the step ----

void tScene::Update() {
    if (m_bGameOver) {
        m_bGameOver = false;
        LOGIT("GAME WAS OVER\n");
        gGamestate.ClearGame();
        if (TWindowManager* manager = TWindowManager::GetInstance())
            if (TModalWindow* top = manager->GetTopModalWindow())
                manager->PopModal(top->GetName().empty() ? top->GetIdString() : top->GetName());
        return;
    }
    if (m_bPopupPending) ShowPopup();
    UpdateVolume();
    if (!g_FlashMinder.IsActive()) {
        CarryOutRequests();
        StepActors();
    }
    UpdateDrawEnvSlide();
}

void tScene::ShowPopup() {
    LOGIT("DEFERRED POPUP (%s, %s, %s)\n", m_popup.gfx.c_str(), m_popup.title.c_str(), m_popup.body.c_str());
    m_bPopupPending = false;
    TWindowManager* manager = TWindowManager::GetInstance();
    if (!manager) return;
    str code = "DisplayDialog({\"scripts/popup.lua\", popupgfx = " + LuaStringLiteral(m_popup.gfx) +
               ", body = " + LuaStringLiteral(m_popup.body) + ", title = " + LuaStringLiteral(m_popup.title) +
               "})";
    manager->DoLuaString(manager->GetTopModalWindow(), code);
}

void tScene::CarryOutRequests() {
    if (!m_chainToSubScene.empty()) {
        str name = m_chainToSubScene;
        OpenSubScene(name);
        m_chainToSubScene = str();
    }
    if (!m_chainTo.empty()) {
        str name = m_chainTo;
        ChainToNow(name);
        m_chainTo = str();
    }
}

void tScene::OpenSubScene(str const& name) {
    tScene*& slot = *SubScene();
    bool const created = slot == nullptr;
    if (created) {
        slot = new tScene();
        slot->m_saySpec = m_saySpec;
    }
    if (slot->LoadSceneByName(name, true) || !created) {
        ExternalDumpFloatText();  // the close-up covers what the label named
        return;
    }
    // A new sub-scene that did not load would only block the main scene's input.
    delete slot;
    slot = nullptr;
}

void tScene::ChainToNow(str const& name) {
    // The saved game is the state as it stands now, under the new scene's name: continuing it
    // loads the new scene, whose scripts then run once more. It is written only once the new
    // scene is there, so a scene that fails to load leaves the saved game as it was.
    str const oldCurrent = gGamestate.GetCurrentScene();
    str const oldLast = gGamestate.GetLastScene();
    gGamestate.SetScene(name, true);
    tSavedGame const saved = gGamestate.TakeSavedGame();
    if (LoadSceneByName(name, false)) {
        lf_SaveGame(saved);
        return;
    }
    gGamestate.SetScene(oldLast, false);
    gGamestate.SetScene(oldCurrent, true);
}

void tScene::StepActors() {
    for (size_t i = 0; i < m_actors.size(); ++i) {
        tGirl* actor = m_actors[i];
        if (!actor) continue;
        actor->Update();
        if (actor->IsExpired()) RemoveExpired(i);
    }
}

void tScene::RemoveExpired(size_t index) {
    tGirl* actor = m_actors[index];
    zrLuaTable* table = GetLuaObj();
    char const* name = actor->GetNameC();
    if (table && name && *name && table->hasfield(name)) table->zapfield(name);
    else LOGIT("SCENE DIDN'T HAVE ACTOR %s registered\n", name ? name : "");
    // Its label goes with it, and what lay beneath it may now be under the mouse.
    if (m_pHoverActor == actor) {
        m_pHoverActor = nullptr;
        m_pFloatText.reset();
    }
    gNeedMouseUpdate = true;
    if (m_pCameraActor == actor) m_pCameraActor = nullptr;
    if (m_pConversationActor == actor) m_pConversationActor = nullptr;
    m_actors[index] = nullptr;
    delete actor;
}

void tScene::UpdateVolume() {
    m_musicVolume = StepTowards(m_musicVolume, m_musicVolumeTarget, m_musicVolumeSpeed);
    AdjustMusicVolume(m_musicVolume);
}

void tScene::UpdateDrawEnvSlide() {
    float t = m_drawEnvSlidePos + m_drawEnvSlideSpeed;
    t = t < 0 ? 0 : std::min(t, 1.0f);
    if (t == m_drawEnvSlidePos) m_drawEnvSlideSpeed = 0;
    else m_drawEnvSlidePos = t;
}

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
    // The world moved under the mouse: the next game step looks again at what is under it.
    if (m_camera.x != x || m_camera.y != y) gNeedMouseUpdate = true;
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

tVector2<float> tScene::WorldFromScreen(TPoint p) const { return tVector2<float>(float(p.x), float(p.y)) + m_camera; }

TRect tScene::GetScreenRect() const {
    return TRect(int32_t(m_screenPos.x), int32_t(m_screenPos.y), int32_t(m_screenPos.x + m_screenSize.x),
                 int32_t(m_screenPos.y + m_screenSize.y));
}

// ---- drawing ----

void tScene::Draw() {
    UpdateDrawEnv();
    FollowCameraActor();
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
    if (InFollowClicksMode() && m_pFloatText) {
        DrawToolTipBox(m_floatBox);
        m_pFloatText->Draw(TVec2(m_floatTextPos.x, m_floatTextPos.y), 30, 1, m_saySpec.m_linePadding, 1);
    }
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
