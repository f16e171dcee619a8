// The binding's argument and result converters.
#include "binding/zrluabind.h"

#include "util/zrlog.h"

// Converts Lua stack slots to native values and back for the dispatchers, which call one Get per
// argument that takes a slot and, after the native call, one Put for a result. Scalars map
// directly, while colours, rectangles, vectors and game objects are read from named table fields.
// Reading a field pushes onto the same stack, so those converters first turn their index into an
// absolute one.
int Get(TypeWrapper<int>, zrLua& L, int index) { return L.tointeger(index); }
// Read through tointeger, so the result stays within the int range even where long is wider.
long Get(TypeWrapper<long>, zrLua& L, int index) { return L.tointeger(index); }
unsigned Get(TypeWrapper<unsigned>, zrLua& L, int index) { return static_cast<unsigned>(L.tointeger(index)); }
float Get(TypeWrapper<float>, zrLua& L, int index) { return static_cast<float>(lua_tonumber(L.state(), index)); }
double Get(TypeWrapper<double>, zrLua& L, int index) { return lua_tonumber(L.state(), index); }
// Follows Lua truth: only nil and false are false, so the number 0 and an empty string give true.
bool Get(TypeWrapper<bool>, zrLua& L, int index) { return lua_toboolean(L.state(), index) != 0; }

char const* Get(TypeWrapper<char const*>, zrLua& L, int index) {
    // lua_isstring also accepts numbers, which lua_tostring converts in place. The text belongs to
    // Lua and is valid only while its value stays reachable there.
    return lua_isstring(L.state(), index) ? lua_tostring(L.state(), index) : nullptr;
}

str Get(TypeWrapper<str>, zrLua& L, int index) {
    char const* text = Get(TypeWrapper<char const*>(), L, index);
    return text ? str(text) : str();
}

namespace {
// Reads the number field of the table at index into value when it is a number.
void ReadNumberField(lua_State* L, int index, char const* name, float* value) {
    lua_getfield(L, index, name);
    // The strict type test leaves *value alone for a missing field or a numeric string, so the
    // caller's default survives.
    if (lua_type(L, -1) == LUA_TNUMBER) *value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
}

int ReadIntegerField(zrLua& L, int index, char const* name) {
    lua_getfield(L.state(), index, name);
    int value = L.tointeger(-1);
    lua_pop(L.state(), 1);
    return value;
}

int AbsoluteIndex(lua_State* L, int index) {
    // Positive and pseudo-indices stay as they are; a negative one is counted from the current
    // top, so with three values -1 becomes 3. Later pushes then cannot shift its meaning.
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + 1 + index;
}
}  // namespace

TColor Get(TypeWrapper<TColor>, zrLua& L, int index) {
    lua_State* s = L.state();
    index = AbsoluteIndex(s, index);
    // White and opaque is the starting point, so a table such as {r = 0.5} gives (0.5, 1, 1, 1).
    TColor color(1, 1, 1, 1);
    if (lua_istable(s, index)) {
        ReadNumberField(s, index, "r", &color.r);
        ReadNumberField(s, index, "g", &color.g);
        ReadNumberField(s, index, "b", &color.b);
        ReadNumberField(s, index, "a", &color.a);
    } else if (lua_type(s, index) == LUA_TNUMBER) {
        double n = lua_tonumber(s, index);
        LOGFAIL("LUA_GET(TColor) got a number %d, %f\n", static_cast<int>(n), n);
    } else {
        LOGFAIL("LUA_GET(TColor) didn't get a table %s\n", luaL_typename(s, index));
    }
    return color;
}

