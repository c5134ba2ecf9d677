// Calls, returns, errors, protected execution, coroutines and the stack.
#ifndef QF_LDO_H
#define QF_LDO_H

#include "lobject.h"
#include "lstate.h"
#include "lzio.h"

#define luaD_checkstack(L, n) \
  if ((char*)(L)->stack_last - (char*)(L)->top <= (n) * (int)sizeof(TObject)) luaD_growstack(L, n);
#define incr_top(L) { luaD_checkstack(L, 1); L->top++; }
#define savestack(L, p) ((char*)(p) - (char*)(L)->stack)
#define restorestack(L, n) ((TObject*)((char*)(L)->stack + (n)))
#define saveci(L, p) ((char*)(p) - (char*)(L)->base_ci)
#define restoreci(L, n) ((CallInfo*)((char*)(L)->base_ci + (n)))

// Results of luaD_precall.
#define PCRLUA 0    // a script function: run it in the interpreter loop
#define PCRC 1      // a native function that returned
#define PCRYIELD 2  // a native function that yielded

// The exception that carries an error status to the innermost protected call.
struct LuaError {
  int status;
};

typedef void (*Pfunc)(lua_State* L, void* ud);

int luaD_protectedparser(lua_State* L, ZIO* z, int bin);
void luaD_callhook(lua_State* L, int event, int line);
// Calls that luaD_precall does not take inline: native functions, __call, varargs, hooks, growth.
int luaD_precallslow(lua_State* L, StkId func, int nresults);
StkId luaD_callrethooks(lua_State* L, StkId firstResult);

// Enters script function p at func with its arguments from base: a new call record after ci
// (the current one), and the registers from args (the end of the arguments kept) to the frame's
// top cleared. The stack and the call records have room.
inline void luaD_enterscript(lua_State* L, CallInfo* ci, StkId func, StkId base, StkId args, const Proto* p,
                             int nresults) {
  StkId top = base + p->maxstacksize;  // locals: the stores below could alias what they come from
  const Instruction* code = p->code;
  ci++;
  L->ci = ci;
  ci->func = func;
  L->base = ci->base = base;
  ci->top = top;
  ci->savedpc = code;  // starting point
  ci->tailcalls = 0;
  ci->state = 0;
  ci->nresults = nresults;
  // The first four registers from args are cleared without a test (most frames need no more),
  // then two a step. Those past the top may be cleared too: nothing lives above a new frame,
  // and the stack has room (the checks ask for a slot more than the frame, and EXTRA_STACK
  // slots lie beyond stack_last).
  setnilvalue(args);
  setnilvalue(args + 1);
  setnilvalue(args + 2);
  setnilvalue(args + 3);
  for (StkId st = args + 4; st < top; st += 2) {
    setnilvalue(st);
    setnilvalue(st + 1);
  }
  L->top = top;
}

// Ends the current call: its results from firstResult move to the called value's place, as many
// as it wanted (padded with nils), and the caller's record becomes current.
inline void luaD_poscall(lua_State* L, StkId firstResult) {
  if (L->hookmask & LUA_MASKRET) firstResult = luaD_callrethooks(L, firstResult);
  CallInfo* ci = L->ci;
  StkId res = ci->func;  // results go to the function's place
  int wanted = ci->nresults;
  L->ci = ci - 1;
  L->base = L->ci->base;  // restore base
  for (; wanted != 0 && firstResult < L->top; wanted--) setobjs2s(res++, firstResult++);
  for (; wanted > 0; wanted--) setnilvalue(res++);
  L->top = res;
}
void luaD_call(lua_State* L, StkId func, int nResults);
// lua_resume of co with the nargs values on top of L's stack as its arguments: the number of
// results, moved from co's top to L's, or one of these with nothing moved (the coroutine has
// not run when its arguments overflow its frame, and has run when its results overflow L's).
constexpr int kResumeFailed = -1;           // an error: its message moved to L's top
constexpr int kResumeArgsOverflow = -2;     // too many arguments for co's frame
constexpr int kResumeResultsOverflow = -3;  // too many results for L's frame
int luaD_resumefrom(lua_State* L, lua_State* co, int nargs);
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t oldtop, ptrdiff_t ef);
void luaD_reallocCI(lua_State* L, int newsize);
void luaD_reallocstack(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
CallInfo* luaD_growCI(lua_State* L);
[[noreturn]] void luaD_throw(lua_State* L, int errcode);
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);
void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop);

// A native function's quick entry: its usual case, run on the arguments from func + 1 up to top
// without a call record. It puts its one result at func and returns true, or returns false,
// having changed nothing, where the function itself must run: it would raise an error, convert
// an argument, give other than one result, or run the collector first (luaC_due, lgc.h). Nothing a
// script can see tells the two apart, so hooks that see calls make every call the full way.
typedef bool (*QuickNative)(lua_State* L, StkId func, StkId top);
// The quick entries by the number in a native closure's `quick' (0: none; the string library's).
extern const QuickNative luaD_quicknatives[];

// luaD_runnative without trying the quick entry.
int luaD_callnative(lua_State* L, StkId func, int nresults);

