// How the game's native methods and functions are called from Lua: the Get and Put converters
// between Lua values and native types, and the dispatchers behind zrLua::setmethod and
// zrLua::bindfunction. A wrong Lua type never raises a Lua error: each converter falls back to
// its default (0, empty string, null, white, zero rectangle, (0, 0)) and at most logs a line.
//
// Further argument types are added by declaring Get(TypeWrapper<T>, zrLua&, int) next to the
// type; further result types by declaring Put(zrLua&, T).
#pragma once

#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "binding/baseobj.h"
#include "binding/zrlua.h"
#include "binding/zrluaerror.h"
#include "foundation/str.h"
#include "foundation/vecmath.h"
#include "util/vector2.h"
#include "util/zrlog.h"

template <typename T>
struct TypeWrapper {};

// Arguments.
int Get(TypeWrapper<int>, zrLua& L, int index);
long Get(TypeWrapper<long>, zrLua& L, int index);
unsigned Get(TypeWrapper<unsigned>, zrLua& L, int index);
float Get(TypeWrapper<float>, zrLua& L, int index);
double Get(TypeWrapper<double>, zrLua& L, int index);
bool Get(TypeWrapper<bool>, zrLua& L, int index);
char const* Get(TypeWrapper<char const*>, zrLua& L, int index);
str Get(TypeWrapper<str>, zrLua& L, int index);
TColor Get(TypeWrapper<TColor>, zrLua& L, int index);
TRect Get(TypeWrapper<TRect>, zrLua& L, int index);
tVector2<float> Get(TypeWrapper<tVector2<float>>, zrLua& L, int index);
baseObj* Get(TypeWrapper<baseObj*>, zrLua& L, int index);

// The game's enums: the slot through zrLua::tointeger, no range check.
template <typename E>
    requires std::is_enum_v<E>
E Get(TypeWrapper<E>, zrLua& L, int index) {
    return static_cast<E>(L.tointeger(index));
}

// A game object of a subclass: the object table's native object when it is of that class;
// anything else is null (logged), never an object of another class.
template <typename T>
    requires(std::is_base_of_v<baseObj, T> && !std::is_same_v<T, baseObj>)
T* Get(TypeWrapper<T*>, zrLua& L, int index) {
    baseObj* object = Get(TypeWrapper<baseObj*>(), L, index);
    if (!object) return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed) LOGFAIL("Get(tObject) got an object of class %s\n", object->GetClassInfo()->name);
    return typed;
}

// Results: each pushes one value.
void Put(zrLua& L, int value);
void Put(zrLua& L, long value);
void Put(zrLua& L, unsigned value);
void Put(zrLua& L, float value);
void Put(zrLua& L, double value);
void Put(zrLua& L, bool value);
void Put(zrLua& L, char const* value);
void Put(zrLua& L, str const& value);
void Put(zrLua& L, TColor const& value);
void Put(zrLua& L, tVector2<float> const& value);
// True when the code is 0.
void Put(zrLua& L, ZRRES value);

template <typename E>
    requires std::is_enum_v<E>
void Put(zrLua& L, E value) {
    lua_pushnumber(L.state(), static_cast<lua_Number>(static_cast<long>(value)));
}

