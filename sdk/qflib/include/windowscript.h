// The one script of the user interface: the native globals with which the built-in library
// and the screen scripts build windows and exchange messages, the window stack that says where
// new windows go, the registered window types and the one movie a script may show.
// Main thread only.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "script.h"
#include "tstring.h"
#include "window.h"

class TFlashHost;

// A message that carries a script value, so the value lives while the message is queued.
class TScriptMessage : public TMessage {
public:
    static TClassId ClassId();

    // Takes the message value on the stack top (popped); copies type, text and target from it.
    explicit TScriptMessage(lua_State* state);
    bool IsKindOf(TClassId id) const override;

    // Pushes the script value the message was made from.
    void PushValue() const { mValue.Push(); }

private:
    TLuaRef mValue;
};

class TWindowScript : public TScript {
public:
    static constexpr int kCenter = 80000;         // position code: centred
    static constexpr int kMax = 160000;           // position and size code: far edge, fill
    static constexpr int kFarEdgeCode = 106667;   // positions from here on count from the far edge
    static constexpr int kCenterCodeLow = 40000;  // positions above this (and below kFarEdgeCode) centre
    static constexpr int kFillCodeLow = 80000;    // sizes above this fill to the far edge
    static constexpr int kTextDefaultSize = 16;   // default font size of script text windows
    static constexpr int kEditDefaultLength = 10; // default maximum length of script edit fields
    // The chunk name the built-in library runs under (the library is compiled into the program).
    static constexpr const char* kLibraryChunkName = "gScreenInit";

    enum class TWaitState { kNotWaiting, kWaiting, kFailed };

    // Ends the coroutine's wait (the script's only wait for messages).
    void EndWait() { mWaitState = TWaitState::kNotWaiting; }

    // A new state with the window globals and the message metatable; runs the built-in library.
    TWindowScript();
    // Stops and deletes a movie still set.
    ~TWindowScript() override;

    // The window stack: the top is where new windows go. Not owned.
    void PushWindow(TWindow* window);
    void PopWindow();
    TWindow* GetCurrentWindow() const;
    // Takes a dying window out of the window stack (its slot stays, empty, so pushes and pops
    // of a table being built still pair up).
    void RemoveWindow(TWindow* window);

    // Hands an unhandled message (owned from now on) and an optional action to the script:
    // resumes a coroutine waiting in HandleGetMessage, else runs the action directly and
    // deletes the message. True when the coroutine was resumed.
    bool ReceiveMessage(TMessage* message, TLuaRef* action);
    // Hands the closure on the top to a coroutine waiting for a message as (nil, closure).
    bool RestartCoroutine() override;
    // Task step; the coroutine no longer waits for a message once resumed.
    bool Step() override;
    // Text labels are looked up in the string table; returns the previous value.
    bool SetTranslateLabels(bool on);
    bool GetTranslateLabels() const { return mTranslateLabels; }
    TWaitState GetWaitState() const { return mWaitState; }

    // Adds the window to the current window, pushes it on the window stack and places it from
    // the table on the stack top. False (the window not added) when the current window refuses it.
    bool PlaceWindow(TWindow* window);
    // Defines the script constructor of a window class and remembers its creator.
    void RegisterWindowType(const TString& typeName, WindowCreator creator);

private:
    // Script globals.
    int CreateButton(lua_State* L);
    int CreateBitmap(lua_State* L);
    int CreateText(lua_State* L);
    int CreateTextEdit(lua_State* L);
    int GenericCreate(lua_State* L);
    int HandleGetMessage(lua_State* L);
    int PostMessage(lua_State* L);
    int PostMessageToParent(lua_State* L);
    void PostCreate(const TString& name);
    TString GetLabel(const TString& name);
    void DoSelectLayer(int layer);
    void RealSetFocus(const TString& name);
    bool StringToClipboard(const TString& text);
    TString PushModal(const TString& name);
    void ClearModalChildren();
    void DoPopModal();
    TString GetString(const TString& label);
    bool StartMovie(const TString& path);
    bool IsMoviePlaying();
    void StopMovie();
    bool ImageLoaded(const TString& name);
    void DestroyWindow(const TString& name);

    void RegisterGlobals();
    void RunLibrary();
    // The window script's own state runs the native (asserted).
    bool IsOwnState(lua_State* L) const;
    // Checks a creator's call (own state, a window table) and leaves the table alone on the stack.
    bool BeginCreator(lua_State* L);
    // Reads the font of a text table (default {"font.mvec", 16, green}).
    TScriptFont ReadFont();
    // Places a window made by a creator; a refused one is deleted and null pushed in its place,
    // so the table's children are refused too and the stack stays balanced.
    bool PlaceOrDiscard(TWindow* window);
    int Post(lua_State* L, bool toParent);
    // Resolves one axis's position and size codes against the parent's extent.
    void ResolveAxis(int* position, int* size, int extent);
    bool ShouldTranslateLabels() const;

    std::vector<TWindow*> mWindowStack;
    std::map<TString, WindowCreator> mWindowTypes;
    TWaitState mWaitState = TWaitState::kNotWaiting;
    bool mTranslateLabels = false;
    std::unique_ptr<TFlashHost> mMovie;
};
