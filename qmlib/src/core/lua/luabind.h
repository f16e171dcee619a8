// LPCD: how values cross between Lua and the engine functions exported to Lua, and the binding
// of free and member functions as Lua globals.
//
// Arguments: a str is Lua's string conversion ("" for other values), an integer the number
// truncated towards zero, a float the number in single precision, a bool Lua truth, a missing
// argument nil. A TLuaTable* argument is a new handle on the table (null for other values) that
// is handed to TLuaTable::DeferDelete at once: the function may use it during the call and until
// the state's script next resumes or runs a function, and must not delete it.
// Results: bool a boolean, integers numbers, str a string; void returns nothing.
// A function taking lua_State* alone and returning int is bound as it is (a raw Lua C function).
//
// Further types are added by specialising LPCD::Type<T> with static Get and Push.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/luacompat.h"
#include "lua/luaobject.h"
#include "foundation/str.h"

namespace LPCD {

template <typename T>
struct TypeWrapper {};

template <typename T, typename Enable = void>
struct Type;

template <>
struct Type<str> {
    static str Get(lua_State* L, int index) {
        char const* text = lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
        return text ? str(text) : str();
    }
    static void Push(lua_State* L, str const& value) { lua_pushstring(L, value.c_str()); }
};

template <>
struct Type<bool> {
    static bool Get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
};

// Integers: truncated towards zero and held inside the type's range.
template <typename T>
struct Type<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T Get(lua_State* L, int index) {
        double n = std::trunc(lua_tonumber(L, index));
        if (!(n == n)) return 0;
        constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
        if (n <= lo) return std::numeric_limits<T>::min();
        if (n >= hi) return std::numeric_limits<T>::max();
        return static_cast<T>(n);
    }
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <typename T>
struct Type<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T Get(lua_State* L, int index) { return static_cast<T>(lua_tonumber(L, index)); }
    static void Push(lua_State* L, T value) { lua_pushnumber(L, value); }
};

template <>
struct Type<char const*> {
    static void Push(lua_State* L, char const* value) { lua_pushstring(L, value ? value : ""); }
};

template <>
struct Type<TLuaTable*> {
    static TLuaTable* Get(lua_State* L, int index) {
        if (!lua_istable(L, index)) return nullptr;
        lua_pushvalue(L, index);
        TLuaTable* table = new TLuaTable(L);
        TLuaTable::DeferDelete(table);
        return table;
    }
};

template <>
struct Type<lua_State*> {
    static lua_State* Get(lua_State* L, int) { return L; }
};

// The named entry points of the convention.
inline void Push(lua_State* L, str const& value) { Type<str>::Push(L, value); }
inline str Get(TypeWrapper<str>, lua_State* L, int index) { return Type<str>::Get(L, index); }

template <typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename R, typename Call, typename... A, size_t... I>
int CallWithArguments(lua_State* L, Call&& call, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments in order.
    std::tuple<Plain<A>...> args{Type<Plain<A>>::Get(L, static_cast<int>(I) + 1)...};
    if constexpr (std::is_void_v<R>) {
        std::apply(call, args);
        return 0;
    } else {
        Type<Plain<R>>::Push(L, std::apply(call, args));
        return 1;
    }
}

template <typename F>
F& Upvalue(lua_State* L) {
    return *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
}

template <typename F>
void PushUpvalue(lua_State* L, F const& value) {
    static_assert(std::is_trivially_copyable_v<F>);
    void* block = lua_newuserdata(L, sizeof(F));
    std::memcpy(block, &value, sizeof(F));
}

template <typename R, typename... A>
int FreeThunk(lua_State* L) {
    using F = R (*)(A...);
    F f = Upvalue<F>(L);
    return CallWithArguments<R, F&, A...>(L, f, std::index_sequence_for<A...>{});
}

template <typename C, typename R, typename... A>
struct TMemberCall {
    C* object;
    R (C::*member)(A...);
};

template <typename C, typename R, typename... A>
int MemberThunk(lua_State* L) {
    auto& bound = Upvalue<TMemberCall<C, R, A...>>(L);
    auto call = [&bound](Plain<A>&... args) -> R { return (bound.object->*bound.member)(args...); };
    return CallWithArguments<R, decltype(call)&, A...>(L, call, std::index_sequence_for<A...>{});
}

template <typename C>
int RawMemberThunk(lua_State* L) {
    auto& bound = Upvalue<TMemberCall<C, int, lua_State*>>(L);
    return (bound.object->*bound.member)(L);
}

inline void SetGlobalClosure(lua_State* L, char const* name, lua_CFunction thunk) {
    lua_pushcclosure(L, thunk, 1);
    lua_setglobal(L, name);
}

// A free function as the global name; its single upvalue records the function.
template <typename R, typename... A>
void RegisterFunction(lua_State* L, char const* name, R (*function)(A...)) {
    PushUpvalue(L, function);
    SetGlobalClosure(L, name, &FreeThunk<R, A...>);
}

inline void RegisterFunction(lua_State* L, char const* name, int (*function)(lua_State*)) {
    lua_register(L, name, function);
}

// A member function of one object as the global name; its single upvalue records both.
template <typename C, typename R, typename... A>
void RegisterMember(lua_State* L, char const* name, C* object, R (C::*member)(A...)) {
    PushUpvalue(L, TMemberCall<C, R, A...>{object, member});
    SetGlobalClosure(L, name, &MemberThunk<C, R, A...>);
}

template <typename C>
void RegisterMember(lua_State* L, char const* name, C* object, int (C::*member)(lua_State*)) {
    PushUpvalue(L, TMemberCall<C, int, lua_State*>{object, member});
    SetGlobalClosure(L, name, &RawMemberThunk<C>);
}

}  // namespace LPCD
