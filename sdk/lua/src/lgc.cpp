// Mark and sweep. Gray objects wait on a list so that marking never recurses deeply.
#include "lgc.h"

#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lmem.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"

// Values met while marking are marked this many values later: the header of each is fetched when
// it is met, and read (for its mark bit and tag) once it has come, while the others are handled.
constexpr unsigned kMarkAhead = 64;
static_assert((kMarkAhead & (kMarkAhead - 1)) == 0, "the count of values met wraps onto the same slot");

struct GCState {
  GCObject* ahead[kMarkAhead];  // the objects met and not yet marked, NULL in free slots
  unsigned nmet;  // the values met so far: the next one waits in ahead[nmet % kMarkAhead]
  GCObject* tmark;  // list of marked objects to be traversed
  GCObject* wk;  // list of traversed key-weak tables (to be cleared)
  GCObject* wv;  // list of traversed value-weak tables
  GCObject* wkv;  // list of traversed key-value weak tables
  global_State* g;
};

#define setbitmask(x, m) ((x) |= (m))
#define resetbitmask(x, m) ((x) &= static_cast<lu_byte>(~(m)))
#define markbit 0
#define isgcmarked(o) ((o)->marked & 1)

static GCObject*& gclistof(GCObject* o) {
  switch (o->tt) {
    case LUA_TTABLE: return static_cast<Table*>(o)->gclist;
    case LUA_TFUNCTION: return reinterpret_cast<Closure*>(o)->c.gclist;
    case LUA_TTHREAD: return static_cast<lua_State*>(o)->gclist;
    default: return static_cast<Proto*>(o)->gclist;
  }
}

static void reallymarkobject(GCState* st, GCObject* o);

static inline void markobject(GCState* st, GCObject* o) {
  if (!isgcmarked(o)) reallymarkobject(st, o);
}

// Marks an object met some values ago, onto tmark (st->tmark itself, or a copy of it in a
// register). Strings and tables, nearly every value marked, are taken inline.
static inline void markmet(GCState* st, GCObject* g, GCObject*& tmark) {
  if (isgcmarked(g)) return;
  if (g->tt == LUA_TTABLE) {
    setbit(g->marked, markbit);
    static_cast<Table*>(g)->gclist = tmark;
    tmark = g;
  } else if (g->tt == LUA_TSTRING) {
    setbit(g->marked, markbit);
  } else {
    st->tmark = tmark;
    reallymarkobject(st, g);
    tmark = st->tmark;
  }
}

// Marks the object of a value once kMarkAhead more values have been met (nmet counts them), and
// fetches it now. A table is read further (its header spans two lines, and a constructor's
// items follow it).
static inline void meetvalue(GCState* st, const TObject* o, unsigned& nmet, GCObject*& tmark) {
  if (!iscollectable(o)) return;
  GCObject* g = gcvalue(o);
  __builtin_prefetch(g, 1);
  if (ttistable(o)) {
    __builtin_prefetch(reinterpret_cast<char*>(g) + 64, 1);
    __builtin_prefetch(reinterpret_cast<char*>(g) + 127);
  }
  GCObject*& slot = st->ahead[nmet++ % kMarkAhead];
  GCObject* due = slot;
  slot = g;
  if (due != NULL) markmet(st, due, tmark);
}

static inline void markvalue(GCState* st, const TObject* o) { meetvalue(st, o, st->nmet, st->tmark); }

// markvalue over the n values from a, with the count met and the list of marked objects in
// registers: the stores into the objects marked could alias them in st. Nearly every value
// marked is in an array part.
static void markarray(GCState* st, const TObject* a, int n) {
  unsigned nmet = st->nmet;
  GCObject* tmark = st->tmark;
  for (int i = n; i--;) meetvalue(st, &a[i], nmet, tmark);  // (a is NULL when n is 0)
  st->nmet = nmet;
  st->tmark = tmark;
}

// Marks every object still waiting; false when none was.
static bool markahead(GCState* st) {
  bool any = false;
  for (GCObject*& slot : st->ahead) {
    if (slot == NULL) continue;
    GCObject* g = slot;
    slot = NULL;
    markmet(st, g, st->tmark);
    any = true;
  }
  return any;
}

