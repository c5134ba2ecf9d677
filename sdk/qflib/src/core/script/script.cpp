/*
 * Hosts one Lua state: loads and runs files and strings, calls functions under an error handler,
 * starts and resumes coroutines, and reads fields and values off the stack. RunFunction normally
 * calls directly, but while a coroutine is suspended it first offers the function to that
 * coroutine through RestartCoroutine. Step, the timed task, carries a suspended coroutine on. The
 * methods share one Lua stack, so guards restore its height and registry references hold values
 * that must outlast a frame. Failed protected calls leave their text in mLastError, failed
 * coroutines in mCoroutineError.
 */
#include "script.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/script/scriptstate.h"
#include "debug.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "enginehub.h"
#include "scriptbinding.h"
#include "sys/path.h"

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// The error value on the top as text; never empty, so a failure always reads as one.
TString ErrorText(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    return TString(text != nullptr && *text != 0 ? text : "(an error without a message)");
}

// Serves as the handler of protected calls and as the global _ALERT. Called without an argument it
// returns nil, because lua_settop pads the stack.
int AlertFunction(lua_State* L)
{
    DebugLog("Lua error: %s", TextOrEmpty(lua_tostring(L, 1)));
    ASSERT(0);
    // The message stays the error value, so the caller of the protected call can name it.
    lua_settop(L, 1);
    return 1;
}

void DebugOutFunction(const TString& text) { DebugLog("Lua: %s", text.CStr()); }

// The text of the value at index, read from a copy so keys keep their type.
std::string CopyText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::string();
    // lua_tostring turns a number into a string in place; done to a key, that would make the next
    // lua_next fail to find it.
    lua_pushvalue(L, index);
    std::string text(TextOrEmpty(lua_tostring(L, -1)), lua_strlen(L, -1));
    lua_pop(L, 1);
    return text;
}

int DumpTableFunction(lua_State* L)
{
    // The last argument is the one dumped; no argument, or one that is not a table, dumps nothing.
    const int table = lua_gettop(L);
    if (table == 0 || !lua_istable(L, table)) return 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        const std::string key = CopyText(L, -2);
        const std::string value = CopyText(L, -1);
        DebugLog("%s[%s] - %s[%s]", key.c_str(), lua_typename(L, lua_type(L, -2)), value.c_str(),
                 lua_typename(L, lua_type(L, -1)));
        // Only the value goes: lua_next needs the key on the top to find the next pair.
        lua_pop(L, 1);
    }
    return 0;
}

// The file's path as the platform finds it; without a platform, the name when it exists.
TString ResolveScriptPath(const char* fileName)
{
    if (TEngineHub* platform = GetHub()) return platform->FindFile(fileName);
    const std::string path = sys::NativePath(fileName);
    // With an error_code a failed lookup reads as false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return TString("");
    return TString(path.c_str());
}

