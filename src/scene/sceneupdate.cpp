// tScene: the game step (game over, deferred popup, requests, music volume, actors and their
// removal, draw-environment slide). The fade steps where the frame is drawn (scenedraw.cpp).
//
// The requests recorded by scripts are carried out at the start of the step, before any actor's
// coroutine runs in it, so no coroutine is ever deleted while it runs.
#include "scene/scene.h"

#include <algorithm>

#include "actors/girl.h"
#include "gfx/flashminder.h"
#include "settings/settings.h"
#include "util/steptowards.h"
#include "util/zrlog.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "world/tgamestate.h"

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
