// tInventory's class record and the methods scripts call on a bag.
#include "world/inventory.h"

#include "framework/zrluabind.h"

tClassInfo tInventory::civ = {"tInventory", &tInventory::Factory, &tInventory::LuaAdd, nullptr};

namespace {
tClassInfoAutoReg gInventoryReg(&tInventory::civ);
}  // namespace

void tInventory::LuaAdd(zrLua& /*L*/) {}

int tInventory::lf_AddInventory(lua_State* /*L*/) { return 0; }
