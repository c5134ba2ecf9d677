/*
 * Serves as a button action that hands the window script a message naming the button together with
 * a Lua function.
 */
#include "luaaction.h"

#include "windowmanager.h"
#include "windowscript.h"

TLuaAction::TLuaAction(TLuaFunctionRef* function) : mFunction(function) {}

TLuaAction::~TLuaAction() = default;

bool TLuaAction::Do(TButton* button)
{
    auto* message = new TMessage(kScriptAction, TString("LuaAction:") + button->GetName(), nullptr);
    TWindowManager* manager = TheWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    // With no script to take the message over, it is freed here.
    if (script == nullptr) {
        delete message;
        return true;
    }
    script->ReceiveMessage(message, mFunction.get());
    return true;
}
