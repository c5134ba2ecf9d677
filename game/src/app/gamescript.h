// The game's globals in the user-interface script: the state they go into, and taking a binding
// back when the object it calls goes away.
#pragma once
#include "scriptbinding.h"

// The user-interface script's state, or null while there is no platform, window manager or script.
lua_State* UiScriptState();

// Replaces the global name by a logging stub when it is still a member binding on object (a newer
// object of the same class may have taken the name over; its binding stays).
void UnbindGlobalOf(lua_State* state, const char* name, const void* object);
