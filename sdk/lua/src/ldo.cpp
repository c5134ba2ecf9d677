// Calls and returns, the error path (C++ exceptions), protected execution and coroutines.
#include "ldo.h"

#include <cstdlib>
#include <new>

#include "lapi.h"
#include "ldebug.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lparser.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "lundump.h"
#include "lvm.h"

void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop) {
  switch (errcode) {
    case LUA_ERRMEM: setsvalue2s(oldtop, luaS_newliteral(L, MEMERRMSG)); break;
    case LUA_ERRERR: setsvalue2s(oldtop, luaS_newliteral(L, "error in error handling")); break;
    case LUA_ERRSYNTAX:
    case LUA_ERRRUN: setobjs2s(oldtop, L->top - 1); break;  // error message on current top
    default: break;
  }
  L->top = oldtop + 1;
}

void luaD_throw(lua_State* L, int errcode) {
  if (L->nprotected > 0) throw LuaError{errcode};
  G(L)->mainthread->nprotected = 0;
  if (G(L)->panic) G(L)->panic(L);
  exit(EXIT_FAILURE);
}

// Runs body() with errors caught: the status it ended with, 0 when it returned. A template, so
// that resume, which runs it at every switch into a coroutine, takes it inline.
template <typename Body>
[[gnu::always_inline]] static inline int runprotected(lua_State* L, Body body) {
  int oldnprotected = L->nprotected;
  int oldcdepth = G(L)->cdepth;
  unsigned short oldnCcalls = L->nCcalls;
  int oldbufhint = L->bufhint;
  L->nprotected++;
  int status = 0;
  try {
    body();
  } catch (const LuaError& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = LUA_ERRMEM;
  }
  L->nprotected = oldnprotected;
  if (status != 0) {
    G(L)->cdepth = oldcdepth;
    L->nCcalls = oldnCcalls;
    L->bufhint = oldbufhint;
  }
  return status;
}

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
  return runprotected(L, [=] { f(L, ud); });
}

static void restore_stack_limit(lua_State* L) {
  L->stack_last = L->stack + L->stacksize - 1 - EXTRA_STACK;
  if (L->size_ci > kMaxCalls) {  // there was an overflow?
    int inuse = static_cast<int>(L->ci - L->base_ci);
    if (inuse + 1 < kMaxCalls) luaD_reallocCI(L, kMaxCalls);  // can `undo' overflow?
  }
}

static void correctstack(lua_State* L, TObject* oldstack) {
  L->top = (L->top - oldstack) + L->stack;
  for (GCObject* up = L->openupval; up != NULL; up = up->next) {
    UpVal* uv = static_cast<UpVal*>(up);
    uv->v = (uv->v - oldstack) + L->stack;
  }
  for (CallInfo* ci = L->base_ci; ci <= L->ci; ci++) {
    ci->top = (ci->top - oldstack) + L->stack;
    ci->base = (ci->base - oldstack) + L->stack;
    ci->func = (ci->func - oldstack) + L->stack;
  }
  L->base = L->ci->base;
}

void luaD_reallocstack(lua_State* L, int newsize) {
  TObject* oldstack = L->stack;
  int realsize = newsize + 1 + EXTRA_STACK;
  TObject* newstack = luaM_newvector(L, realsize, TObject);
  int keep = (L->stacksize < realsize) ? L->stacksize : realsize;
  for (int i = 0; i < keep; i++) setobj(newstack + i, oldstack + i);
  for (int i = keep; i < realsize; i++) setnilvalue(newstack + i);
  luaM_freearray(L, oldstack, L->stacksize, TObject);
  L->stack = newstack;
  L->stacksize = realsize;
  L->stack_last = L->stack + newsize;
  correctstack(L, oldstack);
}

void luaD_reallocCI(lua_State* L, int newsize) {
  CallInfo* oldci = L->base_ci;
  luaM_reallocvector(L, L->base_ci, L->size_ci, newsize, CallInfo);
  L->size_ci = newsize;
  L->ci = (L->ci - oldci) + L->base_ci;
  L->end_ci = L->base_ci + L->size_ci;
}

void luaD_growstack(lua_State* L, int n) {
  if (n <= L->stacksize) luaD_reallocstack(L, 2 * L->stacksize);  // double size is enough?
  else luaD_reallocstack(L, L->stacksize + n + EXTRA_STACK);
}

CallInfo* luaD_growCI(lua_State* L) {
  if (L->size_ci > kMaxCalls) luaD_throw(L, LUA_ERRERR);  // overflow while handling overflow?
  luaD_reallocCI(L, 2 * L->size_ci);
  if (L->size_ci > kMaxCalls) luaG_runerror(L, "stack overflow");
  return ++L->ci;
}

