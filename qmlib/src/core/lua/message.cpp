// TMessage and its Lua view: the boxed userdata, its metatable and the ownership hand-over.
#include "lua/message.h"

#include <cstdint>
#include <cstring>

namespace {

// Hands messages to Lua as boxed pointers and reads them back. Push wraps the pointer in a
// userdata and attaches the metatable that InstallMessageMetatable put in the registry.
// IsMessageBox later recognises a message by that same table, and its __gc deletes the message, so
// the metatable must be installed before the first Push.
char const* const kMessageMetatable = "qmMessageMetatable";

// Only userdata with the message metatable are read as messages.
bool IsMessageBox(lua_State* L, int index) {
    // Turns a relative index into an absolute one: -1 with three values on the stack becomes 3.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    lua_getfield(L, LUA_REGISTRYINDEX, kMessageMetatable);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

// __gc: the box is cleared after the delete, so the message goes exactly once.
int CollectMessage(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA) return 0;
    TMessage* message = static_cast<TMessage*>(lua_unboxpointer(L, 1));
    // Cleared before the delete, so a second call finds null and deletes nothing.
    if (lua_objlen(L, 1) >= sizeof(void*)) *static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
    DeleteMessage(message);
    return 0;
}

}  // namespace

// The address serves as an id within the running process and must not be stored.
int TMessage::ClassId() { return static_cast<int>(reinterpret_cast<intptr_t>(&TMessage::ClassId)); }

int TLuaMessageWrapper::ClassId() {
    return static_cast<int>(reinterpret_cast<intptr_t>(&TLuaMessageWrapper::ClassId));
}

// For example, 0x1f gives six blanks and "1f".
str TMessage::IdName(unsigned int id) { return str::getFormatted("%8x", id); }

TMessage* CreateNamedMessage(int type, str name) { return new TMessage(type, name, nullptr); }

void DeleteMessage(TMessage* message) { delete message; }

int IndexMessage(lua_State* L) {
    TMessage* message = IsMessageBox(L, 1) ? static_cast<TMessage*>(lua_unboxpointer(L, 1)) : nullptr;
    if (!message) return 0;
    char const* key = lua_tostring(L, 2);
    if (key && strcmp(key, "type") == 0) {
        lua_pushnumber(L, message->mType);
    } else if (key && strcmp(key, "name") == 0) {
        lua_pushstring(L, message->mName.c_str());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

void InstallMessageMetatable(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, CollectMessage);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, IndexMessage);
    lua_setfield(L, -2, "__index");
    lua_setfield(L, LUA_REGISTRYINDEX, kMessageMetatable);
}

namespace LPCD {

void Push(lua_State* L, TMessage* message) {
    // Each box deletes its own pointer, so a message must not be pushed twice.
    lua_newuserdatabox(L, message);
    lua_getfield(L, LUA_REGISTRYINDEX, kMessageMetatable);
    lua_setmetatable(L, -2);
}

TMessage* Get(TypeWrapper<TMessage*>, lua_State* L, int index) {
    if (!IsMessageBox(L, index)) return nullptr;
    // The pointer is borrowed: Lua still owns the message and deletes it on collection.
    return static_cast<TMessage*>(lua_unboxpointer(L, index));
}

}  // namespace LPCD
