/*
 * Gives window scripts their Lua state: binds the globals for windows, modals, messages and a
 * movie, then runs the built-in library over them. A script waits by yielding in HandleGetMessage;
 * ReceiveMessage, RestartCoroutine or the timed Step carries it on, and mWaitState tells whether
 * it can take a message. The window globals work on the top of the window stack or on the top
 * modal window. A message has one owner at a time, either native code or a Lua value, and handing
 * it on hands on the duty to delete it.
 */
#include "windowscript.h"

#include <algorithm>
#include <string>

#include "bitmap.h"
#include "button.h"
#include "core/script/builtinchunks.h"
#include "debug.h"
#include "flashhost.h"
#include "layeredwindow.h"
#include "lauxlib.h"
#include "lua.h"
#include "modalwindow.h"
#include "enginehub.h"
#include "scriptbinding.h"
#include "stringtable.h"
#include "text.h"
#include "windowmanager.h"

namespace {

TWindowManager* WindowManager() { return TheWindowManager(); }

TModalWindow* TopModal()
{
    TWindowManager* manager = WindowManager();
    return manager ? manager->GetTopModal() : nullptr;
}

// __gc of message values: the value owns its message; the box is cleared so nothing reaches it again.
int MessageCollect(lua_State* L)
{
    // A message already taken out of its box comes back as null, and deleting null does nothing.
    delete LuaTakeMessage(L, 1);
    return 0;
}

// __index of message values: `type` and `name`.
int MessageIndex(lua_State* L)
{
    TMessage* message = LuaArgToMessage(L, 1);
    // An emptied box returns no values, which the script sees as nil.
    if (message == nullptr) return 0;
    const char* key = lua_tostring(L, 2);
    if (key == nullptr) return 0;
    if (std::string(key) == "type") {
        lua_pushnumber(L, message->GetType());
        return 1;
    }
    if (std::string(key) == "name") {
        const TString& text = message->GetText();
        lua_pushlstring(L, text.CStr(), static_cast<size_t>(text.Length()));
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

TMessage* CreateNamedMessage(int type, const TString& text) { return new TMessage(type, text, nullptr); }

TMessage* CreateButtonMessage(const TString& name, int) { return new TMessage(kButtonPress, name, nullptr); }

void InstallMessageMetatable(lua_State* L)
{
    // The registry key waits below the table until the last lua_rawset stores the two as a pair.
    lua_pushstring(L, kMessageMetatableKey);
    lua_newtable(L);
    lua_pushstring(L, "__gc");
    lua_pushcfunction(L, MessageCollect);
    lua_rawset(L, -3);
    lua_pushstring(L, "__index");
    lua_pushcfunction(L, MessageIndex);
    lua_rawset(L, -3);
    // Scripts may neither read nor replace it: a foreign metatable would make any userdata a message.
    lua_pushstring(L, "__metatable");
    // With this field set, Lua's getmetatable returns the false stored here, and setmetatable
    // raises an error.
    lua_pushboolean(L, 0);
    lua_rawset(L, -3);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TClassId TScriptMessage::ClassId() { return ClassIdOf(&TScriptMessage::ClassId); }

static TMessage* MessageOnTop(lua_State* state) { return LuaArgToMessage(state, -1); }

// The base copies type, text and target while the value is still on the top; mValue is initialised
// after it. An emptied box gives type 0, empty text and no target.
TScriptMessage::TScriptMessage(lua_State* state)
    : TMessage(MessageOnTop(state) ? MessageOnTop(state)->GetType() : 0,
               MessageOnTop(state) ? MessageOnTop(state)->GetText() : TString(""),
               MessageOnTop(state) ? MessageOnTop(state)->GetTarget() : nullptr),
      mValue(state)
{
}

bool TScriptMessage::IsKindOf(TClassId id) const { return id == ClassId() || TMessage::IsKindOf(id); }

// ---------------------------------------------------------------------------------------------

TWindowScript::TWindowScript() : TScript(nullptr)
{
    // The library runs last, so it finds the globals and the message metatable in place.
    RegisterGlobals();
    InstallMessageMetatable(GetState());
    RunLibrary();
}

TWindowScript::~TWindowScript() { StopMovie(); }

void TWindowScript::RegisterGlobals()
{
    lua_State* L = GetState();
    LuaBindMember(L, "CreateButton", this, &TWindowScript::CreateButton);
    LuaBindMember(L, "PostCreate", this, &TWindowScript::PostCreate);
    LuaBindMember(L, "GetLabel", this, &TWindowScript::GetLabel);
    LuaBindMember(L, "CreateBitmap", this, &TWindowScript::CreateBitmap);
    LuaBindMember(L, "CreateText", this, &TWindowScript::CreateText);
    LuaBindMember(L, "CreateTextEdit", this, &TWindowScript::CreateTextEdit);
    LuaBindMember(L, "DoSelectLayer", this, &TWindowScript::DoSelectLayer);
    LuaBindMember(L, "PopWindow", this, &TWindowScript::PopWindow);
    LuaBindMember(L, "RealSetFocus", this, &TWindowScript::RealSetFocus);
    LuaBindMember(L, "StringToClipboard", this, &TWindowScript::StringToClipboard);
    LuaBindMember(L, "PushModal", this, &TWindowScript::PushModal);
    LuaBindMember(L, "ClearModalChildren", this, &TWindowScript::ClearModalChildren);
    LuaBindMember(L, "DoPopModal", this, &TWindowScript::DoPopModal);
    LuaBindMember(L, "HandleGetMessage", this, &TWindowScript::HandleGetMessage);
    LuaBindMember(L, "GenericCreate", this, &TWindowScript::GenericCreate);
    LuaBindFunction(L, "CreateNamedMessage", &CreateNamedMessage);
    LuaBindFunction(L, "CreateButtonMessage", &CreateButtonMessage);
    LuaBindMember(L, "PostMessage", this, &TWindowScript::PostMessage);
    LuaBindMember(L, "PostMessageToParent", this, &TWindowScript::PostMessageToParent);
    LuaBindMember(L, "GetString", this, &TWindowScript::GetString);
    LuaBindMember(L, "StartMovie", this, &TWindowScript::StartMovie);
    LuaBindMember(L, "IsMoviePlaying", this, &TWindowScript::IsMoviePlaying);
    LuaBindMember(L, "StopMovie", this, &TWindowScript::StopMovie);
    LuaBindMember(L, "ImageLoaded", this, &TWindowScript::ImageLoaded);
    LuaBindMember(L, "DestroyWindow", this, &TWindowScript::DestroyWindow);
}

void TWindowScript::RunLibrary()
{
    // The library is part of the program, so every window script has its vocabulary.
    const std::string_view chunk = ScreenInitChunk();
    // Drops whatever the chunk leaves on the stack.
    TLuaStackGuard guard(GetState());
    const int result = lua_dobuffer(GetState(), chunk.data(), chunk.size(), kLibraryChunkName);
    ASSERT(result == 0);
}

// A coroutine created inside Lua calls in with a lua_State of its own. The wait state and the
// resume logic follow the main state only, so callers turn such calls away.
bool TWindowScript::IsOwnState(lua_State* L) const
{
    ASSERT(L==GetState());
    return L == GetState();
}

// --- window stack ----------------------------------------------------------------------------

void TWindowScript::PushWindow(TWindow* window) { mWindowStack.push_back(window); }

void TWindowScript::PopWindow()
{
    if (mWindowStack.empty()) return;
    mWindowStack.pop_back();
}

TWindow* TWindowScript::GetCurrentWindow() const { return mWindowStack.empty() ? nullptr : mWindowStack.back(); }

// Entries are blanked, not erased, so each later PopWindow still matches its PushWindow. While a
// blanked entry is on the top, GetCurrentWindow returns null.
void TWindowScript::RemoveWindow(TWindow* window)
{
    std::replace(mWindowStack.begin(), mWindowStack.end(), window, static_cast<TWindow*>(nullptr));
}

// Returns the earlier setting so that a caller can put it back afterwards.
bool TWindowScript::SetTranslateLabels(bool on)
{
    const bool previous = mTranslateLabels;
    mTranslateLabels = on;
    return previous;
}

// --- messages --------------------------------------------------------------------------------

bool TWindowScript::Step()
{
    // Reset before the coroutine runs on, because it may call HandleGetMessage during this step
    // and set the state to waiting again.
    mWaitState = TWaitState::kNotWaiting;
    return TScript::Step();
}

int TWindowScript::HandleGetMessage(lua_State* L)
{
    if (!IsOwnState(L)) return 0;
    // A single argument is the timeout, and one that is not a number counts as 0. Without it the
    // task is unscheduled, so time alone no longer ends the wait; a message or a restart has to.
    if (lua_gettop(L) == 1) {
        const int timeout = lua_type(L, 1) == LUA_TNUMBER ? LuaNumberToInt(lua_tonumber(L, 1)) : 0;
        Schedule(timeout, false, false, false);
    } else {
        Unschedule();
    }
    mWaitState = TWaitState::kWaiting;
    // This is the one value that lua_yield passes out to whoever resumed the coroutine.
    lua_getglobal(L, "gYieldResult");
    try {
        return lua_yield(L, 1);
    } catch (...) {
        // Not inside the coroutine (a protected call): the script error goes on, the wait never began.
        mWaitState = TWaitState::kNotWaiting;
        // Swallowed here, the error would not reach the protected call that has to end it.
        throw;
    }
}

// Takes over the message on every path. True means a waiting coroutine received it, even if it
// then failed. False means none was waiting: the action, if it is a function, was called directly
// and the message dropped.
bool TWindowScript::ReceiveMessage(TMessage* message, TLuaRef* action)
{
    lua_State* L = GetState();
    if (mWaitState != TWaitState::kWaiting || !IsSuspended()) {
        if (action != nullptr) {
            // Also clears the error value that a failed action leaves behind.
            TLuaStackGuard guard(L);
            action->Push();
            if (lua_isfunction(L, -1)) {
                ProtectedCall(0, 0);
            }
        }
        delete message;
        return false;
    }

    int count = 1;
    if (message == nullptr) {
        lua_pushnil(L);
    } else if (message->IsKindOf(TScriptMessage::ClassId())) {
        // A message posted by a script goes back as its original Lua value. That value is on the
        // stack before the wrapper is deleted, so it cannot be collected in between.
        static_cast<TScriptMessage*>(message)->PushValue();
        delete message;
    } else {
        // The new Lua value owns the message now, so it is not deleted here.
        LuaPushMessage(L, message);
    }
    // The wait then returns two values, the message and the action, and the script decides about
    // calling it.
    if (action != nullptr) {
        action->Push();
        count = 2;
    }
    // Resumed, the coroutine waits no more; HandleGetMessage sets the state again.
    mWaitState = TWaitState::kNotWaiting;
    if (Resume(count) != 0) mWaitState = TWaitState::kFailed;
    return true;
}

// Offers the function on the top to the waiting coroutine as an action without a message, so the
// wait returns nil and the function. RunFunction relies on the function being consumed in either
// outcome.
bool TWindowScript::RestartCoroutine()
{
    lua_State* L = GetState();
    if (mWaitState != TWaitState::kWaiting || !IsSuspended()) {
        lua_pop(L, 1);
        return false;
    }
    // The nil takes the message's place, below the function.
    lua_pushnil(L);
    lua_insert(L, -2);
    mWaitState = TWaitState::kNotWaiting;
    if (Resume(2) != 0) {
        mWaitState = TWaitState::kFailed;
        // Resume has already consumed both values; RunFunction now falls back to calling the
        // closure itself.
        return false;
    }
    return true;
}

int TWindowScript::Post(lua_State* L, bool toParent)
{
    if (!IsOwnState(L)) return 0;
    // Drops extra arguments and turns a missing one into nil. The message is then both slot 1 and
    // the top, which is where TScriptMessage reads it.
    lua_settop(L, 1);
    // Only message values can be posted: anything else has no type or text to copy.
    if (!LuaArgIsMessage(L, 1) || LuaArgToMessage(L, 1) == nullptr) luaL_argerror(L, 1, "bad argument");
    auto* message = new TScriptMessage(L);
    if (toParent) {
        TWindow* modal = TopModal();
        // Replaces the target copied from the value; without a modal window the message has none.
        message->SetTarget(modal ? modal->GetParent() : nullptr);
    }
    if (TWindowManager* manager = WindowManager()) {
        manager->PostMessage(message);
    } else {
        // No manager took the message over, so it is freed here.
        delete message;
    }
    return 0;
}

int TWindowScript::PostMessage(lua_State* L) { return Post(L, false); }

int TWindowScript::PostMessageToParent(lua_State* L) { return Post(L, true); }

// --- window globals --------------------------------------------------------------------------

void TWindowScript::PostCreate(const TString&)
{
    if (TWindow* window = GetCurrentWindow()) window->PostCreate();
}

// A failed search comes back as readable text: "ok" gives "ok_is_not_found" if no child has that
// name. Only a missing modal window gives empty text.
TString TWindowScript::GetLabel(const TString& name)
{
    TWindow* modal = TopModal();
    if (modal == nullptr) return TString("");
    TWindow* found = modal->FindChild(name, -1);
    if (found == nullptr) return name + TString("_is_not_found");
    if (TText* text = CastToText(found)) return text->GetText();
    if (TButton* button = CastToButton(found)) return button->GetLabel();
    return name + TString("_is_not_a_TText_window_or_TButton");
}

void TWindowScript::DoSelectLayer(int layer)
{
    TWindow* window = GetCurrentWindow();
    // The static_cast below checks nothing itself, so the kind must be settled first.
    if (window == nullptr || !window->IsKindOf(TLayeredWindow::ClassId())) return;
    static_cast<TLayeredWindow*>(window)->SetLayer(layer);
}

void TWindowScript::RealSetFocus(const TString& name)
{
    TWindow* window = GetCurrentWindow();
    TWindowManager* manager = WindowManager();
    if (manager == nullptr) return;
    // Without a current window, or with a name it does not contain, the manager is given null.
    manager->SetFocus(window ? window->FindChild(name, -1) : nullptr);
}

bool TWindowScript::StringToClipboard(const TString& text)
{
    TEngineHub* platform = GetHub();
    return platform && platform->StringToClipboard(text);
}

TString TWindowScript::PushModal(const TString& name)
{
    TWindowManager* manager = WindowManager();
    if (manager == nullptr) return TString("");
    auto* modal = new TModalWindow();
    modal->SetName(name);
    // Read before the manager receives the window, so nothing here touches the window after the
    // hand-over.
    const TString id = modal->GetIdText();
    manager->PushModal(modal);
    return id;
}

// The modal window itself stays on the manager's stack, emptied and shrunk to nothing at the
// origin.
void TWindowScript::ClearModalChildren()
{
    DebugLog("ClearModalChildren");
    TWindow* modal = TopModal();
    if (modal == nullptr) return;
    modal->DestroyChildren();
    modal->SetSize(0, 0);
    modal->SetPosition(0, 0);
}

void TWindowScript::DoPopModal()
{
    if (TWindowManager* manager = WindowManager()) manager->PopModal();
}

TString TWindowScript::GetString(const TString& label)
{
    TEngineHub* platform = GetHub();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    // Without a hub or a table the label stands in for its text.
    if (table == nullptr) return label;
    return table->GetString(label);
}

bool TWindowScript::StartMovie(const TString& path)
{
    if (path.IsEmpty()) return false;
    // One movie at a time: the one playing would otherwise be lost without being stopped.
    StopMovie();
    auto movie = std::make_unique<TFlashHost>(path.CStr());
    // Only a movie that started is kept; a failed one is destroyed on return. The earlier movie
    // has been stopped by then, so after a failure none is playing.
    if (!movie->Play(true)) return false;
    mMovie = std::move(movie);
    return true;
}

bool TWindowScript::IsMoviePlaying() { return mMovie && mMovie->IsPlaying(); }

// May be called with no movie, as StartMovie and the destructor do. Stop comes before the reset,
// while the host still exists.
void TWindowScript::StopMovie()
{
    if (!mMovie) return;
    mMovie->Stop();
    mMovie.reset();
}

// Searches the top modal window, unlike DestroyWindow, which searches the current one. A name that
// is missing or belongs to something other than a bitmap gives false.
bool TWindowScript::ImageLoaded(const TString& name)
{
    TWindow* modal = TopModal();
    if (modal == nullptr) return false;
    TWindow* found = modal->FindChild(name, -1);
    if (found == nullptr || !found->IsKindOf(TBitmap::ClassId())) return false;
    return static_cast<TBitmap*>(found)->GetTexture() != nullptr;
}

void TWindowScript::DestroyWindow(const TString& name)
{
    TWindow* window = GetCurrentWindow();
    if (window == nullptr) return;
    TWindow* found = window->FindChild(name, -1);
    // A window without a parent has nothing to be detached from and is left alone.
    if (found == nullptr || found->GetParent() == nullptr) return;
    // Detached at once, so a search from the parent no longer finds it; the deletion is left to
    // the manager.
    found->GetParent()->RemoveChild(found);
    if (TWindowManager* manager = WindowManager()) manager->DeferDelete(found);
}
