// tScene: the requests scripts leave for the next game step, and carrying them out: the scene
// to chain to (the saved game follows it), the sub-scene to open, the return from a scene, and
// the deferred popup dialog.
#include "scene/scene.h"

#include "binding/zrluastring.h"
#include "util/zrlog.h"
#include "windows/modalwindow.h"
#include "windows/windowmanager.h"
#include "world/tgamestate.h"

// ---- requests ----

void tScene::ReturnFromScene() {
    if (tScene* sub = *SubScene()) sub->m_bCloseSubScene = true;
    else m_chainTo = gGamestate.GetString("returnfromscene");
}

void tScene::DoPopup(str gfx, str title, str body) {
    m_popup = tPopupDef{gfx, title, body};
    m_bPopupPending = true;
}

// ---- carrying them out ----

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
