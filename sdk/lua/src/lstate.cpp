// Creation and destruction of states and threads.
#include "lstate.h"

#include <cstdlib>

#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "llex.h"
#include "lmem.h"
#include "lpool.h"
#include "lstring.h"
#include "ltable.h"

constexpr int kInitialRegistryHashLog = 0;  // registry and globals start small, as tables do
constexpr int kInitialGlobalsHashLog = 0;

static void* defaultAllocator(void* ud, void* block, size_t oldsize, size_t newsize, size_t reserved,
                              int bufhint) {
  (void)ud;
  (void)oldsize;
  (void)reserved;
  (void)bufhint;
  if (newsize == 0) {
    free(block);
    return NULL;
  }
  return realloc(block, newsize);
}

static void stack_init(lua_State* L1, lua_State* L) {
  L1->stack = luaM_newvector(L, BASIC_STACK_SIZE + EXTRA_STACK, TObject);
  L1->stacksize = BASIC_STACK_SIZE + EXTRA_STACK;
  L1->top = L1->stack;
  L1->stack_last = L1->stack + (L1->stacksize - EXTRA_STACK) - 1;
  L1->base_ci = luaM_newvector(L, BASIC_CI_SIZE, CallInfo);
  L1->ci = L1->base_ci;
  L1->ci->state = CI_C;  // not a script function
  L1->ci->savedpc = NULL;
  L1->ci->nresults = LUA_MULTRET;
  L1->ci->tailcalls = 0;
  L1->ci->func = L1->top;
  setnilvalue(L1->top++);  // `function' entry for this `ci'
  L1->base = L1->ci->base = L1->top;
  L1->ci->top = L1->top + LUA_MINSTACK;
  L1->size_ci = BASIC_CI_SIZE;
  L1->end_ci = L1->base_ci + L1->size_ci;
}

static void freestack(lua_State* L, lua_State* L1) {
  luaM_freearray(L, L1->base_ci, L1->size_ci, CallInfo);
  luaM_freearray(L, L1->stack, L1->stacksize, TObject);
}

static void preinit_state(lua_State* L) {
  L->stack = NULL;
  L->stacksize = 0;
  L->errfunc = 0;
  L->nprotected = 0;
  L->hook = NULL;
  L->hookmask = 0;
  L->basehookcount = 0;
  L->allowhook = 1;
  L->hookinit = 0;
  L->hookcount = 0;
  L->openupval = NULL;
  L->size_ci = 0;
  L->nCcalls = 0;
  L->base_ci = L->ci = NULL;
  L->bufhint = 0;
  L->gclist = NULL;
  setnilvalue(gt(L));
}

// Everything of a new state that may fail for want of memory.
static void f_luaopen(lua_State* L, void* ud) {
  (void)ud;
  global_State* g = G(L);
  stack_init(L, L);
  // The default metatable is its own metatable; every per-type table gets it as metatable.
  Table* dm = luaH_new(L, 0, 0);
  dm->metatable = dm;
  sethvalue(defaultmeta(L), dm);
  for (int tag = 1; tag < LUA_NUMTAGS; tag++) {
    Table* t = luaH_new(L, 0, 0);
    t->metatable = dm;
    sethvalue(&g->typemeta[tag], t);
  }
  sethvalue(gt(L), luaH_new(L, 0, kInitialGlobalsHashLog));  // table of globals
  sethvalue(registry(L), luaH_new(L, 0, kInitialRegistryHashLog));  // registry
  luaS_resize(L, kMinStrTabSize);  // initial size of string table
  luaT_init(L);
  luaX_init(L);
  luaS_fix(luaS_newliteral(L, MEMERRMSG));
  g->GCthreshold = 4 * G(L)->nblocks;
}

static void close_state(lua_State* L) {
  global_State* g = G(L);
  if (L->stack) luaF_close(L, L->stack);  // close all upvalues for this thread
  luaC_sweep(L, 1);  // collect all elements
  luaS_freeall(L);
  luaZ_freebuffer(L, &g->buff);
  if (L->stack) freestack(L, L);
  luaM_freepool(static_cast<SmallBlockPool*>(g->allocdata));
  defaultAllocator(NULL, L, sizeof(lua_State), 0, 0, 0);  // the state itself lives outside the pool
  defaultAllocator(NULL, g, sizeof(global_State), 0, 0, 0);
}

