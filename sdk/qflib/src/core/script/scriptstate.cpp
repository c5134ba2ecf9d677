// Kept apart from the rest of the host: the runtime's inside has names of its own.
#include "core/script/scriptstate.h"

#include "lstate.h"

bool LuaStateIsSuspended(lua_State* state)
{
    if (state == nullptr) return false;
    return state->ci != state->base_ci && (state->ci->state & CI_YIELD) != 0;
}

int LuaStateFrameDepth(lua_State* state)
{
    if (state == nullptr) return 0;
    return static_cast<int>(state->ci - state->base_ci);
}
