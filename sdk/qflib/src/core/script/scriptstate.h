// What the script host needs to know about a state's call records, which the native
// interface does not tell.
#pragma once

struct lua_State;

// The state has an active call record other than its base record, carrying the yield mark.
bool LuaStateIsSuspended(lua_State* state);
// Active call records above the base record (0: idle).
int LuaStateFrameDepth(lua_State* state);