// Runs the quick entry of the native closure at func, if it has one (luaD_runnative): true when
// it gave the result, now in place for a caller that wants nresults.
inline bool luaD_runquick(lua_State* L, StkId func, int nresults) {
  lu_byte quick = clvalue(func)->c.quick;
  if (quick == 0 || (L->hookmask & (LUA_MASKCALL | LUA_MASKRET))) return false;
  StkId top = L->top;
  if (!luaD_quicknatives[quick](L, func, top)) return false;
  // the function itself pushes its result above the arguments before it moves: the copy left
  // there is made too, since the collector marks the frame's dead slots as well
  setobjs2s(top, func);
  StkId res = nresults == 0 ? func : func + 1;  // the one result, adjusted to as many as wanted
  for (int extra = nresults - 1; extra > 0; extra--) setnilvalue(res++);
  L->top = res;
  return true;
}

// Makes the call record of the native function at func, with the arguments above it up to
// the top, and makes it current: the record every native call has, in the given state.
inline void luaD_enternative(lua_State* L, StkId func, int nresults, int state) {
  CallInfo* ci = ++L->ci;
  ci->func = func;
  L->base = ci->base = func + 1;
  ci->top = L->top + LUA_MINSTACK;
  ci->savedpc = NULL;
  ci->tailcalls = 0;
  ci->state = state;
  ci->nresults = nresults;
}

// The coroutine switches a native closure's calls take inline (its `coro').
constexpr lu_byte kCoroYield = 1;   // coroutine.yield
constexpr lu_byte kCoroResume = 2;  // the function coroutine.wrap makes

// The full call of a wrapped coroutine's function at func, as luaD_callnative makes it, with
// the function's body (the resume of its thread) inline: PCRC, or the function's error.
int luaD_callwrapped(lua_State* L, StkId func, int nresults);
// Raises the error of a wrapped coroutine's resume that gave r (below 0, luaD_resumefrom), as
// the wrapped function raises it. Defined by the coroutine library, which words the messages.
[[noreturn]] void luaD_wrappederror(lua_State* L, int r);

// A call of coroutine.yield, suspended inline: the call record the full call makes for it, left
// as lua_yield leaves it, with all the arguments as the values yielded (they already lie from
// the record's base up to the top). False, having changed nothing, where lua_yield would raise
// its error (a native-call boundary below, or a native caller): the full call raises it.
inline bool luaD_yieldquick(lua_State* L, StkId func, int nresults) {
  if (L->nCcalls > 0 || !isLua(L->ci)) return false;
  luaD_enternative(L, func, nresults, CI_C | CI_YIELD);
  return true;
}

// Takes the call of a coroutine switch at func inline (PCRC or PCRYIELD), or gives -1 where the
// call goes the full way: a function that is none, or a call hook to be run.
inline int luaD_runswitch(lua_State* L, StkId func, int nresults) {
  lu_byte coro = clvalue(func)->c.coro;
  if (coro == 0 || (L->hookmask & LUA_MASKCALL)) return -1;
  if (coro == kCoroResume) return luaD_callwrapped(L, func, nresults);
  return luaD_yieldquick(L, func, nresults) ? PCRYIELD : -1;
}

// Runs the native closure at func with the arguments above it and moves its results into place
// (PCRC), or leaves it suspended (PCRYIELD). The stack and the call records have room. A quick
// entry is tried first, then the coroutine switches (luaD_runswitch). In optimised builds the
// interpreter's native calls take it in place (luaD_runnativehere), so that the usual string
// methods and yields cost no further call, while luaD_precall's copy is left to the compiler
// (inlined there, it would keep luaD_precall itself out of luaD_call). Unoptimised builds keep
// the whole call in one frame of ldo.cpp instead, since native calls nest (resumes in resumes)
// down to the native depth limit, and a second frame at every level would take the stack that
// limit counts on.
#ifdef __OPTIMIZE__
[[gnu::always_inline]] inline int luaD_runnativehere(lua_State* L, StkId func, int nresults) {
  if (luaD_runquick(L, func, nresults)) return PCRC;
  int r = luaD_runswitch(L, func, nresults);
  if (r >= 0) return r;
  return luaD_callnative(L, func, nresults);
}
inline int luaD_runnative(lua_State* L, StkId func, int nresults) {
  return luaD_runnativehere(L, func, nresults);
}
#else
int luaD_runnative(lua_State* L, StkId func, int nresults);
[[gnu::always_inline]] inline int luaD_runnativehere(lua_State* L, StkId func, int nresults) {
  return luaD_runnative(L, func, nresults);
}
#endif

// Starts a call of the value at func with the arguments above it: PCRLUA when a script function
// is to run, else the native function ran (PCRC) or yielded (PCRYIELD). The common case, a script
// function with fixed parameters or a native one, with room on the stack, is taken inline.
inline int luaD_precall(lua_State* L, StkId func, int nresults) {
  if (ttisfunction(func) && !(L->hookmask & LUA_MASKCALL) && L->ci + 1 != L->end_ci) {
    if (clvalue(func)->c.isC) {
      if ((char*)L->stack_last - (char*)L->top > LUA_MINSTACK * (int)sizeof(TObject)) return luaD_runnative(L, func, nresults);
      return luaD_precallslow(L, func, nresults);
    }
    const Proto* p = clvalue(func)->l.p;
    if (!p->is_vararg && (char*)L->stack_last - (char*)L->top > (p->maxstacksize + 1) * (int)sizeof(TObject)) {
      StkId base = func + 1;
      StkId args = L->top < base + p->numparams ? L->top : base + p->numparams;
      luaD_enterscript(L, L->ci, func, base, args, p, nresults);
      return PCRLUA;
    }
  }
  return luaD_precallslow(L, func, nresults);
}

#endif
