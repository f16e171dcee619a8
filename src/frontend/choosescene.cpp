// The scene-choice window and its script functions.
#include "frontend/choosescene.h"

#include "binding/zrluastring.h"
#include "frontend/frontendscript.h"
#include "frontend/frontendwindows.h"
#include "frontend/scenelist.h"
#include "util/zrlog.h"
#include "world/tgamestate.h"

// Sends the scene ids to the dialog's script as a generated Lua call and gives scripts functions
// to read the choice and load a scene. Those functions hold no window of their own: the selection
// is read through gLiveChooser, while the others work on global game state.
QM_IMPLEMENT_WINDOW_CLASS(TChooseScene, TWindow)
ZR_IMPLEMENT_AUTOREG(TChooseScene, "TChooseScene")

namespace {

// The newest scene-choice window; the script functions outlive it and must not reach it after.
TChooseScene* gLiveChooser = nullptr;

void SetCurrentScene(int index) { gCurrentScene = index; }
bool JumpToScene(int index) { return LoadSceneNumber(index); }

bool StartAtScene(int index) {
    // The old game state must go before the scene loads; JumpToScene differs in keeping it.
    gGamestate.clear();
    return LoadSceneNumber(index);
}

bool JumpToActivity(str name) { return LoadMainSceneByName(name); }

}  // namespace

TChooseScene::TChooseScene() {
    // The newest window takes over, so the selection is read from its buttons.
    gLiveChooser = this;
    if (lua_State* L = FrontEndLuaState()) {
        LPCD::RegisterFunction(L, "GetCurrentSelectedScene", &TChooseScene::GetCurrentSelectedScene);
        LPCD::RegisterFunction(L, "SetCurrentScene", &SetCurrentScene);
        LPCD::RegisterFunction(L, "JumpToScene", &JumpToScene);
        LPCD::RegisterFunction(L, "StartAtScene", &StartAtScene);
        LPCD::RegisterFunction(L, "JumpToActivity", &JumpToActivity);
    }
}

TChooseScene::~TChooseScene() {
    // An older window destroyed after a newer one was made must leave the newer one's pointer
    // alone.
    if (gLiveChooser == this) gLiveChooser = nullptr;
}

int TChooseScene::GetCurrentSelectedScene() {
    return gLiveChooser ? FirstButtonOn(gLiveChooser, int(g_SceneDescs.size())) : 0;
}

void TChooseScene::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    SetSceneList();
}

void TChooseScene::SetSceneList() {
    str list("{");
    // Quoting each id keeps it one table entry; ids a and b give {"a","b",}, whose last comma Lua
    // allows.
    for (tSceneDesc const& scene : g_SceneDescs) list += LuaStringLiteral(scene.id) + ",";
    list += "}";
    str command = str::getFormatted("UpdateSceneList( %d, %d, %s )", gCurrentScene, int(g_SceneDescs.size()),
                                    list.c_str());
    LOGIT("TOTAL COMMAND = %s\n", command.c_str());
    RunFrontEndLua(command);
}
