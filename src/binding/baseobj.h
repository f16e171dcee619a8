// baseObj: the base of every game object that scripts can see, holding its Lua object table;
// tClassInfo: the class record of a script-visible class (name, factory, method registration,
// parent) and the registry of all of them, from which the Lua class tables and the Lua global
// "Factory" are built.
#pragma once

#include <utility>
#include <vector>

#include "binding/zrlua.h"
#include "binding/zrluaobj.h"

class baseObj;

struct tClassInfo {
    using FactoryFn = baseObj* (*)();
    using LuaAddFn = void (*)(zrLua&);

    char const* name;
    FactoryFn Factory;  // may be null: the class cannot be made from scripts
    LuaAddFn LuaAdd;    // may be null: registers the methods into the table on top of the stack
    tClassInfo* parent; // null for the root

    // Every record, in registration order. Built on first use, so records may register from
    // any static initialiser.
    static std::vector<tClassInfo*>& ClassInfoReg();
    static void RegisterClassInfo(tClassInfo* info);
    // Exact, case-sensitive match; null for a null or empty name or when none matches.
    static tClassInfo* GetClassInfoByName(char const* name);
    // Builds every class's Lua tables in registration order and sets the global "Factory".
    static void AddAllClassInfoToLua(zrLua& L);
};

// Registers a class record from a static initialiser: sets its parent to baseObj's record and
// appends it. Each script-visible class defines one in its own source file.
struct tClassInfoAutoReg {
    explicit tClassInfoAutoReg(tClassInfo* info);
};

class baseObj {
public:
    static tClassInfo civ;

    baseObj();
    virtual ~baseObj();
    baseObj(baseObj const&) = delete;
    baseObj& operator=(baseObj const&) = delete;

    static baseObj* Factory();
    static void LuaAdd(zrLua&) {}

    // Creates the object's Lua table: class metatable from "vtable", field "this" = this object.
    void CreateLuaObj(zrLua& L);
    // Takes the handle (owned from now on); a different one replaces and detaches the current.
    void AssignLuaObj(zrLuaTable* table);
    // Clears the table's "this" and drops the handle: scripts holding it get the missing-object
    // report instead of reaching this object.
    void DumpLuaObj();

    zrLuaTable* GetLuaObj() const { return m_luaObj; }
    // Pushes the object's table, or nil when it has none.
    void PushLuaObj(zrLua& L) const;
    tClassInfo* GetClassInfo() const { return m_classInfo; }

protected:
    // Exchanges the Lua tables of two objects without detaching either: each table keeps
    // naming the object it was made for.
    void SwapLuaObj(baseObj& other) { std::swap(m_luaObj, other.m_luaObj); }

    tClassInfo* m_classInfo;

private:
    zrLuaTable* m_luaObj = nullptr;
};

// The Lua global "Factory": a class name in, a new object table out (or nothing).
int lf_Factory(lua_State* L);