static void reallymarkobject(GCState* st, GCObject* o) {
  setbit(o->marked, markbit);
  switch (o->tt) {
    case LUA_TSTRING:
    case LUA_TWSTRING: return;
    case LUA_TUSERDATA: markobject(st, static_cast<Udata*>(o)->metatable); return;
    case LUA_TUPVAL: {
      UpVal* uv = static_cast<UpVal*>(o);
      markvalue(st, uv->v);
      return;
    }
    default:
      gclistof(o) = st->tmark;
      st->tmark = o;
      return;
  }
}

static void marktmu(GCState* st) {
  for (GCObject* u = st->g->tmudata; u; u = u->next) {
    u->marked = 0;  // may be marked, if left from previous GC
    reallymarkobject(st, u);
  }
}

// Moves unreached userdata with a __gc method to the list of objects to finalise.
size_t luaC_separateudata(lua_State* L) {
  size_t deadmem = 0;
  GCObject** p = &G(L)->rootudata;
  GCObject* curr;
  GCObject* collected = NULL;  // to collect udata with gc event
  GCObject** lastcollected = &collected;
  while ((curr = *p) != NULL) {
    Udata* u = static_cast<Udata*>(curr);
    if (isgcmarked(curr) || isfinalized(u)) {
      p = &curr->next;  // don't bother with them
    } else if (fasttm(L, u->metatable, TM_GC) == NULL) {
      markfinalized(u);  // don't need finalization
      p = &curr->next;
    } else {  // must call its gc method
      deadmem += isboxedpointer(u) ? sizeudata(sizeof(void*)) : sizeudata(u->len);
      *p = curr->next;
      curr->next = NULL;  // link `curr' at the end of `collected' list
      *lastcollected = curr;
      lastcollected = &curr->next;
    }
  }
  // insert collected udata with gc event into `tmudata' list
  *lastcollected = G(L)->tmudata;
  G(L)->tmudata = collected;
  return deadmem;
}

static void removekey(Node* n) {
  setnilvalue(gval(n));  // remove corresponding value ...
  if (iscollectable(gkey(n))) setttype(gkey(n), LUA_TNONE);  // dead key; remove it
}

static void traversetable(GCState* st, Table* h) {
  int weakkey = 0;
  int weakvalue = 0;
  markobject(st, h->metatable);
  const TObject* mode = gfasttm(st->g, h->metatable, TM_MODE);  // most metatables cache its absence
  if (mode && ttisstring(mode)) {  // weak table?
    weakkey = (strchr(svalue(mode), 'k') != NULL);
    weakvalue = (strchr(svalue(mode), 'v') != NULL);
    if (weakkey || weakvalue) {  // is really weak?
      GCObject** weaklist;
      h->marked &= static_cast<lu_byte>(~(KEYWEAK | VALUEWEAK));  // clear bits
      h->marked |= static_cast<lu_byte>((weakkey << KEYWEAKBIT) | (weakvalue << VALUEWEAKBIT));
      weaklist = (weakkey && weakvalue) ? &st->wkv : (weakkey) ? &st->wk : &st->wv;
      h->gclist = *weaklist;  // must be cleared after GC, ...
      *weaklist = h;  // ... so put in the appropriate list
    }
  }
  if (!weakvalue) markarray(st, h->array, h->sizearray);
  if (h->node == st->g->dummynode) return;  // the shared empty node: nothing to mark
  for (int i = sizenode(h); i--;) {
    Node* n = gnode(h, i);
    if (!ttisnil(gval(n))) {
      if (!weakkey || ttisstring(gkey(n)) || ttiswstring(gkey(n))) markvalue(st, gkey(n));
      if (!weakvalue || ttisstring(gval(n)) || ttiswstring(gval(n))) markvalue(st, gval(n));
    }
  }
}

