// tScene's script interface: the methods of the class table "tScene" and the scene's part of
// the globals every game Lua state receives (hover box, HUD switches, the main scene).
#include "scene/scene.h"

#include "actors/girl.h"
#include "binding/zrluabind.h"
#include "gfx/flashminder.h"
#include "scene/game.h"
#include "scene/iconstrip.h"
#include "scene/scenestrings.h"
#include "util/zrlog.h"
#include "world/luaenvironment.h"

// Connects the scene to its scripts: LuaAdd binds script names to methods, AddSceneGlobalsToLua
// supplies the globals of a game state, and a static object registers that function at program
// start. Methods with plain parameters get their arguments through the binding. Those that take a
// zrLua read the stack themselves, with the first script argument at index 2, and return the
// number of results they pushed. Several of these act on members that loading and unloading also
// manage, such as the camera actor, the string table and the scene's Lua state.
void tScene::LuaAdd(zrLua& L) {
    L.setmethod(&tScene::lf_AdjustBGVoxAlpha, "AdjustBGVoxAlpha");
    L.setmethod(&tScene::IsDrawEnvSlideDone, "IsDrawEnvSlideDone");
    L.setmethod(&tScene::SetDrawEnvSlideSpeed, "SetDrawEnvSlideSpeed");
    L.setmethod(&tScene::SetDrawEnvSlidePos, "SetDrawEnvSlidePos");
    L.setmethod(&tScene::GetClickedAtWorld, "GetClickedAtWorld");
    L.setmethod(&tScene::GetClickedAtScreen, "GetClickedAtScreen");
    L.setmethod(&tScene::GetCursorPos, "GetCursorPos");
    L.setmethod(&tScene::SetMusicVolumeSpeed, "SetMusicVolumeSpeed");
    L.setmethod(&tScene::SetMusicVolumeCurrent, "SetMusicVolumeCurrent");
    L.setmethod(&tScene::SetMusicVolumeTarget, "SetMusicVolumeTarget");
    L.setmethod(&tScene::IsMusicVolumeFadeDone, "IsMusicVolumeFadeDone");
    L.setmethod(&tScene::SetFadeOverHud, "SetFadeOverHud");
    L.setmethod(&tScene::SetFadeSpeed, "SetFadeSpeed");
    L.setmethod(&tScene::SetFadeColor, "SetFadeColor");
    L.setmethod(&tScene::SetFadeTarget, "SetFadeTarget");
    L.setmethod(&tScene::IsFadeDone, "IsFadeDone");
    L.setmethod(&tScene::SetTextBounds, "SetTextBounds");
    L.setmethod(&tScene::lf_SetTextBoundsXY, "SetTextBoundsXY");
    L.setmethod(&tScene::lf_SetTextBoundsLTRB, "SetTextBoundsLTRB");
    L.setmethod(&tScene::SetSaySpec, "SetSaySpec");
    L.setmethod(&tScene::lf_ModifySaySpec, "ModifySaySpec");
    L.setmethod(&tScene::SetRoomScale, "SetRoomScale");
    L.setmethod(&tScene::SetFootsteps, "SetFootsteps");
    L.setmethod(&tScene::lf_Spawn, "Spawn");
    L.setmethod(&tScene::SetMode, "SetMode");
    L.setmethod(&tScene::lf_GetMode, "GetMode");
    L.setmethod(&tScene::ZapZone, "ZapZone");
    L.setmethod(&tScene::ChainTo, "ChainTo");
    L.setmethod(&tScene::ChainToSubScene, "ChainToSubScene");
    L.setmethod(&tScene::GameOver, "GameOver");
    L.setmethod(&tScene::lf_PauseGame, "PauseGame");
    L.setmethod(&tScene::lf_QuitGame, "QuitGame");
    L.setmethod(&tScene::lf_QuitToLastMenu, "QuitToLastMenu");
    L.setmethod(&tScene::ReturnFromScene, "ReturnFromScene");
    L.setmethod(&tScene::DoPopup, "DoPopup");
    L.setmethod(&tScene::lf_DoInvAdd, "DoInvAdd");
    L.setmethod(&tScene::LoadAtlas, "LoadAtlas");
    L.setmethod(&tScene::LoadGround, "LoadGround");
    L.setmethod(&tScene::lf_DisplayFlash, "DisplayFlash");
    L.setmethod(&tScene::lf_ConversationMode, "ConversationMode");
    L.setmethod(&tScene::lf_IsBGConversationAborted, "IsBGConversationAborted");
    L.setmethod(&tScene::AbortBGConversation, "AbortBGConversation");
    L.setmethod(&tScene::lf_grabspeechline, "grabspeechline");
    L.setmethod(&tScene::lf_grabstring, "grabstring");
    L.setmethod(&tScene::lf_grabformattedstring, "grabformattedstring");
    L.setmethod(&tScene::SetScreenSize, "SetScreenSize");
    L.setmethod(&tScene::SetScreenPosition, "SetScreenPosition");
    L.setmethod(&tScene::lf_SetCameraFollowActor, "SetCameraFollowActor");
    L.setmethod(&tScene::SetCameraPosition, "SetCameraPosition");
    L.setmethod(&tScene::lf_GetCameraPosition, "GetCameraPosition");
    L.setmethod(&tScene::SetCameraMargin, "SetCameraMargin");
    L.setmethod(&tScene::GetCameraMargin, "GetCameraMargin");
    L.setmethod(&tScene::lf_ComputeRoomScale, "ComputeRoomScale");
}