TRect Get(TypeWrapper<TRect>, zrLua& L, int index) {
    lua_State* s = L.state();
    index = AbsoluteIndex(s, index);
    TRect rect;
    if (!lua_istable(s, index)) {
        LOGFAIL("LUA_GET(TRect) didn't get a table\n");
        return rect;
    }
    rect.left = ReadIntegerField(L, index, "x");
    rect.top = ReadIntegerField(L, index, "y");
    // Scripts give a size, the native rectangle holds edges, so left and top must be read first: x
    // = 10 and w = 30 give left 10 and right 40.
    rect.right = rect.left + ReadIntegerField(L, index, "w");
    rect.bottom = rect.top + ReadIntegerField(L, index, "h");
    return rect;
}

tVector2<float> Get(TypeWrapper<tVector2<float>>, zrLua& L, int index) {
    lua_State* s = L.state();
    index = AbsoluteIndex(s, index);
    tVector2<float> vector;
    if (!lua_istable(s, index)) {
        LOGFAIL("LUA_GET(Vector2) didn't get a table\n");
        return vector;
    }
    lua_getfield(s, index, "x");
    vector.x = static_cast<float>(lua_tonumber(s, -1));
    lua_getfield(s, index, "y");
    vector.y = static_cast<float>(lua_tonumber(s, -1));
    // Both fields are popped together; the absolute index still named the table while x lay on
    // top.
    lua_pop(s, 2);
    return vector;
}

baseObj* Get(TypeWrapper<baseObj*>, zrLua& L, int index) {
    lua_State* s = L.state();
    index = AbsoluteIndex(s, index);
    if (lua_istable(s, index)) {
        lua_getfield(s, index, "this");
        void* pointer = lua_islightuserdata(s, -1) ? lua_touserdata(s, -1) : nullptr;
        lua_pop(s, 1);
        if (!pointer) LOGFAIL("object.this was not userdata\n");
        // The cast from void* is valid only if the address was stored as a baseObj*. The Get
        // template for subclasses relies on this before its dynamic_cast.
        return static_cast<baseObj*>(pointer);
    }
    if (lua_islightuserdata(s, index)) {
        void* pointer = lua_touserdata(s, index);
        LOGFAIL("Warning: Get(tObject) found untabled object pointer %p\n", pointer);
        return static_cast<baseObj*>(pointer);
    }
    // Nil and other types give null without a log line, unlike a table lacking a usable "this".
    return nullptr;
}

void Put(zrLua& L, int value) { lua_pushnumber(L.state(), value); }
void Put(zrLua& L, long value) { lua_pushnumber(L.state(), static_cast<lua_Number>(value)); }
void Put(zrLua& L, unsigned value) { lua_pushnumber(L.state(), value); }
void Put(zrLua& L, float value) { lua_pushnumber(L.state(), value); }
void Put(zrLua& L, double value) { lua_pushnumber(L.state(), value); }
void Put(zrLua& L, bool value) { lua_pushboolean(L.state(), value); }
// A null text pushes nil, as lua_pushstring does.
void Put(zrLua& L, char const* value) { lua_pushstring(L.state(), value); }
void Put(zrLua& L, str const& value) { lua_pushstring(L.state(), value.c_str()); }
void Put(zrLua& L, ZRRES value) { lua_pushboolean(L.state(), value == ZR_OK); }

void Put(zrLua& L, TColor const& value) {
    lua_State* s = L.state();
    // Each call builds a new table, so a script changing its fields does not affect the native
    // colour. lua_setfield pops the number, which keeps the table at -2 for the next field.
    lua_newtable(s);
    lua_pushnumber(s, value.a);
    lua_setfield(s, -2, "a");
    lua_pushnumber(s, value.r);
    lua_setfield(s, -2, "r");
    lua_pushnumber(s, value.g);
    lua_setfield(s, -2, "g");
    lua_pushnumber(s, value.b);
    lua_setfield(s, -2, "b");
}

void Put(zrLua& L, tVector2<float> const& value) {
    lua_State* s = L.state();
    lua_newtable(s);
    lua_pushnumber(s, value.x);
    lua_setfield(s, -2, "x");
    lua_pushnumber(s, value.y);
    lua_setfield(s, -2, "y");
}