static void traverseproto(GCState* st, Proto* f) {
  if (f->source) setbit(f->source->marked, markbit);
  for (int i = 0; i < f->sizek; i++) {  // mark literal strings
    if (ttisstring(f->k + i) || ttiswstring(f->k + i)) setbit(gcvalue(f->k + i)->marked, markbit);
  }
  for (int i = 0; i < f->sizeupvalues; i++) {  // mark upvalue names
    if (f->upvalues[i]) setbit(f->upvalues[i]->marked, markbit);
  }
  for (int i = 0; i < f->sizep; i++) {  // mark nested protos
    if (f->p[i]) markobject(st, f->p[i]);
  }
  for (int i = 0; i < f->sizelocvars; i++) {  // mark local-variable names
    if (f->locvars[i].varname) setbit(f->locvars[i].varname->marked, markbit);
  }
}

static void traverseclosure(GCState* st, Closure* cl) {
  if (cl->c.isC) {
    for (int i = 0; i < cl->c.nupvalues; i++) markvalue(st, &cl->c.upvalue[i]);
    return;
  }
  markvalue(st, &cl->l.g);
  if (cl->l.p) markobject(st, cl->l.p);
  for (int i = 0; i < cl->l.nupvalues; i++) {  // mark its upvalues
    UpVal* u = cl->l.upvals[i];
    if (u == NULL) continue;
    u->marked |= 1;
    // Always mark the value: an open upvalue's value may sit in the stack of a thread that is
    // itself unreachable (and so never traversed).
    markvalue(st, u->v);
  }
}

static void traversestack(GCState* st, lua_State* L1) {
  markvalue(st, gt(L1));
  StkId lim = L1->top;
  for (CallInfo* ci = L1->base_ci; ci <= L1->ci; ci++) {
    if (lim < ci->top) lim = ci->top;
  }
  StkId o;
  for (o = L1->stack; o < L1->top; o++) markvalue(st, o);
  for (; o <= lim; o++) setnilvalue(o);
}

static void propagategray(GCState* st) {
  while (st->tmark) {  // traverse marked objects
    GCObject* o = st->tmark;
    switch (o->tt) {
      case LUA_TTABLE: {
        Table* h = static_cast<Table*>(o);
        st->tmark = h->gclist;
        // the next gray object waited behind this one's siblings, and its header has gone cold
        if (h->gclist != NULL) __builtin_prefetch(h->gclist);
        traversetable(st, h);
        break;
      }
      case LUA_TFUNCTION: {
        Closure* cl = reinterpret_cast<Closure*>(o);
        st->tmark = cl->c.gclist;
        traverseclosure(st, cl);
        break;
      }
      case LUA_TTHREAD: {
        lua_State* th = static_cast<lua_State*>(o);
        st->tmark = th->gclist;
        traversestack(st, th);
        break;
      }
      case LUA_TPROTO: {
        Proto* p = static_cast<Proto*>(o);
        st->tmark = p->gclist;
        traverseproto(st, p);
        break;
      }
      default: st->tmark = NULL; break;
    }
  }
}

// Marks everything reachable from the objects marked so far.
static void propagatemarks(GCState* st) {
  do {
    propagategray(st);
  } while (markahead(st));  // the objects waiting may be tables to traverse
}

static int valismarked(const TObject* o) {
  if (ttisstring(o) || ttiswstring(o)) setbit(gcvalue(o)->marked, markbit);  // strings are never weak
  return !iscollectable(o) || testbit(gcvalue(o)->marked, markbit);
}

// Clears collected keys from weak tables.
static void cleartablekeys(GCObject* l) {
  while (l) {
    Table* h = static_cast<Table*>(l);
    for (int i = sizenode(h); i--;) {
      Node* n = gnode(h, i);
      if (!ttisnil(gval(n)) && !valismarked(gkey(n))) removekey(n);
    }
    l = h->gclist;
  }
}

// Clears collected values from weak tables.
static void cleartablevalues(GCObject* l) {
  while (l) {
    Table* h = static_cast<Table*>(l);
    for (int i = h->sizearray; i--;) {
      TObject* o = &h->array[i];
      if (!valismarked(o)) setnilvalue(o);
    }
    for (int i = sizenode(h); i--;) {
      Node* n = gnode(h, i);
      if (!ttisnil(gval(n)) && !valismarked(gval(n))) removekey(n);
    }
    l = h->gclist;
  }
}

