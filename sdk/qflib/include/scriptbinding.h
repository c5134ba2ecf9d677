// Engine members and native functions published to script as globals. Each global is a native
// closure with one upvalue, a userdata block holding what to call ({object, member} or a
// function); a thunk per signature checks the script arguments, converts them, makes the call
// and pushes the result.
//
// Parameter kinds: int, float, double (number only; numeric strings are refused), TString
// (string or absent), const char* (string only), bool (boolean only), TMessage* (nil or a
// message value). A wrong argument raises "bad argument" for the first failing index and the
// call does not happen; extra arguments are ignored. A member taking only lua_State* is raw: it
// pushes its own results and returns their count.
#pragma once
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lauxlib.h"
#include "lua.h"
#include "tstring.h"

class TMessage;

// Registry key of the metatable that marks message values.
inline constexpr const char* kMessageMetatableKey = "qfMessageMetatable";

// The value's type is number.
bool LuaArgIsNumber(lua_State* state, int index);
// The value's type is string, or there is no value at that index.
bool LuaArgIsStringOrNone(lua_State* state, int index);
// The value as text (not a string or number: the empty string).
TString LuaArgToString(lua_State* state, int index);
// Truncated toward zero, low 32 bits kept; NaN and infinities give 0.
int LuaNumberToInt(double value);
// Nil, or a full userdata carrying the message metatable.
bool LuaArgIsMessage(lua_State* state, int index);
// The message a message value holds; null for nil or a cleared value.
TMessage* LuaArgToMessage(lua_State* state, int index);
// Takes the message out of a message value, which then holds none (the caller owns it).
TMessage* LuaTakeMessage(lua_State* state, int index);
// Pushes a message value that owns the message (null pushes nil).
void LuaPushMessage(lua_State* state, TMessage* message);
// Replaces a global bound to an object that is going away by a stub that logs and does nothing.
void LuaUnbindGlobal(lua_State* state, const char* name);
// LuaUnbindGlobal when the global is still a member binding on object (a newer object of the
// same class may have taken the name over; its binding stays). Nothing without a state.
void LuaUnbindGlobalOf(lua_State* state, const char* name, const void* object);

template <class T>
struct TLuaArg;