// Makes sure a call record can follow the current one, as luaD_enterscript and luaD_runnative expect.
static inline void roomforci(lua_State* L) {
  if (L->ci + 1 == L->end_ci) {
    luaD_growCI(L);
    L->ci--;
  }
}

void luaD_callhook(lua_State* L, int event, int line) {
  lua_Hook hook = L->hook;
  if (!hook || !L->allowhook) return;
  ptrdiff_t top = savestack(L, L->top);
  ptrdiff_t ci_top = savestack(L, L->ci->top);
  lua_Debug ar;
  ar.event = event;
  ar.currentline = line;
  if (event == LUA_HOOKTAILRET) ar.i_ci = 0;  // tail call; no debug information about it
  else ar.i_ci = static_cast<int>(L->ci - L->base_ci);
  luaD_checkstack(L, LUA_MINSTACK);  // ensure minimum stack size
  L->ci->top = L->top + LUA_MINSTACK;
  L->allowhook = 0;  // cannot call hooks inside a hook
  try {
    (*hook)(L, &ar);
  } catch (...) {
    L->allowhook = 1;
    throw;
  }
  L->allowhook = 1;
  L->ci->top = restorestack(L, ci_top);
  L->top = restorestack(L, top);
}

// Collects the extra arguments of a vararg function into the table `arg' (with its field n).
static void adjust_varargs(lua_State* L, int nfixargs, StkId base) {
  int actual = static_cast<int>(L->top - base);  // actual number of arguments
  if (actual < nfixargs) {
    luaD_checkstack(L, nfixargs - actual);
    for (; actual < nfixargs; ++actual) setnilvalue(L->top++);
  }
  actual -= nfixargs;  // number of extra arguments
  Table* htab = luaH_new(L, actual, 1);  // create `arg' table
  for (int i = 0; i < actual; i++) setobj2n(luaH_setnum(L, htab, i + 1), L->top - actual + i);
  TObject nname;
  setsvalue(&nname, luaS_newliteral(L, "n"));
  setnvalue(luaH_set(L, htab, &nname), static_cast<lua_Number>(actual));
  L->top -= actual;  // remove extra elements from the stack
  sethvalue(L->top, htab);
  incr_top(L);
}

// A value that is not a function is called through its __call method, inserted before it.
static StkId tryfuncTM(lua_State* L, StkId func) {
  const TObject* tm = luaT_gettmbyobj(L, func, TM_CALL);
  ptrdiff_t funcr = savestack(L, func);
  if (!ttisfunction(tm)) luaG_typeerror(L, func, "call");
  // open a hole inside the stack at `func'
  for (StkId p = L->top; p > func; p--) setobjs2s(p, p - 1);
  incr_top(L);
  func = restorestack(L, funcr);  // previous call may change stack
  setobj2s(func, tm);  // tag method is the new function to be called
  return func;
}

int luaD_precallslow(lua_State* L, StkId func, int nresults) {
  if (!ttisfunction(func)) func = tryfuncTM(L, func);  // `func' is not a function? check the tag method
  ptrdiff_t funcr = savestack(L, func);
  Closure* cl = clvalue(func);
  if (!cl->c.isC) {  // a script function?
    Proto* p = cl->l.p;
    luaD_checkstack(L, p->maxstacksize + 1);
    func = restorestack(L, funcr);
    StkId base = func + 1;
    if (p->is_vararg) {
      adjust_varargs(L, p->numparams, base);
      func = restorestack(L, funcr);
      base = func + 1;
    } else if (L->top > base + p->numparams) {
      L->top = base + p->numparams;
    }
    roomforci(L);
    luaD_enterscript(L, L->ci, func, base, L->top, p, nresults);
    CallInfo* ci = L->ci;
    if (L->hookmask & LUA_MASKCALL) {
      ci->savedpc++;  // hooks assume `pc' is already incremented
      luaD_callhook(L, LUA_HOOKCALL, -1);
      ci->savedpc--;  // correct `pc'
    }
    return PCRLUA;
  }
  // a native function
  luaD_checkstack(L, LUA_MINSTACK);  // ensure minimum stack size
  roomforci(L);
  return luaD_runnative(L, restorestack(L, funcr), nresults);
}

// The end of a native call that gave n results (below 0: it yielded): they move into place.
[[gnu::always_inline]] static inline int endnative(lua_State* L, int n, int nresults) {
  if (n < 0) return PCRYIELD;
  if (n == 1 && nresults == 1 && !(L->hookmask & LUA_MASKRET)) {  // luaD_poscall's usual case
    CallInfo* ci = L->ci;
    StkId res = ci->func;
    setobjs2s(res, L->top - 1);
    L->ci = ci - 1;
    L->base = ci[-1].base;
    L->top = res + 1;
    return PCRC;
  }
  luaD_poscall(L, L->top - n);
  return PCRC;
}

