// zrLuaObj and zrLuaTable: a Lua value pinned in the registry under the handle's own address,
// so it stays alive while the handle exists and can be reached from any coroutine of the same
// state. zrLuaTable adds typed field readers that give defaults instead of raising errors.
#pragma once

#include <cstdint>

#include "binding/zrlua.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "util/vector2.h"

class zrLuaObj {
public:
    // Takes the value on top of the stack (which must hold one) and pops it. The name is kept
    // as a pointer: the caller keeps the text alive.
    zrLuaObj(lua_State* L, char const* name);
    virtual ~zrLuaObj();
    zrLuaObj(zrLuaObj const&) = delete;
    zrLuaObj& operator=(zrLuaObj const&) = delete;

    void push() const;
    // Onto another handle's state, which must belong to the same main state.
    void PushSelfOnto(zrLua& other) const;
    bool isfunction() const;

    int32_t serial() const { return m_serial; }
    char const* name() const { return m_name; }
    lua_State* state() const { return m_lua.state(); }

protected:
    void* key() const { return const_cast<zrLuaObj*>(this); }

    zrLua m_lua;  // non-owning

private:
    int32_t m_serial;
    char const* m_name;
};

class zrLuaTable : public zrLuaObj {
public:
    // Takes the table on top of the stack, as zrLuaObj does.
    zrLuaTable(lua_State* L, char const* name) : zrLuaObj(L, name) {}

    int getn() const;
    // Push the table's value at that key.
    void getfield(int index) const;
    void getfield(char const* name) const;

    bool hasfield(char const* name) const;
    str getfield_as_string(char const* name) const;
    str getfield_as_string(int index) const;
    float getfield_as_number(char const* name) const;
    float getfield_as_number(int index) const;
    int getfield_as_integer(char const* name) const;
    // New handles the caller deletes; the table reader gives null when the field is no table.
    zrLuaObj* getfield_as_obj(char const* name) const;
    zrLuaTable* getfield_as_table(char const* name) const;
    TRect getfield_as_rect(char const* name) const;
    tVector2<float> getfield_as_vector(char const* name) const;
    TColor getfield_as_color(char const* name) const;

    void setfield(char const* name, zrLuaObj* value);
    void zapfield(char const* name);
    void setenumvalue(char const* name, int value);
    void setstringvalue(char const* name, str const& value);
    // This table's field takes the value of the same field of the other table, which belongs to
    // the same state.
    void copyfield(char const* name, zrLuaTable const& from);

private:
    // Pushes the field, runs the reader on it and pops it again.
    template <typename Reader>
    auto readfield(char const* name, Reader reader) const;
    template <typename Reader>
    auto readfield(int index, Reader reader) const;
    // Pushes the table, and when it is one stores what the pusher pushes under the name.
    template <typename Pusher>
    void writefield(char const* name, Pusher pusher);
};
