// Prototypes, closures and upvalues. Open upvalues live on their thread's list, sorted by level.
#include "lfunc.h"

#include "lgc.h"
#include "lmem.h"
#include "lstate.h"

Closure* luaF_newCclosure(lua_State* L, int nelems) {
  Closure* c = static_cast<Closure*>(luaM_malloc(L, sizeCclosure(nelems)));
  luaC_link(L, &c->c, LUA_TFUNCTION);
  c->c.isC = 1;
  c->c.nupvalues = static_cast<lu_byte>(nelems);
  c->c.quick = 0;
  c->c.coro = 0;
  c->c.gclist = NULL;
  c->c.f = NULL;
  for (int i = 0; i < nelems; i++) setnilvalue(&c->c.upvalue[i]);
  return c;
}

Closure* luaF_newLclosure(lua_State* L, int nelems, TObject* e) {
  Closure* c = static_cast<Closure*>(luaM_malloc(L, sizeLclosure(nelems)));
  luaC_link(L, &c->l, LUA_TFUNCTION);
  c->l.isC = 0;
  c->l.quick = 0;
  c->l.coro = 0;
  c->l.gclist = NULL;
  c->l.p = NULL;
  setobj2n(&c->l.g, e);
  c->l.nupvalues = static_cast<lu_byte>(nelems);
  for (int i = 0; i < nelems; i++) c->l.upvals[i] = NULL;
  return c;
}

UpVal* luaF_findupval(lua_State* L, StkId level) {
  GCObject** pp = &L->openupval;
  UpVal* p;
  while ((p = static_cast<UpVal*>(*pp)) != NULL && p->v >= level) {
    if (p->v == level) return p;
    pp = &p->next;
  }
  UpVal* v = luaM_new(L, UpVal);  // not found: create a new one
  v->tt = LUA_TUPVAL;
  v->marked = 1;  // open upvalues should not be collected
  v->v = level;  // current value lives in the stack
  setnilvalue(&v->value);
  v->next = *pp;  // chain it in the proper position
  *pp = v;
  return v;
}

void luaF_close(lua_State* L, StkId level) {
  UpVal* p;
  while ((p = static_cast<UpVal*>(L->openupval)) != NULL && p->v >= level) {
    setobj(&p->value, p->v);  // save current value
    p->v = &p->value;  // now current value lives here
    L->openupval = p->next;  // remove from `open' list
    luaC_link(L, p, LUA_TUPVAL);
  }
}

Proto* luaF_newproto(lua_State* L) {
  Proto* f = luaM_new(L, Proto);
  luaC_link(L, f, LUA_TPROTO);
  f->k = NULL;
  f->sizek = 0;
  f->p = NULL;
  f->sizep = 0;
  f->code = NULL;
  f->sizecode = 0;
  f->sizelineinfo = 0;
  f->sizeupvalues = 0;
  f->nups = 0;
  f->upvalues = NULL;
  f->numparams = 0;
  f->is_vararg = 0;
  f->maxstacksize = 0;
  f->lineinfo = NULL;
  f->sizelocvars = 0;
  f->locvars = NULL;
  f->lineDefined = 0;
  f->source = NULL;
  f->gclist = NULL;
  return f;
}

void luaF_freeproto(lua_State* L, Proto* f) {
  luaM_freearray(L, f->code, f->sizecode, Instruction);
  luaM_freearray(L, f->p, f->sizep, Proto*);
  luaM_freearray(L, f->k, f->sizek, TObject);
  luaM_freearray(L, f->lineinfo, f->sizelineinfo, int);
  luaM_freearray(L, f->locvars, f->sizelocvars, LocVar);
  luaM_freearray(L, f->upvalues, f->sizeupvalues, TString*);
  luaM_freelem(L, f);
}

void luaF_freeclosure(lua_State* L, Closure* c) {
  int size = (c->c.isC) ? sizeCclosure(c->c.nupvalues) : sizeLclosure(c->l.nupvalues);
  luaM_free(L, c, size);
}

// Name of local variable number local_number (1-based) active at pc, or NULL.
const char* luaF_getlocalname(const Proto* f, int local_number, int pc) {
  for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
    if (pc < f->locvars[i].endpc) {  // is variable active?
      local_number--;
      if (local_number == 0) return getstr(f->locvars[i].varname);
    }
  }
  return NULL;  // not found
}
