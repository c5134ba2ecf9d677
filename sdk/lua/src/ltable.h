// Tables: array part and hash part.
#ifndef QF_LTABLE_H
#define QF_LTABLE_H

#include "lgc.h"
#include "lmem.h"
#include "lobject.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#define gnode(t, i) (&(t)->node[i])
// The key read as a value: TKey starts with the same members as TObject.
#define gkey(n) (reinterpret_cast<TObject*>(&(n)->i_key))
#define gnext(n) ((n)->i_key.next)
#define gval(n) (&(n)->i_val)

// The int that n truncates to; INT32_MIN for NaN and numbers beyond int's range, so that only
// INT32_MIN itself reads back as equal. One conversion, without range tests before it.
inline int luaH_truncint(lua_Number n) {
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(n));  // the instruction's own answer out of range: INT32_MIN
#else
  return (n > INT32_MIN - 1.0 && n < INT32_MAX + 1.0) ? static_cast<int>(n) : INT32_MIN;
#endif
}

// The main position of a number key: its bits (after +1, which makes -0 read as +0) folded to
// one word, modulo an odd size. The pairs order follows from these values.
inline Node* luaH_numnode(const Table* t, lua_Number n) {
  uint32_t a[sizeof(lua_Number) / sizeof(uint32_t)];
  n += 1;
  memcpy(a, &n, sizeof(a));
  for (size_t i = 1; i < sizeof(a) / sizeof(a[0]); i++) a[0] += a[i];
  return &t->node[a[0] % static_cast<uint32_t>((sizenode(t) - 1) | 1)];
}

// The array slot at number key n, or NULL when n is no index of the array part.
inline TObject* luaH_arrayslot(const Table* t, lua_Number n) {
  int k = luaH_truncint(n);
  unsigned int index = static_cast<unsigned int>(k) - 1u;  // keys below 1 wrap past every size
  // k converted back equals n, or is unordered with it: a NaN n gives INT32_MIN, which no index is
  // (one flag tested, not two)
  if (!__builtin_islessgreater(static_cast<lua_Number>(k), n) && index < static_cast<unsigned int>(t->sizearray)) {
    if (t->array == NULL) __builtin_unreachable();  // a part of some slots: callers' tests of the slot fold away
    return t->array + index;
  }
  return NULL;
}