static void freeobj(lua_State* L, GCObject* o) {
  switch (o->tt) {
    case LUA_TPROTO: luaF_freeproto(L, static_cast<Proto*>(o)); break;
    case LUA_TFUNCTION: luaF_freeclosure(L, reinterpret_cast<Closure*>(o)); break;
    case LUA_TUPVAL: luaM_freelem(L, static_cast<UpVal*>(o)); break;
    case LUA_TTABLE: luaH_free(L, static_cast<Table*>(o)); break;
    case LUA_TTHREAD: luaE_freethread(L, static_cast<lua_State*>(o)); break;
    case LUA_TSTRING: luaM_free(L, o, sizestring(static_cast<TString*>(o)->len)); break;
    case LUA_TWSTRING: luaM_free(L, o, sizewstring(static_cast<TWString*>(o)->len)); break;
    case LUA_TUSERDATA: {
      Udata* u = static_cast<Udata*>(o);
      luaM_free(L, o, isboxedpointer(u) ? sizeudata(sizeof(void*)) : sizeudata(u->len));
      break;
    }
    default: break;
  }
}

// The mark bits that keep an object through a sweep: fixed or marked, and none when all go.
static lu_byte keepmask(int all) { return all ? 0 : static_cast<lu_byte>(bitmask(FIXEDBIT) | bitmask(markbit)); }

// Sweeps the object at *p: keeps it, and then returns the link after it, or frees it and returns p,
// which then points at the object after it.
static inline GCObject** sweepone(lua_State* L, GCObject** p, GCObject* curr, lu_byte keep) {
  if (curr->marked & keep) {
    resetbit(curr->marked, markbit);
    return &curr->next;
  }
  *p = curr->next;
  if (curr->tt == LUA_TTABLE) luaH_free(L, static_cast<Table*>(curr));  // the usual garbage
  else freeobj(L, curr);
  return p;
}

static void sweeplist(lua_State* L, GCObject** p, int all) {
  lu_byte keep = keepmask(all);
  GCObject* curr;
  while ((curr = *p) != NULL) p = sweepone(L, p, curr, keep);
}

// Sweeps the lists of rootgc side by side, one object of each in turn: each step waits on the
// header of the object it reaches, and the steps of the other lists need not wait for it. The
// turns go from the list dealt the newest object backwards, so the objects made since the last
// collection are swept newest first, as from one list: their blocks go back to the free lists
// in that order and are taken again in the order they were laid out (neighbours stay neighbours).
static void sweeprootgc(lua_State* L, int all) {
  lu_byte keep = keepmask(all);
  global_State* g = G(L);
  GCObject** p[kGCLists];
  for (int i = 0; i < kGCLists; i++) p[i] = &g->rootgc[(g->gcdeal + kGCLists - 1 - i) % kGCLists];
  for (;;) {
    bool swept = false;
#pragma GCC unroll 8  // the cursors then stay in registers
    for (int i = 0; i < kGCLists; i++) {
      GCObject* curr = *p[i];
      if (curr == NULL) continue;
      swept = true;
      p[i] = sweepone(L, p[i], curr, keep);
    }
    if (!swept) return;
  }
}

// True when every list of rootgc is empty.
static bool rootgcempty(global_State* g) {
  for (GCObject* o : g->rootgc) {
    if (o != NULL) return false;
  }
  return true;
}

static void sweepstrings(lua_State* L, int all) {
  lu_byte keep = keepmask(all);
  stringtable* tb = &G(L)->strt;  // freeing strings never resizes it
  GCObject** hash = tb->hash;
  int size = tb->size;
  lu_hash nuse = tb->nuse;
  for (int i = 0; i < size; i++) {  // for each list
    GCObject** p = &hash[i];
    GCObject* curr;
    while ((curr = *p) != NULL) {
      if (curr->marked & keep) {
        resetbit(curr->marked, markbit);
        p = &curr->next;
      } else {
        *p = curr->next;
        nuse--;
        if (curr->tt == LUA_TSTRING) luaM_free(L, curr, sizestring(static_cast<TString*>(curr)->len));  // the usual garbage
        else freeobj(L, curr);
      }
    }
  }
  tb->nuse = nuse;
}

