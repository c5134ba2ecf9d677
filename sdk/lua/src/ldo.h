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
int luaD_precall(lua_State* L, StkId func, int nresults);
void luaD_call(lua_State* L, StkId func, int nResults);
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t oldtop, ptrdiff_t ef);
void luaD_poscall(lua_State* L, StkId firstResult);
void luaD_reallocCI(lua_State* L, int newsize);
void luaD_reallocstack(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
CallInfo* luaD_growCI(lua_State* L);
[[noreturn]] void luaD_throw(lua_State* L, int errcode);
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);
void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop);

#endif