std::string CurrentFolderText()
{
    // On failure this form of current_path gives an empty path, so the text is empty.
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (folder.size() > static_cast<size_t>(TScript::kMaxFolderText)) folder.resize(TScript::kMaxFolderText);
    return folder;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TLuaStackGuard::TLuaStackGuard(lua_State* state)
    : mState(state), mTop(lua_gettop(state)), mFrame(LuaStateFrameDepth(state)), mUnwinding(std::uncaught_exceptions())
{
}

// For callers whose slots are to be consumed: top may lie below the present height. A negative top
// becomes 0, since lua_settop would count it from the top of the stack.
TLuaStackGuard::TLuaStackGuard(lua_State* state, int top)
    : mState(state),
      mTop(top < 0 ? 0 : top),
      mFrame(LuaStateFrameDepth(state)),
      mUnwinding(std::uncaught_exceptions())
{
}

TLuaStackGuard::~TLuaStackGuard()
{
    // A script error unwinding through here carries its message on the top: leave it there.
    if (std::uncaught_exceptions() > mUnwinding) return;
    // Stack indexes count from the base of the running frame, so in another frame the saved top
    // would name a different slot.
    if (LuaStateFrameDepth(mState) != mFrame) return;
    lua_settop(mState, mTop);
}

// Pops the value on the top and keeps it in the registry under this object's address, a key no
// other live reference can have.
TLuaRef::TLuaRef(lua_State* state) : mState(state)
{
    lua_pushlightuserdata(mState, this);
    // lua_rawset expects the key below the value.
    lua_insert(mState, -2);
    lua_rawset(mState, LUA_REGISTRYINDEX);
}

// Storing nil removes the entry and lets Lua collect the value. The state must still be open, so a
// reference may not outlive its script.
TLuaRef::~TLuaRef()
{
    lua_pushlightuserdata(mState, this);
    lua_pushnil(mState);
    lua_rawset(mState, LUA_REGISTRYINDEX);
}

void TLuaRef::Push() const
{
    lua_pushlightuserdata(mState, const_cast<TLuaRef*>(this));
    lua_rawget(mState, LUA_REGISTRYINDEX);
}

// ---------------------------------------------------------------------------------------------

const TString& TScript::GetDefaultRequirePath()
{
    static const TString path("?;../?;../../? ;assets/?");
    return path;
}

// With a null state the script opens its own. The destructor closes the state in both cases, so
// one passed in is handed over for good.
TScript::TScript(lua_State* state) : TTimedTask(nullptr), mState(state ? state : lua_open())
{
    Unschedule();
    InstallGlobals();
}

TScript::~TScript() { lua_close(mState); }

void TScript::InstallGlobals()
{
    TLuaStackGuard guard(mState);
    luaopen_base(mState);
    luaopen_string(mState);
    luaopen_table(mState);
    // The library openers leave values on the stack; they are dropped before the host's own
    // functions are registered.
    lua_settop(mState, guard.GetSavedTop());
    lua_register(mState, "_ALERT", AlertFunction);
    LuaBindFunction(mState, "DebugOut", &DebugOutFunction);
    lua_register(mState, "DumpTable", DumpTableFunction);
}

void TScript::ScheduleWhenIdle()
{
    // A task already scheduled keeps its timing, such as the timeout a waiting script has set.
    if (!IsScheduled()) Schedule(0, false, false, false);
}

// Returns true when the file loaded and its call went through. An error in a coroutine the file
// started does not change the result; it shows in mCoroutineError only.
bool TScript::RunScript(const char* fileName)
{
    TLuaStackGuard guard(mState);
    ScheduleWhenIdle();
    if (fileName == nullptr || fileName[0] == 0) {
        mLastError = TString("RunScript: no script file named");
        DebugLog("%s", mLastError.CStr());
        return false;
    }
    const TString path = ResolveScriptPath(fileName);
    if (path.IsEmpty()) {
        mLastError = TString::FormatString("cannot find script %s", fileName);
        DebugLog("%s", mLastError.CStr());
        return false;
    }

    // require searches LUA_PATH. It is written anew for each file, so a change made by an earlier
    // script does not carry over.
    const TString setPath = TString("LUA_PATH='") + GetDefaultRequirePath() + TString("' ;");
    lua_dostring(mState, setPath.CStr());

    if (luaL_loadfile(mState, path.CStr()) != 0) {
        // The runtime's message names the file and what is wrong in it.
        mLastError = TString(TextOrEmpty(lua_tostring(mState, -1)));
        // Loading does not go through ProtectedCall, so the handler is called by hand; the insert
        // puts it below the message, which becomes its argument.
        lua_getglobal(mState, "_ALERT");
        lua_insert(mState, -2);
        lua_pcall(mState, 1, 0, 0);
        return false;
    }
    const int result = RunFunction(0, 1);
    if (result != 0) {
        DebugLog("Failed to run script %s: %d", path.CStr(), result);
        return false;
    }
    return true;
}

void TScript::DoLuaString(const char* text)
{
    TLuaStackGuard guard(mState);
    ScheduleWhenIdle();
    if (text == nullptr) return;
    // The text doubles as the chunk name, so Lua's error messages quote it.
    if (luaL_loadbuffer(mState, text, std::strlen(text), text) != 0) {
        DebugLog("DoLuaString Error: %s\n\twhen %s %s", TextOrEmpty(lua_tostring(mState, -1)), "parsing", text);
        return;
    }
    const int result = RunFunction(0, 1);
    if (result != 0) {
        // An error value that is neither string nor number leaves mLastError empty; the result
        // code then stands in for it.
        const TString message =
            mLastError.IsEmpty() ? TString::FormatString("error %d", result) : mLastError;
        DebugLog("DoLuaString Error: %s\n\twhen %s %s", message.CStr(), "running", text);
    }
}

// Calls the function lying below its argCount arguments. On success the results take their place,
// on failure a single error value does, and its text goes to mLastError.
int TScript::ProtectedCall(int argCount, int resultCount)
{
    // The handler sits just below the function and leaves with it, so the caller's slots stay put.
    const int function = lua_gettop(mState) - argCount;
    // At height 7 with two arguments the function is in slot 5; the handler goes in there and the
    // function moves up to 6.
    lua_getglobal(mState, "_ALERT");
    lua_insert(mState, function);
    const int result = lua_pcall(mState, argCount, resultCount, function);
    // With the handler gone, the results or the error value begin in the slot where the function
    // was.
    lua_remove(mState, function);
    if (result != 0) mLastError = TString(TextOrEmpty(lua_tostring(mState, -1)));
    return result;
}

// Results do not reach the caller: the guard goes back to the height below the function, so height
// 5 with two arguments ends at 2. Asking for one result still matters, because CallDirect starts a
// returned function as a coroutine. If that coroutine yields, its frame stays active and the guard
// leaves the stack alone.
int TScript::RunFunction(int argCount, int resultCount)
{
    // The function and its arguments are consumed, like any call's.
    TLuaStackGuard guard(mState, lua_gettop(mState) - argCount - 1);
    const int heightBefore = lua_gettop(mState);
    // The way through a waiting coroutine yields no results, so a call that wants several goes
    // direct.
    if (!IsSuspended() || resultCount > 1) return CallDirect(argCount, resultCount);

    lua_getglobal(mState, "GetClosure");
    if (!lua_isfunction(mState, -1)) {
        lua_pop(mState, 1);
        DebugLog("TScript::RunFunction: FAILED to restart coroutine! Attempting fallback!");
        return CallDirect(argCount, resultCount);
    }
    // GetClosure gets copies, so the originals stay in place for the fallback.
    const int function = heightBefore - argCount;
    // Index 0 is the function itself: at height 5 with two arguments, slots 3, 4 and 5 are copied
    // in that order.
    for (int i = 0; i <= argCount; i++) lua_pushvalue(mState, function + i);
    if (ProtectedCall(argCount + 1, 1) != 0 || !lua_isfunction(mState, -1)) {
        // Drops the error value or unusable result, which puts the original function and arguments
        // on the top again.
        lua_settop(mState, heightBefore);
        DebugLog("TScript::RunFunction: FAILED to restart coroutine! Attempting fallback!");
        return CallDirect(argCount, resultCount);
    }
    TLuaFunctionRef closure(mState);
    closure.Push();
    if (RestartCoroutine()) return 0;

    DebugLog("TScript::RunFunction: FAILED to restart coroutine! Attempting fallback!");
    // A failed resume may have reset the frame: the closure comes back from the registry.
    closure.Push();
    return CallDirect(0, resultCount);
}

// Calls the function and, when its last result is a function, starts that one as a coroutine on
// this same state. The return value speaks for the call alone: a coroutine that fails at its start
// still gives 0.
int TScript::CallDirect(int argCount, int resultCount)
{
    const int result = ProtectedCall(argCount, resultCount);
    if (result != 0) {
        if (resultCount > 1) DebugLog("TScript::RunFunction failure. Too many return results?");
        return result;
    }
    const bool returnedFunction = resultCount >= 1 && lua_isfunction(mState, -1);
    if (!returnedFunction || IsSuspended()) return 0;
    // A coroutine starts only on an idle state: resuming a running one would wipe its frame.
    if (LuaStateFrameDepth(mState) != 0) {
        DebugLog("lua_resume error: %s", "cannot start a coroutine inside a running one");
        return 0;
    }
    mCoroutineError = TString();
    if (lua_resume(mState, 0) != 0) {
        mCoroutineError = ErrorText(mState);
        DebugLog("lua_resume error: %s", mCoroutineError.CStr());
    }
    return 0;
}

// Continues the coroutine with the top argCount values as the results of its yield. The values are
// consumed on every path, including refusal, and a failure also takes its error value off, so
// callers have nothing to clean up.
int TScript::Resume(int argCount)
{
    if (LuaStateFrameDepth(mState) != 0 && !IsSuspended()) {
        lua_pop(mState, argCount);
        DebugLog("lua_resume ERROR: %s", "cannot resume non-suspended coroutine");
        return LUA_ERRRUN;
    }
    const int result = lua_resume(mState, argCount);
    if (result == 0) return 0;
    mCoroutineError = ErrorText(mState);
    DebugLog("lua_resume ERROR: %s", mCoroutineError.CStr());
    lua_pop(mState, 1);
    const TString path = GetGlobalString("LUA_PATH");
    DebugLog("LuaPath: %s, PATH %s", path.CStr(), CurrentFolderText().c_str());
    return result;
}

bool TScript::IsSuspended() const { return LuaStateIsSuspended(mState); }

// Always returns true; a finished or failed coroutine ends the stepping through Unschedule, not
// through the result.
bool TScript::Step()
{
    if (IsSuspended() && Resume(0) != 0) Unschedule();
    // A coroutine that yielded again keeps its stack and the schedule it chose.
    if (IsSuspended()) return true;
    Unschedule();
    // Nothing native holds the idle stack between task passes: drop what finished coroutines left.
    if (LuaStateFrameDepth(mState) == 0) lua_settop(mState, 0);
    return true;
}

// A plain script has no wait that could take the function, so it declines. An implementation must
// consume the closure on the top whether it succeeds or not.
bool TScript::RestartCoroutine()
{
    lua_pop(mState, 1);
    return false;
}

void TScript::SetGlobalString(const char* name, const TString& value)
{
    lua_pushstring(mState, name);
    // Passing the length keeps NUL bytes inside the value.
    lua_pushlstring(mState, value.CStr(), static_cast<size_t>(value.Length()));
    lua_settable(mState, LUA_GLOBALSINDEX);
}

// A missing global, or one that is neither string nor number, gives empty text.
TString TScript::GetGlobalString(const char* name)
{
    TLuaStackGuard guard(mState);
    lua_getglobal(mState, name);
    if (lua_isnil(mState, -1)) return TString("");
    return TString(TextOrEmpty(lua_tostring(mState, -1)));
}

// ---------------------------------------------------------------------------------------------

bool TScript::GetField(const char* name, bool inherit) { return LookUp(name, inherit, 0); }

// Searches the table on the top, or the globals if the top is no table, by raw access. On a miss
// it goes on to gCurrentDefaultStyle when inherit is set, otherwise to the table's own "parent".
// True leaves the value on the top, false leaves the stack as it was.
bool TScript::LookUp(const char* name, bool inherit, int depth)
{
    const int table = lua_gettop(mState);
    const bool isTable = table > 0 && lua_istable(mState, table);
    lua_pushstring(mState, name);
    lua_rawget(mState, isTable ? table : LUA_GLOBALSINDEX);
    if (!lua_isnil(mState, -1)) return true;
    lua_pop(mState, 1);
    // Ends the search when parents form a loop, such as a style that names itself as parent.
    if (depth >= kMaxStyleDepth) return false;

    if (inherit) {
        lua_getglobal(mState, "gCurrentDefaultStyle");
    } else if (isTable) {
        lua_pushstring(mState, "parent");
        lua_rawget(mState, table);
    } else {
        // Each branch pushes exactly one value, so the pop at the end fits them all.
        lua_pushnil(mState);
    }
    // From here on only parents are followed, so the default style is entered once.
    if (lua_istable(mState, -1) && LookUp(name, false, depth + 1)) {
        // Removes the table the value was found through, leaving the value directly above the
        // caller's table.
        lua_remove(mState, -2);
        return true;
    }
    lua_pop(mState, 1);
    return false;
}

// The fallback covers a missing field only: a field holding a table gives empty text here, and 0
// in GetNumberField.
TString TScript::GetStringField(const char* name, const TString& fallback)
{
    return GetField(name, true) ? PopString() : fallback;
}

double TScript::GetNumberField(const char* name, double fallback)
{
    return GetField(name, true) ? PopNumber() : fallback;
}

bool TScript::GetBoolField(const char* name, bool fallback) { return GetField(name, true) ? PopBool() : fallback; }

// True leaves the entry above the table for one of the Pop methods to take; false leaves the stack
// unchanged. Nothing is inherited here.
bool TScript::GetIndex(int index)
{
    if (!lua_istable(mState, -1)) return false;
    lua_rawgeti(mState, -1, index);
    if (!lua_isnil(mState, -1)) return true;
    lua_pop(mState, 1);
    return false;
}

TString TScript::PopString()
{
    const std::string text = CopyText(mState, -1);
    lua_pop(mState, 1);
    return TString(text.c_str(), static_cast<int>(text.size()));
}

double TScript::PopNumber()
{
    const double value = lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return value;
}

// Nil counts as false without complaint; a string or any other type is logged and asserted on, and
// also gives false. The value is popped in each case.
bool TScript::PopBool()
{
    bool value = false;
    const int type = lua_type(mState, -1);
    if (type == LUA_TBOOLEAN) {
        value = lua_toboolean(mState, -1) != 0;
    } else if (type == LUA_TNUMBER) {
        value = lua_tonumber(mState, -1) != 0;
    } else if (type == LUA_TSTRING) {
        DebugLog("PopBool used on lua string %s", TextOrEmpty(lua_tostring(mState, -1)));
        ASSERT(0);
    } else if (type != LUA_TNIL) {
        DebugLog("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", type);
        ASSERT(0);
    }
    lua_pop(mState, 1);
    return value;
}

TColor TScript::PopColor()
{
    // Missing channels read as 0, so {1, 0.5} gives 1, 0.5, 0, 0, and a value that is no table
    // gives four zeros.
    float values[4] = {0, 0, 0, 0};
    if (lua_istable(mState, -1)) {
        for (int i = 0; i < 4; i++) {
            lua_rawgeti(mState, -1, i + 1);
            values[i] = static_cast<float>(lua_tonumber(mState, -1));
            lua_pop(mState, 1);
        }
    }
    lua_pop(mState, 1);
    return TColor{values[0], values[1], values[2], values[3]};
}

TScriptFont TScript::PopFont()
{
    TScriptFont font;
    if (lua_istable(mState, -1)) {
        // Each Pop takes its entry off, so the table is on the top again for the next GetIndex. A
        // missing entry keeps the font's default.
        if (GetIndex(1)) font.mName = PopString();
        if (GetIndex(2)) font.mSize = LuaNumberToInt(PopNumber());
        if (GetIndex(3)) font.mColor = PopColor();
    }
    lua_pop(mState, 1);
    return font;
}
