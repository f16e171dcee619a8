// The globals every game Lua state receives.
#include "world/luaenvironment.h"

#include "audio/sfxmanager.h"
#include "binding/baseobj.h"
#include "binding/zrenums.h"
#include "binding/zrluabind.h"
#include "binding/zrluaerror.h"
#include "engine/platform.h"
#include "settings/metrics.h"
#include "world/tgamestate.h"

namespace {

tSceneLuaGlobals gSceneLuaGlobals = nullptr;

void ReportScriptError(char const* what, str message) { GlobalLuaError(what ? what : "", message); }

bool IsCheatMode() { return TPlatform::IsEnabled(str(TPlatform::kCheatMode)); }
bool IsEarlyView() { return TPlatform::IsEnabled(str(TPlatform::kEarlyView)); }
bool IsDiaryEnabled() { return g_DiaryEnabled; }
bool IsHUDEnabled() { return g_HUDEnabled; }

TColor Color8888(float r, float g, float b, float a) { return TColor(r / 255, g / 255, b / 255, a / 255); }

// The audio manager lives for the whole run, longer than any Lua state, so each state gets an
// object table of its own that no state's closing can leave dangling.
void AddSFXManagerToLua(zrLua& L) {
    L.newcobject(tSFXManager::civ.name, static_cast<baseObj*>(&g_SFXManager));
    L.setglobal("sfx");
}

void AddFreeFunctionsToLua(zrLua& L) {
    L.bindfunction(&ReportScriptError, "GlobalLuaError");
    L.bindfunction(&IsCheatMode, "IsCheatMode");
    L.bindfunction(&IsEarlyView, "IsEarlyView");
    L.bindfunction(&IsDiaryEnabled, "IsDiaryEnabled");
    L.bindfunction(&IsHUDEnabled, "IsHUDEnabled");
    L.bindfunction(&Color8888, "Color8888");
    L.bindfunction(&FileExists, "FileExists");
    L.bindfunction(&MET_Count, "MET_Count");
}

}  // namespace

void SetSceneLuaGlobals(tSceneLuaGlobals addGlobals) { gSceneLuaGlobals = addGlobals; }

void PrepareLuaEnvironment(zrLua& L) {
    tClassInfo::AddAllClassInfoToLua(L);
    AddEnumsToLua(L);
    gGamestate.AddInstanceToLua(L);
    AddSFXManagerToLua(L);
    if (gSceneLuaGlobals) gSceneLuaGlobals(L);
    AddFreeFunctionsToLua(L);
}