static void checkSizes(lua_State* L) {
  // check size of string hash
  if (G(L)->strt.nuse < static_cast<lu_hash>(G(L)->strt.size / 4) && G(L)->strt.size > kMinStrTabSize * 2)
    luaS_resize(L, G(L)->strt.size / 2);  // table is too big
  // check size of buffer
  if (luaZ_sizebuffer(&G(L)->buff) > kMinBufferSize * 2) {  // buffer too big?
    size_t newsize = luaZ_sizebuffer(&G(L)->buff) / 2;
    luaM_reallocvector(L, G(L)->buff.buffer, G(L)->buff.size, newsize, char);
    G(L)->buff.size = newsize;
  }
}

static void do1gcTM(lua_State* L, Udata* udata) {
  const TObject* tm = fasttm(L, udata->metatable, TM_GC);
  if (tm != NULL) {
    setobj2s(L->top, tm);
    setuvalue(L->top + 1, udata);
    L->top += 2;
    luaD_call(L, L->top - 2, 0);
  }
}

void luaC_callGCTM(lua_State* L) {
  lu_byte oldah = L->allowhook;
  L->allowhook = 0;  // stop debug hooks during GC tag methods
  L->top++;  // reserve space to keep udata while runs its gc method
  try {
    while (G(L)->tmudata != NULL) {
      GCObject* o = G(L)->tmudata;
      Udata* udata = static_cast<Udata*>(o);
      G(L)->tmudata = udata->next;  // remove udata from `tmudata'
      udata->next = G(L)->rootudata;  // return it to `root' list
      G(L)->rootudata = o;
      setuvalue(L->top - 1, udata);  // keep a reference to it
      resetbit(o->marked, markbit);  // swept nowhere: the next collection must mark it afresh
      markfinalized(udata);
      do1gcTM(L, udata);
    }
  } catch (...) {
    L->top--;
    L->allowhook = oldah;
    throw;
  }
  L->top--;
  L->allowhook = oldah;  // restore hooks
}

void luaC_sweep(lua_State* L, int all) {
  sweeplist(L, &G(L)->rootudata, all);
  sweepstrings(L, all);
  sweeprootgc(L, all);
  // freeing a thread links its closed upvalues at the heads, possibly behind the sweep
  while (all && !rootgcempty(G(L))) sweeprootgc(L, all);
}

// Mark root set.
static void markroot(GCState* st, lua_State* L) {
  global_State* g = st->g;
  markvalue(st, defaultmeta(L));
  for (int tag = 0; tag < LUA_NUMTAGS; tag++) markvalue(st, &g->typemeta[tag]);
  markvalue(st, registry(L));
  traversestack(st, g->mainthread);
  if (L != g->mainthread) markobject(st, L);  // mark running thread
}

static size_t mark(lua_State* L) {
  GCState st;
  st.g = G(L);
  for (GCObject*& slot : st.ahead) slot = NULL;
  st.nmet = 0;
  st.tmark = NULL;
  st.wkv = st.wk = st.wv = NULL;
  markroot(&st, L);
  propagatemarks(&st);  // mark all reachable objects
  cleartablevalues(st.wkv);
  cleartablevalues(st.wv);
  size_t deadmem = luaC_separateudata(L);  // separate userdata to be preserved
  marktmu(&st);  // mark `preserved' userdata
  propagatemarks(&st);  // remark, to propagate `preserveness'
  cleartablekeys(st.wk);
  cleartablekeys(st.wkv);
  cleartablevalues(st.wv);  // again: finalised userdata may have resurrected values
  cleartablevalues(st.wkv);
  cleartablekeys(st.wk);
  return deadmem;
}

void luaC_collectgarbage(lua_State* L) {
  size_t deadmem = mark(L);
  luaC_sweep(L, 0);
  checkSizes(L);
  G(L)->GCthreshold = 2 * G(L)->nblocks - deadmem;  // new threshold
  luaC_callGCTM(L);
}