template <>
struct TLuaArg<int> {
    static bool Check(lua_State* L, int i) { return LuaArgIsNumber(L, i); }
    static int Get(lua_State* L, int i) { return LuaNumberToInt(lua_tonumber(L, i)); }
};
template <>
struct TLuaArg<float> {
    static bool Check(lua_State* L, int i) { return LuaArgIsNumber(L, i); }
    static float Get(lua_State* L, int i) { return static_cast<float>(lua_tonumber(L, i)); }
};
template <>
struct TLuaArg<double> {
    static bool Check(lua_State* L, int i) { return LuaArgIsNumber(L, i); }
    static double Get(lua_State* L, int i) { return lua_tonumber(L, i); }
};
template <>
struct TLuaArg<bool> {
    static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
};
template <>
struct TLuaArg<TString> {
    static bool Check(lua_State* L, int i) { return LuaArgIsStringOrNone(L, i); }
    static TString Get(lua_State* L, int i) { return LuaArgToString(L, i); }
};
template <>
struct TLuaArg<const char*> {
    static bool Check(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
};
template <>
struct TLuaArg<TMessage*> {
    static bool Check(lua_State* L, int i) { return LuaArgIsMessage(L, i); }
    static TMessage* Get(lua_State* L, int i) { return LuaArgToMessage(L, i); }
};

template <class R>
int LuaPushResult(lua_State* L, R&& result)
{
    using Plain = std::decay_t<R>;
    if constexpr (std::is_same_v<Plain, bool>) {
        lua_pushboolean(L, result ? 1 : 0);
    } else if constexpr (std::is_arithmetic_v<Plain>) {
        lua_pushnumber(L, static_cast<lua_Number>(result));
    } else if constexpr (std::is_same_v<Plain, TString>) {
        lua_pushlstring(L, result.CStr(), static_cast<size_t>(result.Length()));
    } else {
        static_assert(std::is_same_v<Plain, TMessage*>, "no script form for this result");
        LuaPushMessage(L, result);
    }
    return 1;
}

// Checks and converts the arguments of one signature and pushes the call's result.
template <class R, class... A>
struct LuaMemberDispatcher {
    template <class Call>
    static int Dispatch(lua_State* L, Call&& call)
    {
        CheckAll(L, std::index_sequence_for<A...>{});
        return Invoke(L, call, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... I>
    static void CheckAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
    {
        // The comma fold runs left to right: the first failing index is reported.
        (CheckOne<std::decay_t<A>>(L, static_cast<int>(I) + 1), ...);
    }
    template <class P>
    static void CheckOne(lua_State* L, int index)
    {
        if (!TLuaArg<P>::Check(L, index)) luaL_argerror(L, index, "bad argument");
    }
    template <class Call, size_t... I>
    static int Invoke([[maybe_unused]] lua_State* L, Call& call, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            call(TLuaArg<std::decay_t<A>>::Get(L, static_cast<int>(I) + 1)...);
            return 0;
        } else {
            return LuaPushResult(L, call(TLuaArg<std::decay_t<A>>::Get(L, static_cast<int>(I) + 1)...));
        }
    }
};

template <class M>
struct TLuaCallable;
template <class T, class R, class... A>
struct TLuaCallable<R (T::*)(A...)> {
    using Object = T;
    using Dispatcher = LuaMemberDispatcher<R, A...>;
    static constexpr bool kRaw = std::is_same_v<std::tuple<A...>, std::tuple<lua_State*>>;
};
template <class T, class R, class... A>
struct TLuaCallable<R (T::*)(A...) const> : TLuaCallable<R (T::*)(A...)> {};
template <class R, class... A>
struct TLuaCallable<R (*)(A...)> {
    using Dispatcher = LuaMemberDispatcher<R, A...>;
    static constexpr bool kRaw = std::is_same_v<std::tuple<A...>, std::tuple<lua_State*>>;
};

// The upvalue block of a member binding.
template <class T, class M>
struct TLuaMemberBinding {
    T* mObject;
    M mMember;
};

// The thunk of a member binding.
template <class T, class M>
int LuaMemberThunk(lua_State* L)
{
    auto* binding = static_cast<TLuaMemberBinding<T, M>*>(lua_touserdata(L, lua_upvalueindex(1)));
    T* object = binding->mObject;
    M member = binding->mMember;
    if constexpr (TLuaCallable<M>::kRaw) {
        return (object->*member)(L);
    } else {
        return TLuaCallable<M>::Dispatcher::Dispatch(
            L, [object, member](auto&&... args) { return (object->*member)(std::forward<decltype(args)>(args)...); });
    }
}

// The thunk of a function binding.
template <class F>
int LuaFunctionThunk(lua_State* L)
{
    F function = *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
    if constexpr (TLuaCallable<F>::kRaw) {
        return function(L);
    } else {
        return TLuaCallable<F>::Dispatcher::Dispatch(
            L, [function](auto&&... args) { return function(std::forward<decltype(args)>(args)...); });
    }
}

// Pushes a closure calling member on object (object is not owned and must outlive the closure).
template <class T, class M>
void LuaPushMember(lua_State* L, T* object, M member)
{
    static_assert(std::is_trivially_copyable_v<TLuaMemberBinding<T, M>>);
    void* block = lua_newuserdata(L, sizeof(TLuaMemberBinding<T, M>));
    new (block) TLuaMemberBinding<T, M>{object, member};
    lua_pushcclosure(L, &LuaMemberThunk<T, M>, 1);
}

// Pushes a closure calling a native function.
template <class F>
void LuaPushFunction(lua_State* L, F function)
{
    static_assert(std::is_pointer_v<F>);
    void* block = lua_newuserdata(L, sizeof(F));
    new (block) F(function);
    lua_pushcclosure(L, &LuaFunctionThunk<F>, 1);
}

// Sets the global name to a member binding.
template <class T, class M>
void LuaBindMember(lua_State* L, const char* name, T* object, M member)
{
    lua_pushstring(L, name);
    LuaPushMember(L, object, member);
    lua_settable(L, LUA_GLOBALSINDEX);
}

// Sets the global name to a function binding.
template <class F>
void LuaBindFunction(lua_State* L, const char* name, F function)
{
    lua_pushstring(L, name);
    LuaPushFunction(L, function);
    lua_settable(L, LUA_GLOBALSINDEX);
}