// The value is a global and not part of the scene, so neither a scene change nor Unload resets it
// here.
void tScene::lf_AdjustBGVoxAlpha(float alpha) {
    LOGIT("AdjustBGVoxAlpha(%f)\n", double(alpha));
    g_BGVoxAlpha = alpha;
}

// Uses the same margin on opposite sides: (40, 30) on an 800 by 600 screen gives the rectangle 40,
// 30, 760, 570.
void tScene::lf_SetTextBoundsXY(int x, int y) { lf_SetTextBoundsLTRB(x, y, x, y); }

// The arguments r and b are distances from the right and bottom edges, not coordinates: (10, 20,
// 30, 40) on 800 by 600 gives 10, 20, 770, 560. They are taken from the screen size at the time of
// the call, so a script should set the size first.
void tScene::lf_SetTextBoundsLTRB(int l, int t, int r, int b) {
    m_textBounds = TRect(l, t, int32_t(m_screenSize.x - float(r)), int32_t(m_screenSize.y - float(b)));
}

int tScene::lf_ModifySaySpec(zrLua& L) {
    // Any argument that is not a table is ignored without a message.
    if (!lua_istable(L.state(), 2)) return 0;
    // The handle takes the table on top of the stack, so the argument is copied there first.
    lua_pushvalue(L.state(), 2);
    zrLuaTable table(L.state(), "sayspec");
    m_saySpec.ModifyFromLua(table);
    return 0;
}

// Whether two Lua threads belong to the same state (they share one registry).
static bool SameLuaState(lua_State* a, lua_State* b) {
    // A script may call from a coroutine, whose lua_State pointer differs from the one in m_lua,
    // so comparing the pointers themselves would refuse valid calls. A null state matches nothing,
    // which covers a scene that has been unloaded.
    return a && b && lua_topointer(a, LUA_REGISTRYINDEX) == lua_topointer(b, LUA_REGISTRYINDEX);
}

int tScene::lf_Spawn(zrLua& L) {
    if (!lua_istable(L.state(), 2)) {
        LOGFAIL("tScene:Spawn wants an actor description table\n");
        return 0;
    }
    // An actor lives in its scene's state; a description from another state (a sub-scene's
    // file, whose "scene" is the main scene while it loads) cannot be moved there.
    if (!SameLuaState(L.state(), m_lua.state())) {
        LOGFAIL("tScene:Spawn from outside the scene's Lua state refused\n");
        return 0;
    }
    // Spawn expects the description on top of the stack, just as SpawnActorList leaves it there.
    lua_pushvalue(L.state(), 2);
    tGirl* actor = Spawn(L, {0, 0});
    // The script gets the new actor's table as its one result, or no result when nothing was
    // spawned.
    if (!actor) return 0;
    actor->PushLuaObj(L);
    return 1;
}

MODE tScene::lf_GetMode() { return m_mode; }

void tScene::lf_PauseGame() {
    // Without a game object the request is dropped; the two quit methods below do the same.
    if (g_pGame) g_pGame->Pausify();
}

void tScene::lf_QuitGame() {
    if (g_pGame) g_pGame->SendGameMessage(str("quit"));
}

void tScene::lf_QuitToLastMenu() {
    if (g_pGame) g_pGame->SendGameMessage(str("quit_last"));
}

void tScene::lf_DoInvAdd(str item, BAG bag) {
    // The bag's strip is looked up for the scripts' sake; adding is done by the bag itself.
    (void)item;
    (void)StripForBag(bag);
}

void tScene::lf_DisplayFlash(str movie) { g_FlashMinder.StartFlash(movie.c_str()); }

