// zrLua: the game's handle on a Lua state or coroutine, owning it (and closing it) or not, with
// the object model through which the game's classes are visible to scripts: class metatables
// in the global table "vtable", object tables whose field "this" holds the native address, and
// the registration of member and free functions as native closures (see zrluabind.h).
#pragma once

#include <cstddef>

#include "lua/luacompat.h"

class zrLuaObj;

class zrLua {
public:
    zrLua() = default;
    explicit zrLua(lua_State* L) : m_L(L) {}
    ~zrLua() { close(); }
    zrLua(zrLua const&) = delete;
    zrLua& operator=(zrLua const&) = delete;

    lua_State* state() const { return m_L; }
    bool owned() const { return m_owned; }
    operator lua_State*() const { return m_L; }

    // A new state of its own (a previously owned one is closed first).
    void open();
    void assign(lua_State* L, bool owned);
    void close();

    // Pushes a new coroutine of this state.
    lua_State* newthread();
    // Every standard library, plus the engine's compatibility globals (table.getn, the shift
    // functions, and require / dofile / loadfile reading through the engine's file layer).
    void openlibs();
    // Compiles through the engine's dialect translator, as luaL_loadbuffer.
    int loadbuffer(char const* buffer, size_t length, char const* chunkName);

    void getglobal(char const* name);
    void setglobal(char const* name);
    void setglobalnumber(char const* name, double value);

    // A boolean gives 0 or 1; anything else lua_tonumber truncated toward zero (held inside the
    // int range; nil, tables and strings that are not numbers give 0).
    int tointeger(int index);

    // A script's handler: the function in the field of the object's table (of the global table
    // when object is null), called protected with the nargs values on top of the stack as its
    // arguments, which it takes off. Gives the handler's result as tointeger reads it; absent
    // when the field holds no function; 0 when the call raised an error, which GlobalLuaError
    // reports under what with the error's text.
    int callfield(zrLuaObj const* object, char const* field, int nargs, char const* what, int absent);

    void newuserdata(size_t size, void const* source);
    // Pushes a new object table for the native object of that class.
    void newcobject(char const* className, void* object);
    // Makes sure the class metatable and method table exist, links the parent's, and leaves the
    // method table on top of the stack.
    void createvtable(char const* className, char const* parentName);

    void stackdump(char const* tag);
    // The running native closure's second upvalue (its name) when it is a string, else null.
    char const* GetSecondUpValueAsString();

    // Registration of native callables (defined in zrluabind.h, which their users include).
    // A method closure carries the member pointer as upvalue 1 and its name as upvalue 2; the
    // method table it goes into must be on top of the stack. extra must be 0: the dispatchers
    // read exactly those two upvalues.
    template <typename M>
    void setmethod(M memberFunction, char const* name, int extra = 0);
    template <typename M>
    void pushmethod(M memberFunction, int extra, char const* name);
    // A free function as the global name; its closure carries the function pointer as upvalue 1.
    template <typename F>
    void bindfunction(F function, char const* name);

    // Stores the closure on top of the stack in the table just below it under name; pops it.
    void setmethodclosure(char const* name);
    // Stores the closure on top of the stack as the global name; pops it.
    void setglobalclosure(char const* name) { setglobal(name); }

private:
    lua_State* m_L = nullptr;
    bool m_owned = false;
};

// Result code of game operations reported to scripts: 0 success.
enum ZRRES : int { ZR_OK = 0, ZR_FAIL = 1 };