// A raw read at an integer key in the hash part.
inline const TObject* luaH_getnumhash(Table* t, int key) {
  lua_Number nk = static_cast<lua_Number>(key);
  // one node (the shared empty one of every table made without a hash part) is every key's place
  Node* n = t->lsizenode == 0 ? t->node : luaH_numnode(t, nk);
  for (;;) {
    if (ttisnumber(gkey(n)) && nvalue(gkey(n)) == nk) return gval(n);
    if (gnext(n) == 0) return &luaO_nilobject;
    n = &t->node[gnext(n) - 1];
  }
}
// The slot of an integer key in the hash part, made when absent.
TObject* luaH_setnumhash(lua_State* L, Table* t, int key);
// A raw read at an integer key; the array part inline.
inline const TObject* luaH_getnum(Table* t, int key) {
  if (static_cast<unsigned int>(key) - 1u < static_cast<unsigned int>(t->sizearray)) return &t->array[key - 1];
  return luaH_getnumhash(t, key);
}
// The slot of an integer key, made when absent; the array part inline.
inline TObject* luaH_setnum(lua_State* L, Table* t, int key) {
  if (static_cast<unsigned int>(key) - 1u < static_cast<unsigned int>(t->sizearray)) return &t->array[key - 1];
  return luaH_setnumhash(L, t, key);
}
// A raw read at a string key; inline because every field and method access starts here. The
// main position is tested before the chain's loop, and laid out as the usual case: most keys are
// found there.
inline const TObject* luaH_getstr(Table* t, TString* key) {
  Node* n = gnode(t, key->hash & static_cast<unsigned int>(t->nodemask));
  if (__builtin_expect(ttisstring(gkey(n)) && tsvalue(gkey(n)) == key, 1)) return gval(n);
  while (gnext(n) != 0) {
    n = &t->node[gnext(n) - 1];
    if (ttisstring(gkey(n)) && tsvalue(gkey(n)) == key) return gval(n);
  }
  return &luaO_nilobject;
}
const TObject* luaH_getwstr(Table* t, TWString* key);
const TObject* luaH_get(Table* t, const TObject* key);
// luaH_get for a number that is no int: a fraction, NaN, or beyond the range of int.
const TObject* luaH_getfraction(Table* t, const TObject* key);
// luaH_get for a key that is a number: integers by luaH_getnum, inline.
inline const TObject* luaH_getnumber(Table* t, const TObject* key) {
  lua_Number n = nvalue(key);
  int k = luaH_truncint(n);
  if (static_cast<lua_Number>(k) == n) return luaH_getnum(t, k);
  return luaH_getfraction(t, key);
}
// luaH_get with string and number keys answered inline.
inline const TObject* luaH_fastget(Table* t, const TObject* key) {
  if (ttisstring(key)) return luaH_getstr(t, tsvalue(key));
  if (ttisnumber(key)) return luaH_getnumber(t, key);
  return luaH_get(t, key);
}
TObject* luaH_set(lua_State* L, Table* t, const TObject* key);
// luaH_set for a key that a lookup found in neither part (luaH_get gave luaO_nilobject).
TObject* luaH_newkey(lua_State* L, Table* t, const TObject* key);
// A new table with narray array slots and 2^lnhash nodes (none when lnhash is 0).
Table* luaH_new(lua_State* L, int narray, int lnhash);
// The array slots after the table's header, where a small array part given at creation stays.
inline TObject* luaH_inlinearray(Table* t) { return reinterpret_cast<TObject*>(t + 1); }
// The bytes of a table's own block: its header and the array slots made in it.
inline lu_mem luaH_blocksize(int inlinesize) { return sizeof(Table) + static_cast<lu_mem>(inlinesize) * sizeof(TObject); }
// The most array slots a table's own pooled block holds after its header.
constexpr int kMaxInlineArray = static_cast<int>((kMaxPooledSize - sizeof(Table)) / sizeof(TObject));
// A new table of one block: no hash part (the shared empty node) and inlinesize (at most
// kMaxInlineArray) nil array slots after the header. Inline: constructors make most tables.
inline Table* luaH_newsmall(lua_State* L, int inlinesize) {
  global_State* g = G(L);
  Table* t = static_cast<Table*>(luaM_malloc(L, luaH_blocksize(inlinesize)));
  luaC_link(L, t, LUA_TTABLE);
  const TObject* mt = &g->typemeta[LUA_TTABLE];
  t->metatable = ttistable(mt) ? hvalue(mt) : (ttistable(&g->_defaultmeta) ? hvalue(&g->_defaultmeta) : t);
  t->flags = static_cast<lu_byte>(~0);
  t->lsizenode = 0;
  t->nodemask = 0;
  t->nodepad = 0;
  t->inlinesize = static_cast<lu_byte>(inlinesize);
  TObject* array = luaH_inlinearray(t);
  for (int i = 0; i < inlinesize; i++) setnilvalue(&array[i]);
  t->array = inlinesize > 0 ? array : NULL;
  t->sizearray = inlinesize;
  t->node = g->dummynode;
  t->gclist = NULL;
  return t;
}
// Frees a table with a hash part or an array part resized since its creation.
void luaH_freeparts(lua_State* L, Table* t);
// Frees a table; inline for the sweep, where most garbage tables are made by constructors and
// are one block (an array in it has its first size).
inline void luaH_free(lua_State* L, Table* t) {
  if (t->lsizenode != 0 || t->array != (t->inlinesize == 0 ? NULL : luaH_inlinearray(t))) {
    luaH_freeparts(L, t);
    return;
  }
  luaM_free(L, t, luaH_blocksize(t->inlinesize));
}
int luaH_next(lua_State* L, Table* t, StkId key);
// The count of non-nil values at keys 1, 2, 3, ... before the first nil.
int luaH_countprefix(Table* t);
Node* luaH_mainposition(const Table* t, const TObject* key);

#endif