// The actor behind a script value: an actor table's "this" or a light userdata; null otherwise.
static tGirl* ActorFromValue(lua_State* L, int index, bool& isActor) {
    // The flag tells what form the value had, not whether an actor was found: a table without a
    // usable "this" sets it and still gives null. Callers can thus tell such a value from a
    // boolean, a number or nil.
    isActor = false;
    void* pointer = nullptr;
    if (lua_istable(L, index)) {
        lua_getfield(L, index, "this");
        // A light userdata is a bare address that Lua does not manage, so it stays usable after
        // the pop.
        pointer = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
        lua_pop(L, 1);
        isActor = true;
    } else if (lua_islightuserdata(L, index)) {
        pointer = lua_touserdata(L, index);
        isActor = true;
    }
    // The address was stored as a baseObj pointer, so it has to be turned back into exactly that
    // type before the cast down. The dynamic_cast gives null for an object of another class, for
    // example the scene itself.
    return pointer ? dynamic_cast<tGirl*>(static_cast<baseObj*>(pointer)) : nullptr;
}

int tScene::lf_ConversationMode(zrLua& L) {
    lua_State* s = L.state();
    bool isActor = false;
    tGirl* actor = ActorFromValue(s, 2, isActor);
    // An actor value switches the mode on for that actor, even if the pointer behind it came out
    // null. Otherwise a boolean or a number decides, with 0 meaning off; a missing argument or
    // another type leaves the mode unchanged.
    if (isActor) SetConversationMode(true, actor);
    else if (lua_isboolean(s, 2)) SetConversationMode(lua_toboolean(s, 2) != 0, nullptr);
    else if (lua_type(s, 2) == LUA_TNUMBER) SetConversationMode(lua_tonumber(s, 2) != 0, nullptr);
    return 0;
}

bool tScene::lf_IsBGConversationAborted() { return IsBGConversationAborted(); }

// The three string methods read this scene's own table, which PrepareForScripts filled with the
// shared strings and then the scene's file.
int tScene::lf_grabspeechline(zrLua& L) { return SceneLuaGrabSpeechLine(L.state(), &m_strings); }
int tScene::lf_grabstring(zrLua& L) { return SceneLuaGrabString(L.state(), &m_strings); }
int tScene::lf_grabformattedstring(zrLua& L) { return SceneLuaGrabFormattedString(L.state(), &m_strings); }

int tScene::lf_SetCameraFollowActor(zrLua& L) {
    lua_State* s = L.state();
    bool isActor = false;
    tGirl* actor = ActorFromValue(s, 2, isActor);
    // A table or userdata with no actor behind it stores null, which stops the following just as
    // nil does.
    if (isActor) m_pCameraActor = actor;
    else if (lua_isnoneornil(s, 2)) m_pCameraActor = nullptr;
    else LOGFAIL("oops. Unimplemented lf_SetCameraFollowActor!!\n");
    return 0;
}

// Returns m_camera and not m_shownCamera, which the scene keeps as a separate value.
tVector2<float> tScene::lf_GetCameraPosition() { return m_camera; }

float tScene::lf_ComputeRoomScale(float y) { return ComputeRoomScale(y); }

// ---- globals ----

namespace {
tVector2<float> ScriptGetHUDOffset() { return GetHUDOffset(); }
}  // namespace

void AddSceneGlobalsToLua(zrLua& L) {
    // With no main scene the global "scene" is simply not set, while the functions below are bound
    // in any case.
    if (tScene* main = *TheScene()) {
        // The pointer is passed as a baseObj because ActorFromValue reads such pointers back as
        // that type; passing another base or the tScene address itself could give a different
        // address.
        L.newcobject(tScene::civ.name, static_cast<baseObj*>(main));
        L.setglobal("scene");
    }
    L.bindfunction(&SetToolTipFillColor, "SetToolTipFillColor");
    L.bindfunction(&SetToolTipEdgeColor, "SetToolTipEdgeColor");
    L.bindfunction(&SetToolTipMargins, "SetToolTipMargins");
    L.bindfunction(&SetDiaryEnable, "SetDiaryEnable");
    L.bindfunction(&SetHUDEnable, "SetHUDEnable");
    L.bindfunction(&SetHUDOffset, "SetHUDOffset");
    L.bindfunction(&ScriptGetHUDOffset, "GetHUDOffset");
    L.bindfunction(&SetDefaultInventoryWindowText, "SetDefaultInventoryWindowText");
}

namespace {
// Every game Lua state gets the scene's globals: installed before main runs.
struct tSceneLuaGlobalsInstaller {
    // Only the function's address is handed over here. The main scene is looked up when the
    // function runs, so it need not exist yet at this point.
    tSceneLuaGlobalsInstaller() { SetSceneLuaGlobals(&AddSceneGlobalsToLua); }
} gSceneLuaGlobalsInstaller;
}  // namespace
