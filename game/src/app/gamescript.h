// The user-interface script's state, where the game's globals go.
#pragma once
#include "scriptbinding.h"

// The user-interface script's state, or null while there is no platform, window manager or script.
lua_State* UiScriptState();

