// Thread records, call records and the global state shared by the threads of one state.
#ifndef QF_LSTATE_H
#define QF_LSTATE_H

#include "lobject.h"
#include "ltm.h"
#include "lzio.h"

// Extra stack space to handle tag-method calls and some other extras.
#define EXTRA_STACK 5
#define BASIC_CI_SIZE 8
#define BASIC_STACK_SIZE (2 * LUA_MINSTACK)  // 40 slots plus EXTRA_STACK: 45

// The allocator every block goes through: (allocdata, block, old size, new size, reserved 0, bufhint).
typedef void* (*lua_Alloc)(void* ud, void* block, size_t oldsize, size_t newsize, size_t reserved,
                           int bufhint);

// The sweep walks this many lists of objects side by side: a walk waits on each object's header
// for the next one, and the lists' walks overlap those waits.
constexpr int kGCLists = 4;
static_assert((kGCLists & (kGCLists - 1)) == 0, "the count of objects dealt wraps onto the same list");

struct stringtable {
  GCObject** hash;
  lu_hash nuse;  // number of elements
  int size;
};

// Call-record states.
#define CI_C (1 << 0)      // a native function
#define CI_YIELD (1 << 1)  // suspended in a yield
#define CI_FRESH (1 << 2)  // entered from native code: its return leaves the interpreter loop

// Information about a call.
struct CallInfo {
  StkId func;  // the called value
  StkId base;  // base for the called function
  StkId top;   // top for this function
  const Instruction* savedpc;
  int nresults;  // expected number of results
  int tailcalls;  // number of tail calls lost under this entry
  int state;
};

#define ci_func(ci) (clvalue((ci)->func))
#define curr_func(L) (clvalue((L)->ci->func))
#define isLua(ci) (!((ci)->state & CI_C))

struct global_State {
  lua_Alloc allocator;
  void* allocdata;
  stringtable strt;
  GCObject* rootgc[kGCLists];  // (almost) all collectable objects, dealt in turn to these lists
  unsigned int gcdeal;  // the list the next object joins (modulo kGCLists)
  GCObject* rootudata; // (separated) list of all userdata
  GCObject* tmudata;   // list of userdata to be finalised
  Mbuffer buff;        // temporary buffer for string concatenation and the lexer
  lu_mem GCthreshold;
  lu_mem nblocks;      // number of bytes currently allocated
  lua_CFunction panic; // to be called in unprotected errors
  TObject _registry;
  TObject _defaultmeta;
  TObject typemeta[LUA_NUMTAGS];  // per-type tables (slot 0 stays nil until set)
  lua_State* mainthread;
  Node dummynode[1];   // common node array for all empty tables
  TString* tmname[TM_N];
  int cdepth;          // nested native calls and resumes across all threads
};

struct lua_State : GCObject {
  StkId top;   // first free slot in the stack
  StkId base;  // base of current function
  global_State* l_G;
  CallInfo* ci;  // call info for current function
  StkId stack_last;  // last free slot in the stack
  StkId stack;       // stack base
  int stacksize;
  CallInfo* end_ci;   // points after end of ci array
  CallInfo* base_ci;  // array of CallInfo's
  int size_ci;
  unsigned short nCcalls;  // nested native calls of this thread (yield boundary)
  lu_byte hookmask;
  lu_byte allowhook;
  lu_byte hookinit;
  int basehookcount;
  int hookcount;
  lua_Hook hook;
  TObject _gt;  // table of globals
  GCObject* openupval;  // list of open upvalues in this stack
  GCObject* gclist;
  int nprotected;  // active protected calls on this thread
  ptrdiff_t errfunc;  // current error handling function (stack index)
  int bufhint;  // 1 while the shared text buffer grows
};

#define G(L) ((L)->l_G)
#define gt(L) (&(L)->_gt)
#define registry(L) (&G(L)->_registry)
#define defaultmeta(L) (&G(L)->_defaultmeta)

lua_State* luaE_newthread(lua_State* L);
void luaE_freethread(lua_State* L, lua_State* L1);

#endif
