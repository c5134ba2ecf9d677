#include "app/gamescript.h"

#include "platform.h"
#include "windowmanager.h"
#include "windowscript.h"

lua_State* UiScriptState()
{
    TPlatform* platform = GetPlatform();
    TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    return script ? script->GetState() : nullptr;
}

void UnbindGlobalOf(lua_State* state, const char* name, const void* object)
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
