// The host of one script state: libraries, error globals, running files and strings, the
// state's main coroutine as a timed task, readers for script tables and registry references.
// Main thread only.
#pragma once
#include "displayhandler.h"
#include "task.h"
#include "tstring.h"

struct lua_State;

// Keeps the stack top of a state across an operation: the top is set back on destruction,
// unless the state's call frame changed meanwhile (a coroutine started, yielded or ended),
// when the old height means nothing in the new frame, or a script error is unwinding.
class TLuaStackGuard {
public:
    explicit TLuaStackGuard(lua_State* state);
    // Restores to top instead of the current top.
    TLuaStackGuard(lua_State* state, int top);
    ~TLuaStackGuard();
    TLuaStackGuard(const TLuaStackGuard&) = delete;
    TLuaStackGuard& operator=(const TLuaStackGuard&) = delete;

    // The saved top.
    int GetSavedTop() const { return mTop; }

private:
    lua_State* mState;
    int mTop;
    int mFrame;
    int mUnwinding;
};

// Keeps one script value alive from native code through the registry; the key is the
// reference's own address, so a reference is never copied or moved.
class TLuaRef {
public:
    // Pops the value on the stack top and stores it.
    explicit TLuaRef(lua_State* state);
    // Clears the registry entry, so the value can be collected.
    virtual ~TLuaRef();
    TLuaRef(const TLuaRef&) = delete;
    TLuaRef& operator=(const TLuaRef&) = delete;

    // Pushes the stored value.
    void Push() const;
    lua_State* GetState() const { return mState; }

private:
    lua_State* mState;
};

// A reference that holds a function value.
class TLuaFunctionRef : public TLuaRef {
public:
    using TLuaRef::TLuaRef;
};

// A font as script tables give it: {name, size, colour}.
struct TScriptFont {
    TString mName;
    int mSize = 0;
    TColor mColor;
};

class TScript : public TTimedTask {
public:
    static constexpr int kMaxStyleDepth = 32;      // style tables followed through `parent`
    static constexpr int kMaxClosureArguments = 6; // GetClosure keeps this many arguments
    static constexpr int kMaxFolderText = 100;     // current folder text in the resume error line

    // Adopts state, or opens a new one when null; opens the libraries and installs the
    // globals `_ALERT`, `DebugOut` and `DumpTable`. Starts without a schedule.
    explicit TScript(lua_State* state = nullptr);
    // Closes the state; every TLuaRef into it must be gone first.
    ~TScript() override;

    lua_State* GetState() const { return mState; }

    // Runs a script file found through the platform; a chunk that returns a function starts
    // it as the coroutine. False when the file is missing, fails to load or fails to run, with
    // the reason (naming the file) logged and kept for GetLastError.
    bool RunScript(const char* fileName);
    // Why the last RunScript or protected call failed, as text.
    const TString& GetLastError() const { return mLastError; }
    // Runs a script text (its own chunk name); errors are logged.
    void DoLuaString(const char* text);
    // Calls the function below argCount arguments on the top (handing it to the waiting
    // coroutine where it can); returns 0 or the runtime's error code. Results are dropped.
    int RunFunction(int argCount, int resultCount);
    // Resumes the coroutine with argCount values from the top; 0 or the error code (logged).
    int Resume(int argCount);
    // The main coroutine is suspended in a yield.
    bool IsSuspended() const;
    // The last coroutine started ended with a script error (kept until another starts).
    bool CoroutineFailed() const { return !mCoroutineError.IsEmpty(); }
    // That error's text; empty while no coroutine failed.
    const TString& GetCoroutineError() const { return mCoroutineError; }
    // Task step: resumes a suspended coroutine, unschedules when it no longer waits.
    bool Step() override;
    // Hands the closure on the top to the suspended coroutine; this version refuses (pops it).
    virtual bool RestartCoroutine();

    // Sets a global to a string.
    void SetGlobalString(const char* name, const TString& value);
    // The global as text, empty when nil.
    TString GetGlobalString(const char* name);

    // Looks name up in the table on the top, then in the current default style and along its
    // `parent` chain; on true the value is left on the top.
    bool GetField(const char* name, bool inherit);
    TString GetStringField(const char* name, const TString& fallback);
    double GetNumberField(const char* name, double fallback);
    bool GetBoolField(const char* name, bool fallback);
    // Pushes t[i] of the table on the top; false (nothing pushed) when it is nil.
    bool GetIndex(int index);
    // Pop the top value converted; PopBool logs values that are not nil, boolean or number.
    TString PopString();
    double PopNumber();
    bool PopBool();
    // Entries 1 to 4 of the table on the top as numbers (others 0); pops it.
    TColor PopColor();
    // {name, size, colour} of the table on the top; pops it.
    TScriptFont PopFont();

    // The require path scripts get ("?;../?;../../? ;assets/?").
    static const TString& GetDefaultRequirePath();

protected:
    // Schedules the task for now when it has no schedule (before running a file or string).
    void ScheduleWhenIdle();
    // Calls the function below argCount arguments protected with `_ALERT` as handler.
    int ProtectedCall(int argCount, int resultCount);

private:
    bool LookUp(const char* name, bool inherit, int depth);
    int CallDirect(int argCount, int resultCount);
    void InstallGlobals();

    lua_State* mState;
    TString mLastError;       // the error value of the last failed protected call, as text
    TString mCoroutineError;  // the error that ended the last coroutine, as text
};
