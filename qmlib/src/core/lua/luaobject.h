// Engine handles on Lua values. A TLuaObjectWrapper parks one value in the Lua registry under a
// key equal to its own address and releases it when it dies; TLuaTable adds typed reads of table
// entries, TLuaFunction and TLuaMessage name the same handle for functions and message values.
// A handle is bound to its state's main thread, so it stays valid when the coroutine that made
// it is gone.
#pragma once

#include "lua/luacompat.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"

class TLuaObjectWrapper {
public:
    // Takes the value on top of L's stack (any type) and pops it.
    explicit TLuaObjectWrapper(lua_State* L);
    virtual ~TLuaObjectWrapper();
    TLuaObjectWrapper(TLuaObjectWrapper const&) = delete;
    TLuaObjectWrapper& operator=(TLuaObjectWrapper const&) = delete;

    // Pushes the value onto the main thread's stack, or onto the stack of a thread of the same
    // state.
    void Push() const;
    void Push(lua_State* L) const;

    lua_State* GetState() const { return mState; }

protected:
    lua_State* mState;  // the main thread of the state holding the value
};

class TLuaFunction : public TLuaObjectWrapper {
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
    ~TLuaFunction() override = default;
};

class TLuaMessage : public TLuaObjectWrapper {
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
    ~TLuaMessage() override = default;
};

class TLuaTable : public TLuaObjectWrapper {
public:
    using TLuaObjectWrapper::TLuaObjectWrapper;
    ~TLuaTable() override = default;

    // Push t[index] or t[key] and answer true; a nil entry is not left on the stack.
    bool PushValue(double index) const;
    bool PushValue(char const* key) const;

    // Lua's number conversion (a string that reads as a number counts; other values give 0);
    // the default for a nil entry.
    double GetNumber(double index, double defaultValue) const;
    double GetNumber(char const* key, double defaultValue) const;
    // Lua's string conversion (a number counts; other values give ""); the default for nil.
    str GetString(double index, str const& defaultValue) const;
    str GetString(char const* key, str const& defaultValue) const;
    // A new handle on the entry when it is a table, owned by the caller; else null.
    TLuaTable* GetTable(double index) const;
    TLuaTable* GetTable(char const* key) const;
    // The entry read as a colour table {r, g, b, a}; missing components from the default, the
    // whole default when the entry is not a table.
    TColor GetColor(str const& key, TColor const& defaultValue) const;
    TColor GetColor(double index, TColor const& defaultValue) const;

    // Hands the handle to the engine script that owns its state; the script deletes it at its
    // next Resume or RunFunction, or when it is destroyed.
    static void DeferDelete(TLuaTable* table);

private:
    // Push the entry whose key is on top of the stack (the key is replaced by the value).
    void PushEntryForKey() const;
    double PopNumber(double defaultValue) const;
    str PopString(str const& defaultValue) const;
    TLuaTable* PopTable() const;
    TColor PopColor(TColor const& defaultValue) const;
};

// Reads the colour table on top of L's stack (entries 4, 3, 2, 1 for alpha, blue, green, red) and
// pops it; components that are nil come from the default.
TColor qmLuaPopColor(lua_State* L, TColor const& defaultValue);
