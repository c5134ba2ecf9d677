// The user interface's script. Known gap: it holds no script state yet; it keeps the window
// stack and drops the messages handed to it, which is what the window manager relies on.
#pragma once
#include <algorithm>
#include <vector>

#include "task.h"
#include "window.h"

class TLuaRef;

class TWindowScript : public TTimedTask {
public:
    TWindowScript() = default;
    ~TWindowScript() override = default;

    // The script's coroutine turn; runs every frame.
    bool Step() override { return true; }
    // The window stack: the top is the current window.
    void PushWindow(TWindow* window) { mWindows.push_back(window); }
    void PopWindow()
    {
        if (!mWindows.empty()) mWindows.pop_back();
    }
    TWindow* GetCurrentWindow() const { return mWindows.empty() ? nullptr : mWindows.back(); }
    // A dying window leaves the window stack.
    void RemoveWindow(TWindow* window) { std::erase(mWindows, window); }
    // Takes the message in every case; true when a waiting coroutine received it.
    bool ReceiveMessage(TMessage* message, TLuaRef* /*action*/)
    {
        delete message;
        return false;
    }
    bool RunScript(const char* /*fileName*/) { return false; }
    void RegisterWindowType(const char* /*name*/, WindowCreator /*creator*/) {}
    void SetGlobalString(const char* /*name*/, const TString& /*value*/) {}

private:
    std::vector<TWindow*> mWindows;
};
