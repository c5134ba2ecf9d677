// Publishing a menu window's operations to the user-interface script, bound to that window.
#pragma once
#include "script.h"
#include "scriptbinding.h"
#include "windowmanager.h"
#include "windowscript.h"

// The user-interface script's state, or null when no script runs.
inline lua_State* MenuScriptState()
{
    TWindowManager* manager = TheWindowManager();
    TWindowScript* script = manager != nullptr ? manager->GetScript() : nullptr;
    return script != nullptr ? script->GetState() : nullptr;
}

// Binds the global name to object's member (a newer object of the class takes the name over).
template <class T, class M>
void BindMenuGlobal(const char* name, T* object, M member)
{
    if (lua_State* state = MenuScriptState()) LuaBindMember(state, name, object, member);
}

// Replaces the global by a logging stub when it is still bound to object (a newer window of
// the class keeps its own binding), so that no script call reaches a deleted window.
inline void UnbindMenuGlobal(const char* name, const void* object)
{
    lua_State* state = MenuScriptState();
    if (state == nullptr) return;
    lua_pushstring(state, name);
    lua_gettable(state, LUA_GLOBALSINDEX);
    bool ours = false;
    if (lua_iscfunction(state, -1) && lua_getupvalue(state, -1, 1) != nullptr) {
        void* block = lua_touserdata(state, -1);
        ours = block != nullptr && *static_cast<const void* const*>(block) == object;
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    if (ours) LuaUnbindGlobal(state, name);
}
