// Tables: array part and hash part.
#ifndef QF_LTABLE_H
#define QF_LTABLE_H

#include "lmem.h"
#include "lobject.h"

#define gnode(t, i) (&(t)->node[i])
// The key read as a value: TKey starts with the same members as TObject.
#define gkey(n) (reinterpret_cast<TObject*>(&(n)->i_key))
#define gnext(n) ((n)->i_key.next)
#define gval(n) (&(n)->i_val)

// The hash-part halves of luaH_getnum and luaH_setnum.
const TObject* luaH_getnumhash(Table* t, int key);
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
// A raw read at a string key; inline because every field and method access starts here.
inline const TObject* luaH_getstr(Table* t, TString* key) {
  Node* n = gnode(t, lmod(key->hash, sizenode(t)));
  for (;;) {
    if (ttisstring(gkey(n)) && tsvalue(gkey(n)) == key) return gval(n);
    if (gnext(n) == 0) return &luaO_nilobject;
    n = &t->node[gnext(n) - 1];
  }
}
const TObject* luaH_getwstr(Table* t, TWString* key);
const TObject* luaH_get(Table* t, const TObject* key);
// luaH_get for a key that is a number.
const TObject* luaH_getnumber(Table* t, const TObject* key);
// luaH_get with string keys and indices of the array part answered inline.
inline const TObject* luaH_fastget(Table* t, const TObject* key) {
  if (ttisstring(key)) return luaH_getstr(t, tsvalue(key));
  if (ttisnumber(key)) {
    lua_Number n = nvalue(key);
    if (n >= 1 && n <= t->sizearray) {
      int k = static_cast<int>(n);
      if (static_cast<lua_Number>(k) == n) return &t->array[k - 1];
    }
    return luaH_getnumber(t, key);
  }
  return luaH_get(t, key);
}
TObject* luaH_set(lua_State* L, Table* t, const TObject* key);
Table* luaH_new(lua_State* L, int narray, int lnhash);
// The array slots after the table's header, where a small array part given at creation stays.
inline TObject* luaH_inlinearray(Table* t) { return reinterpret_cast<TObject*>(t + 1); }
// Frees a table with a hash part or an array part resized since its creation.
void luaH_freeparts(lua_State* L, Table* t);
// Frees a table; inline for the sweep, where most garbage tables are made by constructors and
// are one block (an array in it has its first size; sizearray lies on the header's next line).
inline void luaH_free(lua_State* L, Table* t) {
  if (t->lsizenode != 0 || t->array != (t->inlinesize == 0 ? NULL : luaH_inlinearray(t))) {
    luaH_freeparts(L, t);
    return;
  }
  luaM_free(L, t, sizeof(Table) + static_cast<lu_mem>(t->inlinesize) * sizeof(TObject));
}
int luaH_next(lua_State* L, Table* t, StkId key);
// The count of non-nil values at keys 1, 2, 3, ... before the first nil.
int luaH_countprefix(Table* t);
Node* luaH_mainposition(const Table* t, const TObject* key);

#endif
