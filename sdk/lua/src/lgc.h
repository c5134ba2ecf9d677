// The mark-and-sweep garbage collector.
#ifndef QF_LGC_H
#define QF_LGC_H

#include "lobject.h"
#include "lstate.h"

// Mark bits.
#define bitmask(b) (1 << (b))
#define bit2mask(b1, b2) (bitmask(b1) | bitmask(b2))
#define testbit(x, b) ((x) & bitmask(b))
#define setbit(x, b) ((x) |= bitmask(b))
#define resetbit(x, b) ((x) &= static_cast<lu_byte>(~bitmask(b)))
#define ismarked(x) ((x)->marked & (1 << 0))
#define isfinalized(u) (!((u)->marked & (1 << 1)))
#define markfinalized(u) resetbit((u)->marked, 1)
#define FIXEDBIT 4
#define KEYWEAKBIT 2
#define VALUEWEAKBIT 3
#define KEYWEAK bitmask(KEYWEAKBIT)
#define VALUEWEAK bitmask(VALUEWEAKBIT)

// True when a check is to collect: the bytes counted reached the threshold.
#ifdef QF_LUA_GC_STRESS  // collect at every check, to find values that are not rooted
#define luaC_due(L) true
#else
#define luaC_due(L) (G(L)->nblocks >= G(L)->GCthreshold)
#endif
#define luaC_checkGC(L) { if (luaC_due(L)) luaC_collectgarbage(L); }

size_t luaC_separateudata(lua_State* L);
void luaC_callGCTM(lua_State* L);
void luaC_sweep(lua_State* L, int all);
void luaC_collectgarbage(lua_State* L);
// Puts a new object of tag tt, unmarked, at the head of the next of the lists the sweep walks.
inline void luaC_link(lua_State* L, GCObject* o, lu_byte tt) {
  global_State* g = G(L);
  GCObject** list = &g->rootgc[g->gcdeal++ % kGCLists];
  o->next = *list;
  *list = o;
  o->marked = 0;
  o->tt = tt;
}

#endif
