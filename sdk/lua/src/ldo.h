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
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t oldtop, ptrdiff_t ef);
void luaD_reallocCI(lua_State* L, int newsize);
void luaD_reallocstack(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
CallInfo* luaD_growCI(lua_State* L);
[[noreturn]] void luaD_throw(lua_State* L, int errcode);
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);
void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop);

// Runs the native closure at func with the arguments above it and moves its results into place
// (PCRC), or leaves it suspended (PCRYIELD). The stack and the call records have room.
int luaD_runnative(lua_State* L, StkId func, int nresults);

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
