/*
 * Converts between Lua stack values and native types for bound functions, and replaces bound
 * globals when their object goes away. A message enters Lua as a userdata box holding its pointer,
 * marked by a metatable kept in the registry, and LuaArgIsMessage looks for that mark. An unbound
 * global becomes a stub that logs the call, so a later script call no longer reaches the object.
 */
#include "scriptbinding.h"

#include <cmath>
#include <cstdint>

#include "debug.h"

namespace {

// The block of a message value; the pointer is cleared once the message is gone.
struct TMessageBox {
    TMessage* mMessage;
};

int ReleasedBindingStub(lua_State* L)
{
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    DebugLog("Script called %s after its object was destroyed", name ? name : "");
    return 0;
}

}  // namespace

bool LuaArgIsNumber(lua_State* state, int index) { return lua_type(state, index) == LUA_TNUMBER; }

// An explicit nil is refused; only an absent argument counts as none.
bool LuaArgIsStringOrNone(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    return type == LUA_TSTRING || type == LUA_TNONE;
}

TString LuaArgToString(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return TString("");
    return TString(lua_tostring(state, index), static_cast<int>(lua_strlen(state, index)));
}

int LuaNumberToInt(double value)
{
    // NaN and the infinities have no integer value, so they become 0.
    if (!std::isfinite(value)) return 0;
    constexpr double kWrap = 4294967296.0;  // 2^32: only the low 32 bits survive
    double wrapped = std::fmod(std::trunc(value), kWrap);
    // fmod keeps the sign: -1 stays -1, becomes 4294967295 here and is -1 again as an int.
    if (wrapped < 0) wrapped += kWrap;
    return static_cast<int>(static_cast<uint32_t>(wrapped));
}

bool LuaArgIsMessage(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    // Nil passes as "no message", so a true answer does not promise a pointer.
    if (type == LUA_TNIL) return true;
    if (type != LUA_TUSERDATA) return false;
    if (!lua_getmetatable(state, index)) return false;
    lua_pushstring(state, kMessageMetatableKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    const bool same = lua_equal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same;
}

// Looks at the userdata type only, not at the metatable; use LuaArgIsMessage first where the value
// may be foreign.
TMessage* LuaArgToMessage(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA) return nullptr;
    auto* box = static_cast<TMessageBox*>(lua_touserdata(state, index));
    return box ? box->mMessage : nullptr;
}

TMessage* LuaTakeMessage(lua_State* state, int index)
{
    if (!LuaArgIsMessage(state, index) || lua_type(state, index) != LUA_TUSERDATA) return nullptr;
    auto* box = static_cast<TMessageBox*>(lua_touserdata(state, index));
    TMessage* message = box->mMessage;
    // The caller owns the message now; an emptied box keeps collection from deleting it again.
    box->mMessage = nullptr;
    return message;
}

void LuaPushMessage(lua_State* state, TMessage* message)
{
    if (message == nullptr) {
        lua_pushnil(state);
        return;
    }
    auto* box = static_cast<TMessageBox*>(lua_newuserdata(state, sizeof(TMessageBox)));
    // The box owns the message from here on: its collector deletes it unless LuaTakeMessage took
    // it out before.
    box->mMessage = message;
    lua_pushstring(state, kMessageMetatableKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    lua_setmetatable(state, -2);
}

void LuaUnbindGlobal(lua_State* state, const char* name)
{
    // Pushed twice: once as the key of the global, once as the name the stub logs.
    lua_pushstring(state, name);
    lua_pushstring(state, name);
    lua_pushcclosure(state, ReleasedBindingStub, 1);
    lua_settable(state, LUA_GLOBALSINDEX);
}

// Unbinds the global only if it is still bound to this object, so a binding that another object
// has since put under the same name stays.
void LuaUnbindGlobalOf(lua_State* state, const char* name, const void* object)
{
    if (!state)
        return;
    const int top = lua_gettop(state);
    lua_getglobal(state, name);
    bool ours = false;
    if (lua_iscfunction(state, -1) && lua_getupvalue(state, -1, 1)) {
        // Every member binding's block starts with the object pointer.
        void* block = lua_touserdata(state, -1);
        ours = block && *static_cast<void* const*>(block) == object;
    }
    lua_settop(state, top);
    if (ours)
        LuaUnbindGlobal(state, name);
}
