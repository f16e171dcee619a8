// tGamestate's class record, the methods scripts call on "game", and its script global.
#include "binding/zrluabind.h"
#include "world/tgamestate.h"

tClassInfo tGamestate::civ = {"tGamestate", &tGamestate::Factory, &tGamestate::LuaAdd, nullptr};

namespace {
tClassInfoAutoReg gGamestateReg(&tGamestate::civ);
}  // namespace

void tGamestate::LuaAdd(zrLua& L) {
    L.setmethod(&tGamestate::GetLastScene, "GetLastScene", 0);
    L.setmethod(&tGamestate::GetCurrentScene, "GetCurrentScene", 0);
    L.setmethod(&tGamestate::SetReturnFromScene, "SetReturnFromScene", 0);
    L.setmethod(&tGamestate::UseInventory, "UseInventory", 0);
    L.setmethod(&tGamestate::CanUseInventory, "CanUseInventory", 0);
    L.setmethod(&tGamestate::GetInvUsage, "GetInvUsage", 0);
    L.setmethod(&tGamestate::ClearInvUsage, "ClearInvUsage", 0);
    L.setmethod(&tGamestate::GetInvUsage_CantUse, "GetInvUsage_CantUse", 0);
    L.setmethod(&tGamestate::GetString, "GetString", 0);
    L.setmethod(&tGamestate::SetString, "SetString", 0);
    L.setmethod(&tGamestate::Set, "Set", 0);
    L.setmethod(&tGamestate::Get, "Get", 0);
    L.setmethod(&tGamestate::ScriptSave, "SaveGame", 0);
    L.setmethod(&tGamestate::ScriptLoad, "LoadGame", 0);
    L.setmethod(&tGamestate::EarnAward, "EarnAward", 0);
    L.setmethod(&tGamestate::HasAward, "HasAward", 0);
    L.setmethod(&tGamestate::TaskComplete, "TaskComplete", 0);
    L.setmethod(&tGamestate::GetTime, "GetTime", 0);
    L.setmethod(&tGamestate::SetScore, "SetScore", 0);
}

bool tGamestate::ScriptSave() { return lf_SaveGame(); }
bool tGamestate::ScriptLoad() { return lf_LoadGame(); }

// Every game Lua state (the window manager's and each scene's) gets its own object tables for
// this object and its bag: a table is valid only in its own state, and both objects outlive
// them all, so none of them is tracked for detaching.
void tGamestate::AddInstanceToLua(zrLua& L) {
    L.newcobject(civ.name, static_cast<baseObj*>(this));
    L.setglobal("game");
    L.newcobject(tInventory::civ.name, static_cast<baseObj*>(&m_Inventory));
    L.setglobal(m_Inventory.GetName().c_str());
}
