/*
 * Follows the chain from platform through window manager to script, testing each link before it is
 * used.
 */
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
