// zrLuaObj and zrLuaTable: registry-pinned Lua values and the typed table readers.
#include "binding/zrluaobj.h"

#include "util/zrlog.h"

namespace {
// Keeps Lua values alive for C++ holders and reads or writes table fields through them. A handle
// moves a value from the Lua stack into the registry at construction, fetches it back for each use
// and clears the entry when destroyed. The table readers share one path: push the field, convert
// the top of the stack, pop it. The simple writers likewise share one that skips values that are
// not tables. Work happens on the main thread's stack, which each reader and writer leaves at its
// former height.
int32_t gLuaObjSerial = 0;
}  // namespace

// The value is taken from the stack of L, which may be a coroutine, while later calls use the main
// thread's stack.
zrLuaObj::zrLuaObj(lua_State* L, char const* name)
    : m_lua(qmLuaMainThread(L)), m_serial(gLuaObjSerial++), m_name(name) {
    // The registry is shared by every coroutine of a state; the handle keeps the main thread,
    // which outlives the coroutine that made it.
    lua_pushlightuserdata(L, key());
    // lua_settable expects the key below its value, so the key slides under the value already on
    // the stack.
    lua_insert(L, -2);
    lua_settable(L, LUA_REGISTRYINDEX);
}

zrLuaObj::~zrLuaObj() {
    lua_State* L = m_lua.state();
    if (!L) return;
    lua_pushlightuserdata(L, key());
    // Storing nil removes the registry entry, so this handle no longer keeps the value from being
    // collected.
    lua_pushnil(L);
    lua_settable(L, LUA_REGISTRYINDEX);
}

// Leaves one value on the main thread's stack, which the caller must pop; code running in a
// coroutine needs PushSelfOnto to get it on its own stack.
void zrLuaObj::push() const {
    lua_State* L = m_lua.state();
    lua_pushlightuserdata(L, key());
    lua_gettable(L, LUA_REGISTRYINDEX);
}

void zrLuaObj::PushSelfOnto(zrLua& other) const {
    lua_State* L = other.state();
    lua_pushlightuserdata(L, key());
    lua_gettable(L, LUA_REGISTRYINDEX);
}

bool zrLuaObj::isfunction() const {
    push();
    bool result = lua_isfunction(m_lua.state(), -1);
    lua_pop(m_lua.state(), 1);
    return result;
}

// A handle whose value is not a table reads every field as nil instead of raising.
void zrLuaTable::getfield(int index) const {
    lua_State* L = m_lua.state();
    push();
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, index);
        lua_gettable(L, -2);
    } else {
        lua_pushnil(L);
    }
    // Drops the table from under the result, so the caller finds exactly one new value.
    lua_remove(L, -2);
}

void zrLuaTable::getfield(char const* name) const {
    lua_State* L = m_lua.state();
    push();
    if (lua_istable(L, -1)) lua_getfield(L, -1, name);
    else lua_pushnil(L);
    lua_remove(L, -2);
}

// The reader's result must not point into the Lua value, which is popped before the return. The
// definition stands ahead of its callers because their use of the auto return type needs it
// deduced first.
template <typename Reader>
auto zrLuaTable::readfield(char const* name, Reader reader) const {
    getfield(name);
    auto value = reader(m_lua.state());
    lua_pop(m_lua.state(), 1);
    return value;
}

template <typename Reader>
auto zrLuaTable::readfield(int index, Reader reader) const {
    getfield(index);
    auto value = reader(m_lua.state());
    lua_pop(m_lua.state(), 1);
    return value;
}

namespace {
str TopAsString(lua_State* L) {
    // lua_isstring also accepts numbers, so a field of 5 reads as "5"; other types give an empty
    // str. The text is copied while the value is still on the stack, which keeps Lua's pointer
    // valid.
    char const* text = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
    return text ? str(text) : str();
}
float TopAsNumber(lua_State* L) { return static_cast<float>(lua_tonumber(L, -1)); }
}  // namespace

int zrLuaTable::getn() const {
    push();
    int n = lua_getn(m_lua.state(), -1);
    lua_pop(m_lua.state(), 1);
    return n;
}

bool zrLuaTable::hasfield(char const* name) const {
    // Only nil counts as absent: a field holding false is present.
    return readfield(name, [](lua_State* L) { return !lua_isnil(L, -1); });
}

str zrLuaTable::getfield_as_string(char const* name) const { return readfield(name, TopAsString); }
str zrLuaTable::getfield_as_string(int index) const { return readfield(index, TopAsString); }
float zrLuaTable::getfield_as_number(char const* name) const { return readfield(name, TopAsNumber); }
float zrLuaTable::getfield_as_number(int index) const { return readfield(index, TopAsNumber); }