// The full native call: its call record, the function, its results moved into place.
[[gnu::always_inline]] static inline int callnative(lua_State* L, StkId func, int nresults) {
  lua_CFunction f = clvalue(func)->c.f;  // the closure stays where it is when a hook moves the stack
  luaD_enternative(L, func, nresults, CI_C);
  if (L->hookmask & LUA_MASKCALL) luaD_callhook(L, LUA_HOOKCALL, -1);
  return endnative(L, f(L), nresults);
}

int luaD_callnative(lua_State* L, StkId func, int nresults) { return callnative(L, func, nresults); }

#ifndef __OPTIMIZE__
int luaD_runnative(lua_State* L, StkId func, int nresults) {
  if (luaD_runquick(L, func, nresults)) return PCRC;
  int r = luaD_runswitch(L, func, nresults);
  if (r >= 0) return r;
  return callnative(L, func, nresults);
}
#endif

StkId luaD_callrethooks(lua_State* L, StkId firstResult) {
  ptrdiff_t fr = savestack(L, firstResult);  // next call may change stack
  luaD_callhook(L, LUA_HOOKRET, -1);
  if (isLua(L->ci)) {  // script function?
    while (L->ci->tailcalls--) luaD_callhook(L, LUA_HOOKTAILRET, -1);  // call hook for eventual tail calls
  }
  return restorestack(L, fr);
}

// Calls a function from native code. The arguments are on the stack above the function; the
// results take its place. Counts towards the native depth shared by all threads of the state.
void luaD_call(lua_State* L, StkId func, int nResults) {
  int depth = ++G(L)->cdepth;
  if (depth >= kMaxCCalls) {
    if (depth == kMaxCCalls) {
      luaG_runerror(L, "C stack overflow");
    } else if (depth >= kMaxCCalls + (kMaxCCalls >> 3)) {
      luaD_throw(L, LUA_ERRERR);  // error while handling stack error
    }
  }
  L->nCcalls++;
  if (luaD_precall(L, func, nResults) == PCRLUA) luaV_execute(L, 1);  // a script function: run it
  L->nCcalls--;
  G(L)->cdepth--;
  luaC_checkGC(L);
}

static inline void resume(lua_State* L, int nargs) {
  CallInfo* ci = L->ci;
  if (ci == L->base_ci) {  // no activation record: start the coroutine (once: the general way)
    if (luaD_precallslow(L, L->top - (nargs + 1), LUA_MULTRET) != PCRLUA) return;
  } else {  // inside a yield
    ci->state &= ~CI_YIELD;
    if (ci->state & CI_C) {  // finish the interrupted call of the native function
      int wanted = ci->nresults;
      luaD_poscall(L, L->top - nargs);  // the resume arguments are its results
      if (!isLua(L->ci)) return;
      if (wanted >= 0) L->top = L->ci->top;
    }
  }
  luaV_execute(L, static_cast<int>(L->ci - L->base_ci));
}

static int resume_error(lua_State* L, const char* msg) {
  L->top = L->ci->base;
  setsvalue2s(L->top, luaS_new(L, msg));
  incr_top(L);
  return LUA_ERRRUN;
}

// lua_resume's body: inline, so that a resume from the coroutine library makes one call less.
[[gnu::always_inline]] static inline int resumethread(lua_State* L, int nargs) {
  if (L->ci == L->base_ci) {
    if (nargs >= L->top - L->base) return resume_error(L, "cannot resume dead coroutine");
  } else if (!(L->ci->state & CI_YIELD)) {  // not inside a yield?
    return resume_error(L, "cannot resume non-suspended coroutine");
  }
  if (G(L)->cdepth >= kMaxCCalls) return resume_error(L, "C stack overflow");
  lu_byte old_allowhooks = L->allowhook;
  unsigned short oldnCcalls = L->nCcalls;
  L->nCcalls = 0;
  G(L)->cdepth++;
  int status = runprotected(L, [=] { resume(L, nargs); });
  G(L)->cdepth--;
  L->nCcalls = oldnCcalls;
  if (status != 0) {  // error?
    L->ci = L->base_ci;  // go back to initial level
    L->base = L->ci->base;
    luaF_close(L, L->base);  // close eventual pending closures
    luaD_seterrorobj(L, status, L->base);
    L->allowhook = old_allowhooks;
    restore_stack_limit(L);
  }
  return status;
}

int lua_resume(lua_State* L, int nargs) { return resumethread(L, nargs); }

