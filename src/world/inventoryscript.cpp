// tInventory's class record and the methods scripts call on a bag.
#include "world/inventory.h"

#include "binding/zrluabind.h"

// Makes the bag class usable from Lua: the class record carries the factory and the binding
// function, and a file-level object is built from that record during static initialization. Most
// bound methods are the bag's ordinary members, while adding an item goes through a function that
// reads the Lua stack itself, builds an entry from the item table and hands it to AddInventory.
tClassInfo tInventory::civ = {"tInventory", &tInventory::Factory, &tInventory::LuaAdd, nullptr};

namespace {
tClassInfoAutoReg gInventoryReg(&tInventory::civ);

// An item's name goes through the running scene's string table; without a scene it stays the
// label.
str LocaliseItemText(str const& label) {
    tInventoryListener* listener = GetInventoryListener();
    return listener ? listener->LocaliseItemText(label) : label;
}

// overtextFlags is not read from the table, so a new entry keeps the default 0.
tInventoryEntry EntryFromTable(zrLuaTable const& item) {
    tInventoryEntry entry;
    // The label is translated once, here, so the entry stores the resulting name.
    entry.text = LocaliseItemText(item.getfield_as_string("text"));
    entry.anim = item.getfield_as_string("anim");
    entry.bar_anim = item.getfield_as_string("bar_anim");
    entry.cursor = item.getfield_as_string("cursor");
    entry.cantuse = item.getfield_as_string("cantuse");
    entry.overtext = item.getfield_as_string("overtext");
    entry.overtextColor = item.getfield_as_color("overtext_color");
    entry.visible = true;
    entry.cursorHot = item.getfield_as_vector("cursor_hot");
    return entry;
}
}  // namespace

void tInventory::LuaAdd(zrLua& L) {
    L.setmethod(&tInventory::MoveInventory, "MoveInventory", 0);
    L.setmethod(&tInventory::PositionInventoryForVisibility, "PositionInventoryForVisibility", 0);
    L.setmethod(&tInventory::JumpInventoryToTarget, "JumpInventoryToTarget", 0);
    L.setmethod(&tInventory::RemoveInventory, "RemoveInventory", 0);
    L.setmethod(&tInventory::CheckInventory, "CheckInventory", 0);
    L.setmethod(&tInventory::lf_AddInventory, "AddInventory", 0);
    L.setmethod(&tInventory::ShowInventory, "ShowInventory", 0);
    L.setmethod(&tInventory::IsVisible, "IsVisible", 0);
    L.setmethod(&tInventory::GetInventoryLocation, "GetInventoryLocation", 0);
    L.setmethod(&tInventory::GetInventoryCursorHot, "GetInventoryCursorHot", 0);
    L.setmethod(&tInventory::SetInventoryOvertext, "SetInventoryOvertext", 0);
    L.setmethod(&tInventory::SetInventoryOvertextColor, "SetInventoryOvertextColor", 0);
    L.setmethod(&tInventory::SetInventoryOvertextFlags, "SetInventoryOvertextFlags", 0);
    L.bindfunction(&SetCaptionColorIn, "SetCaptionColorIn");
    L.bindfunction(&SetCaptionColorEdge, "SetCaptionColorEdge");
}

int tInventory::lf_AddInventory(lua_State* L) {
    int top = lua_gettop(L);
    bool notify = true;
    // Arguments are located from the top of the stack: with the table at 2 and false at 3, notify
    // is false and itemSlot is 2.
    int itemSlot = top;
    if (top >= 1 && lua_isboolean(L, top)) {
        notify = lua_toboolean(L, top) != 0;
        itemSlot = top - 1;
    }
    // A lone boolean at 1 gives slot 0, which is no stack index, so this is tested before
    // lua_istable.
    if (itemSlot < 1 || !lua_istable(L, itemSlot)) return 0;
    lua_pushvalue(L, itemSlot);
    zrLuaTable item(L, "item");
    AddInventory(item.getfield_as_string("key").c_str(), EntryFromTable(item), notify);
    return 0;
}