lua_State* lua_open(void) {
  lua_State* L = static_cast<lua_State*>(defaultAllocator(NULL, NULL, 0, sizeof(lua_State), 0, 0));
  if (L == NULL) return NULL;
  global_State* g = static_cast<global_State*>(defaultAllocator(NULL, NULL, 0, sizeof(global_State), 0, 0));
  if (g == NULL) {
    defaultAllocator(NULL, L, sizeof(lua_State), 0, 0, 0);
    return NULL;
  }
  SmallBlockPool* pool = luaM_newpool();
  if (pool == NULL) {
    defaultAllocator(NULL, g, sizeof(global_State), 0, 0, 0);
    defaultAllocator(NULL, L, sizeof(lua_State), 0, 0, 0);
    return NULL;
  }
  memset(static_cast<void*>(L), 0, sizeof(lua_State));
  memset(static_cast<void*>(g), 0, sizeof(global_State));
  L->tt = LUA_TTHREAD;
  L->marked = 0;
  L->next = NULL;
  preinit_state(L);
  L->l_G = g;
#ifdef QF_LUA_CHECKED_ALLOC
  g->allocator = luaM_checkedalloc;
#else
  g->allocator = luaM_poolalloc;
#endif
  g->allocdata = pool;
  g->mainthread = L;
  g->panic = NULL;
  g->GCthreshold = MAX_LUMEM;  // no collection while the state is built
  g->nblocks = sizeof(lua_State) + sizeof(global_State);
  luaZ_initbuffer(L, &g->buff);
  setnilvalue(registry(L));
  setnilvalue(defaultmeta(L));
  for (int tag = 0; tag < LUA_NUMTAGS; tag++) setnilvalue(&g->typemeta[tag]);
  setnilvalue(gkey(g->dummynode));
  setnilvalue(gval(g->dummynode));
  gnext(g->dummynode) = 0;
  if (luaD_rawrunprotected(L, f_luaopen, NULL) != 0) {
    close_state(L);
    return NULL;
  }
  return L;
}

static void callallgcTM(lua_State* L, void* ud) {
  (void)ud;
  luaC_callGCTM(L);  // call GC metamethods for all udata
}

void lua_close(lua_State* L) {
  L = G(L)->mainthread;  // only the main thread can be closed
  luaF_close(L, L->stack);  // close all upvalues for this thread
  luaC_separateudata(L);  // separate udata that have GC metamethods
  L->errfunc = 0;  // no error function during GC metamethods
  do {  // repeat until no more errors
    L->ci = L->base_ci;
    L->base = L->top = L->ci->base;
    L->nCcalls = 0;
    G(L)->cdepth = 0;
  } while (luaD_rawrunprotected(L, callallgcTM, NULL) != 0);
  close_state(L);
}

lua_State* luaE_newthread(lua_State* L) {
  lua_State* L1 = static_cast<lua_State*>(luaM_malloc(L, sizeof(lua_State)));
  luaC_link(L, L1, LUA_TTHREAD);
  preinit_state(L1);
  L1->l_G = L->l_G;
  stack_init(L1, L);  // init stack
  setobj2n(gt(L1), gt(L));  // share table of globals
  return L1;
}

void luaE_freethread(lua_State* L, lua_State* L1) {
  // Upvalues still open on a dying thread may be held by live closures: close them and keep them
  // through the collection that frees the thread (its sweep may pass them next).
  while (L1->openupval != NULL) {
    UpVal* p = static_cast<UpVal*>(L1->openupval);
    setobj(&p->value, p->v);
    p->v = &p->value;
    L1->openupval = p->next;
    luaC_link(L, p, LUA_TUPVAL);
    p->marked = 1;
  }
  freestack(L, L1);
  luaM_free(L, L1, sizeof(lua_State));
}