// Moves nargs arguments from L's top into co and resumes it: 0, kResumeArgsOverflow, or
// kResumeFailed with the error message moved to L's top (luaD_resumefrom).
[[gnu::always_inline]] static inline int resumewith(lua_State* L, lua_State* co, int nargs) {
  if (!luaA_checkedmove(L, co, nargs)) return kResumeArgsOverflow;
  if (resumethread(co, nargs) != 0) {
    luaA_xmove(co, L, 1);  // the error message
    return kResumeFailed;
  }
  return 0;
}

// Moves the results of a resume (resumewith) from co's top to L's: their count, or
// kResumeResultsOverflow with nothing moved.
[[gnu::always_inline]] static inline int resumeresults(lua_State* L, lua_State* co) {
  int nres = static_cast<int>(co->top - co->base);
  if (!luaA_checkedmove(co, L, nres)) return kResumeResultsOverflow;
  return nres;
}

int luaD_resumefrom(lua_State* L, lua_State* co, int nargs) {
  int r = resumewith(L, co, nargs);
  return r != 0 ? r : resumeresults(L, co);
}

// callnative with the wrapped function's body inline. No call hook is set (luaD_runswitch).
int luaD_callwrapped(lua_State* L, StkId func, int nresults) {
  lua_State* co = thvalue(&clvalue(func)->c.upvalue[0]);  // the closure coroutine.wrap made
  luaD_enternative(L, func, nresults, CI_C);
  int r = resumewith(L, co, static_cast<int>(L->top - L->base));
  if (r == 0 && co->top == co->base + 1 && nresults == 1 && !(L->hookmask & LUA_MASKRET)) {
    // One value for a call that wants one (a generator's): resumeresults and endnative at
    // once. The arguments have moved out, so the value's move to L's top lands at the record's
    // base, within the room the record has; the copy it leaves there stays, as it would.
    StkId v = co->base;
    CallInfo* ci = L->ci;
    setobj2s(L->top, v);
    setobj2s(ci->func, v);
    co->top = v;
    L->ci = ci - 1;
    L->base = ci[-1].base;
    L->top = ci->func + 1;
    return PCRC;
  }
  if (r == 0) r = resumeresults(L, co);
  if (r < 0) luaD_wrappederror(L, r);
  return endnative(L, r, nresults);
}

int lua_yield(lua_State* L, int nresults) {
  CallInfo* ci = L->ci;
  if (L->nCcalls > 0) luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  if (ci->state & CI_C) {  // usual yield
    if (!isLua(ci - 1)) luaG_runerror(L, "cannot yield a C function");
    if (L->top - nresults > L->base) {  // is there garbage in the stack?
      for (int i = 0; i < nresults; i++) setobjs2s(L->base + i, L->top - nresults + i);  // move down results
      L->top = L->base + nresults;
    }
  }
  ci->state |= CI_YIELD;
  return -1;
}

int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t old_top, ptrdiff_t ef) {
  ptrdiff_t old_ci = saveci(L, L->ci);
  lu_byte old_allowhooks = L->allowhook;
  ptrdiff_t old_errfunc = L->errfunc;
  L->errfunc = ef;
  int status = luaD_rawrunprotected(L, func, u);
  if (status != 0) {  // an error occurred?
    StkId oldtop = restorestack(L, old_top);
    luaF_close(L, oldtop);  // close eventual pending closures
    luaD_seterrorobj(L, status, oldtop);
    L->ci = restoreci(L, old_ci);
    L->base = L->ci->base;
    L->allowhook = old_allowhooks;
    restore_stack_limit(L);
  }
  L->errfunc = old_errfunc;
  return status;
}

// Execute a protected parser.
struct SParser {
  ZIO* z;
  Mbuffer buff;  // buffer to be used by the scanner
  int bin;
};

static void f_parser(lua_State* L, void* ud) {
  SParser* p = static_cast<SParser*>(ud);
  luaC_checkGC(L);
  Proto* tf = p->bin ? luaU_undump(L, p->z, &p->buff) : luaY_parser(L, p->z, &p->buff);
  Closure* cl = luaF_newLclosure(L, 0, gt(L));
  cl->l.p = tf;
  setclvalue(L->top, cl);
  incr_top(L);
}

int luaD_protectedparser(lua_State* L, ZIO* z, int bin) {
  SParser p;
  p.z = z;
  p.bin = bin;
  luaZ_initbuffer(L, &p.buff);
  ptrdiff_t oldtopr = savestack(L, L->top);
  int status = luaD_rawrunprotected(L, f_parser, &p);
  luaZ_freebuffer(L, &p.buff);
  if (status != 0) luaD_seterrorobj(L, status, restorestack(L, oldtopr));
  return status;
}
