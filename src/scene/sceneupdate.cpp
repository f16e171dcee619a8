// tScene: the game step (game over, deferred popup, requests, music volume, actors and their
// removal, draw-environment slide) and the fade's stepping towards its target colour.
//
// The requests recorded by scripts are carried out at the start of the step, before any actor's
// coroutine runs in it, so no coroutine is ever deleted while it runs.
#include "scene/scene.h"

#include <algorithm>
#include <cmath>

#include "actors/girl.h"
#include "gfx/flashminder.h"
#include "settings/settings.h"
#include "util/zrlog.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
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

}  // namespace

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
    // While a movie plays the scene waits: no request is carried out and no actor steps, so a
    // script that shows a movie goes on after its end.
    if (!g_FlashMinder.IsActive()) {
        CarryOutRequests();
        StepActors();
    }
    UpdateDrawEnvSlide();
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
    else LOGFAIL("SCENE DIDN'T HAVE ACTOR %s registered\n", name ? name : "");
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

// ---- fade ----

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