namespace zrbind {

template <typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Parameters that receive the call's own state instead of reading a stack slot.
template <typename A>
constexpr bool kIsState = std::is_same_v<Plain<A>, zrLua> || std::is_same_v<Plain<A>, lua_State*>;

template <typename A>
using Stored = std::conditional_t<std::is_same_v<Plain<A>, zrLua>, zrLua&, Plain<A>>;

template <typename A>
Stored<A> Fetch(zrLua& L, int slot) {
    if constexpr (std::is_same_v<Plain<A>, zrLua>) return L;
    else if constexpr (std::is_same_v<Plain<A>, lua_State*>) return L.state();
    else return Get(TypeWrapper<Plain<A>>(), L, slot);
}

template <typename... A>
constexpr std::array<int, sizeof...(A)> ArgumentSlots(int first) {
    std::array<int, sizeof...(A)> slots{};
    constexpr bool takesSlot[] = {!kIsState<A>..., false};
    int slot = first;
    for (size_t i = 0; i < sizeof...(A); ++i) {
        slots[i] = slot;
        if (takesSlot[i]) ++slot;
    }
    return slots;
}

// A function that reads the stack itself and returns its result count.
template <typename R, typename... A>
constexpr bool kIsRaw = sizeof...(A) == 1 && std::is_same_v<R, int> && (kIsState<A> && ...);

template <typename R, typename... A>
constexpr char const* MethodDispatcherName() {
    constexpr size_t n = sizeof...(A);
    if constexpr (kIsRaw<R, A...>) {
        return (std::is_same_v<Plain<A>, lua_State*> && ...) ? "dispatch_method_LS" : "dispatch_method";
    } else if constexpr (std::is_void_v<R>) {
        constexpr char const* names[] = {"dispatch_method_np", "dispatch_method_1p", "dispatch_method_P1P2",
                                         "dispatch_method_P1P2P3", "dispatch_method_P1P2P3P4"};
        return n < 5 ? names[n] : "dispatch_method_Pn";
    } else {
        constexpr char const* names[] = {"dispatch_method_R1", "dispatch_method_R1P1", "dispatch_method_R1P1P2",
                                         "dispatch_method_R1P1P2P3", "dispatch_method_R1P1P2P3P4"};
        return n < 5 ? names[n] : "dispatch_method_R1Pn";
    }
}

// Reads the arguments (in order) from their slots, calls, and pushes the result.
template <typename R, typename... A, typename Call, size_t... I>
int CallAndPut(zrLua& L, int firstSlot, Call&& call, std::index_sequence<I...>) {
    [[maybe_unused]] constexpr auto slots = ArgumentSlots<A...>(0);
    [[maybe_unused]] int const first = firstSlot;
    std::tuple<Stored<A>...> args{Fetch<A>(L, first + slots[I])...};
    if constexpr (kIsRaw<R, A...>) {
        return std::apply(call, args);
    } else if constexpr (std::is_void_v<R>) {
        std::apply(call, args);
        return 0;
    } else {
        Put(L, std::apply(call, args));
        return 1;
    }
}

template <typename F>
F UpvalueCallable(lua_State* L) {
    F callable;
    std::memcpy(&callable, lua_touserdata(L, lua_upvalueindex(1)), sizeof(F));
    return callable;
}

// The native object of argument 1's field "this", checked against the method's class when the
// class is a game object; null when there is none.
template <typename T>
T* BoundObject(zrLua& L) {
    lua_State* s = L.state();
    lua_getfield(s, 1, "this");  // raises the interpreter's indexing error when 1 is no table
    void* pointer = lua_islightuserdata(s, -1) ? lua_touserdata(s, -1) : nullptr;
    lua_pop(s, 1);
    if (!pointer) return nullptr;
    if constexpr (std::is_base_of_v<baseObj, T>) return dynamic_cast<T*>(static_cast<baseObj*>(pointer));
    else return static_cast<T*>(pointer);
}

template <typename T, typename M, typename R, typename... A>
int DispatchMethod(lua_State* state) {
    zrLua L(state);
    M method = UpvalueCallable<M>(state);
    T* object = BoundObject<T>(L);
    if (!object) return concentrate_this_error(L, MethodDispatcherName<R, A...>());
    auto call = [object, method](Stored<A>... args) -> R { return (object->*method)(args...); };
    return CallAndPut<R, A...>(L, 2, call, std::index_sequence_for<A...>{});
}

template <typename F, typename R, typename... A>
int DispatchFunction(lua_State* state) {
    zrLua L(state);
    F function = UpvalueCallable<F>(state);
    auto call = [function](Stored<A>... args) -> R { return function(args...); };
    return CallAndPut<R, A...>(L, 1, call, std::index_sequence_for<A...>{});
}

template <typename M>
struct MethodShape;
template <typename T, typename R, typename... A>
struct MethodShape<R (T::*)(A...)> {
    static constexpr lua_CFunction dispatcher = &DispatchMethod<T, R (T::*)(A...), R, A...>;
};
template <typename T, typename R, typename... A>
struct MethodShape<R (T::*)(A...) const> {
    static constexpr lua_CFunction dispatcher = &DispatchMethod<T, R (T::*)(A...) const, R, A...>;
};

template <typename F>
struct FunctionShape;
template <typename R, typename... A>
struct FunctionShape<R (*)(A...)> {
    static constexpr lua_CFunction dispatcher = &DispatchFunction<R (*)(A...), R, A...>;
};

}  // namespace zrbind

template <typename M>
void zrLua::pushmethod(M memberFunction, int extra, char const* name) {
    if (extra != 0) LOGFAIL("ASSERT: %s\n", "extra == 0");
    newuserdata(sizeof(M), &memberFunction);
    lua_pushstring(m_L, name);
    lua_pushcclosure(m_L, zrbind::MethodShape<M>::dispatcher, 2);
}

template <typename M>
void zrLua::setmethod(M memberFunction, char const* name, int extra) {
    pushmethod(memberFunction, extra, name);
    setmethodclosure(name);
}

template <typename F>
void zrLua::bindfunction(F function, char const* name) {
    static_assert(std::is_pointer_v<F>, "bindfunction takes a function pointer");
    if constexpr (std::is_same_v<F, lua_CFunction>) {
        lua_pushcfunction(m_L, function);
    } else {
        newuserdata(sizeof(F), &function);
        lua_pushcclosure(m_L, zrbind::FunctionShape<F>::dispatcher, 1);
    }
    setglobalclosure(name);
}
