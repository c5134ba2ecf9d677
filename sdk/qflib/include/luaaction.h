// A button action that runs a script function through the window script.
#pragma once
#include <memory>

#include "button.h"
#include "script.h"

class TLuaAction : public TButtonAction {
public:
    // Takes the reference to the function (owned).
    explicit TLuaAction(TLuaFunctionRef* function);
    // Releases the reference.
    ~TLuaAction() override;

    // Hands a kScriptAction message "LuaAction:<button name>" with the function to the window
    // script: a coroutine waiting for a message gets both, otherwise the function runs at once.
    bool Do(TButton* button) override;

    TLuaFunctionRef* GetFunction() const { return mFunction.get(); }

private:
    std::unique_ptr<TLuaFunctionRef> mFunction;
};