int zrLuaTable::getfield_as_integer(char const* name) const {
    return readfield(name, [](lua_State* L) { return zrLua(L).tointeger(-1); });
}

zrLuaObj* zrLuaTable::getfield_as_obj(char const* name) const {
    // The new handle pops the field it takes over. A missing field gives a handle holding nil, not
    // a null pointer.
    getfield(name);
    return new zrLuaObj(m_lua.state(), name);
}

zrLuaTable* zrLuaTable::getfield_as_table(char const* name) const {
    getfield(name);
    if (!lua_istable(m_lua.state(), -1)) {
        lua_pop(m_lua.state(), 1);
        return nullptr;
    }
    return new zrLuaTable(m_lua.state(), name);
}

TRect zrLuaTable::getfield_as_rect(char const* name) const {
    TRect rect;
    zrLuaTable* table = getfield_as_table(name);
    if (!table) return rect;
    // Later keys win: "x" over "left", "y" over "top"; "w" and "h" count from the final corner.
    if (table->hasfield("left")) rect.left = table->getfield_as_integer("left");
    if (table->hasfield("right")) rect.right = table->getfield_as_integer("right");
    if (table->hasfield("x")) rect.left = table->getfield_as_integer("x");
    if (table->hasfield("top")) rect.top = table->getfield_as_integer("top");
    if (table->hasfield("bottom")) rect.bottom = table->getfield_as_integer("bottom");
    if (table->hasfield("y")) rect.top = table->getfield_as_integer("y");
    // For left = 5, x = 10, w = 50 the left edge ends as 10 and the right as 60, replacing any
    // "right" read before. Keys that are absent leave the rectangle's own defaults.
    if (table->hasfield("w")) rect.right = rect.left + table->getfield_as_integer("w");
    if (table->hasfield("h")) rect.bottom = rect.top + table->getfield_as_integer("h");
    delete table;
    return rect;
}

tVector2<float> zrLuaTable::getfield_as_vector(char const* name) const {
    tVector2<float> vector;
    zrLuaTable* table = getfield_as_table(name);
    if (!table) return vector;
    // Without a hasfield test a missing component reads as 0, so a table with only x = 3 gives (3,
    // 0).
    vector.x = table->getfield_as_number("x");
    vector.y = table->getfield_as_number("y");
    delete table;
    return vector;
}

TColor zrLuaTable::getfield_as_color(char const* name) const {
    TColor color;
    zrLuaTable* table = getfield_as_table(name);
    if (!table) return color;
    color.a = table->getfield_as_number("a");
    color.r = table->getfield_as_number("r");
    color.g = table->getfield_as_number("g");
    color.b = table->getfield_as_number("b");
    delete table;
    return color;
}

void zrLuaTable::setfield(char const* name, zrLuaObj* value) {
    lua_State* L = m_lua.state();
    push();
    if (!lua_istable(L, -1)) {
        LOGFAIL("zrLuaTable::setfield(%s) on a value that is not a table\n", name);
        lua_pop(L, 1);
        return;
    }
    // A null handle stores nil, which removes the field. Otherwise the handle keeps its own pin
    // and stays the caller's to delete.
    if (!value) {
        lua_pushnil(L);
    } else if (value->state() == L) {
        value->push();
    } else {
        value->push();
        lua_xmove(value->state(), L, 1);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

template <typename Pusher>
void zrLuaTable::writefield(char const* name, Pusher pusher) {
    lua_State* L = m_lua.state();
    push();
    if (lua_istable(L, -1)) {
        // The pusher must leave exactly one value on this stack, since lua_setfield takes the top
        // as the value and expects the table just below it.
        pusher(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

void zrLuaTable::zapfield(char const* name) {
    writefield(name, [](lua_State* L) { lua_pushnil(L); });
}

void zrLuaTable::setenumvalue(char const* name, int value) {
    writefield(name, [value](lua_State* L) { lua_pushinteger(L, value); });
}

void zrLuaTable::setstringvalue(char const* name, str const& value) {
    writefield(name, [&value](lua_State* L) { lua_pushstring(L, value.c_str()); });
}

void zrLuaTable::copyfield(char const* name, zrLuaTable const& from) {
    // getfield pushes onto the other table's main thread; with a shared state that is the very
    // stack writefield stores from.
    writefield(name, [name, &from](lua_State*) { from.getfield(name); });
}
