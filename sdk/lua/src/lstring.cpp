// The string table: strings and wide strings are interned together, told apart by their tag.
#include "lstring.h"

#include "ldebug.h"
#include "lgc.h"
#include "lmem.h"
#include "lstate.h"

void luaS_freeall(lua_State* L) {
  luaM_freearray(L, G(L)->strt.hash, G(L)->strt.size, GCObject*);
}

void luaS_resize(lua_State* L, int newsize) {
  GCObject** newhash = luaM_newvector(L, newsize, GCObject*);
  stringtable* tb = &G(L)->strt;
  for (int i = 0; i < newsize; i++) newhash[i] = NULL;
  for (int i = 0; i < tb->size; i++) {  // rehash
    GCObject* p = tb->hash[i];
    while (p) {
      GCObject* next = p->next;
      lu_hash h = (p->tt == LUA_TWSTRING) ? static_cast<TWString*>(p)->hash : static_cast<TString*>(p)->hash;
      int h1 = lmod(h, newsize);
      p->next = newhash[h1];
      newhash[h1] = p;
      p = next;
    }
  }
  luaM_freearray(L, tb->hash, tb->size, GCObject*);
  tb->size = newsize;
  tb->hash = newhash;
}

static void linkstring(lua_State* L, GCObject* ts, lu_hash h) {
  stringtable* tb = &G(L)->strt;
  int slot = lmod(h, tb->size);
  ts->next = tb->hash[slot];
  tb->hash[slot] = ts;
  tb->nuse++;
  if (tb->nuse > static_cast<lu_hash>(tb->size) && tb->size <= kMaxStrTabSize / 2) luaS_resize(L, tb->size * 2);
}

TString* luaS_newlstr(lua_State* L, const char* str, size_t l) {
  lu_hash h = static_cast<lu_hash>(l);
  size_t step = (l >> 5) + 1;  // long strings hash only some of their bytes
  for (size_t l1 = l; l1 >= step; l1 -= step)
    h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(str[l1 - 1]));
  for (GCObject* o = G(L)->strt.hash[lmod(h, G(L)->strt.size)]; o != NULL; o = o->next) {
    if (o->tt != LUA_TSTRING) continue;
    TString* ts = static_cast<TString*>(o);
    if (ts->len == l && (l == 0 || memcmp(str, getstr(ts), l) == 0)) return ts;
  }
  if (l + 1 > kMaxBlockSize - sizeof(TString)) luaG_runerror(L, "string size overflow");
  TString* ts = static_cast<TString*>(luaM_malloc(L, sizestring(l)));
  ts->len = l;
  ts->hash = h;
  ts->marked = 0;
  ts->tt = LUA_TSTRING;
  ts->reserved = 0;
  if (l) memcpy(ts + 1, str, l * sizeof(char));
  reinterpret_cast<char*>(ts + 1)[l] = '\0';
  linkstring(L, ts, h);
  return ts;
}

TWString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l) {
  lu_hash h = static_cast<lu_hash>(l);
  size_t step = (l >> 5) + 1;
  for (size_t l1 = l; l1 >= step; l1 -= step) h = h ^ ((h << 5) + (h >> 2) + static_cast<uint16_t>(str[l1 - 1]));
  for (GCObject* o = G(L)->strt.hash[lmod(h, G(L)->strt.size)]; o != NULL; o = o->next) {
    if (o->tt != LUA_TWSTRING) continue;
    TWString* ts = static_cast<TWString*>(o);
    if (ts->len == l && (l == 0 || memcmp(str, getwstr(ts), l * sizeof(lua_WChar)) == 0)) return ts;
  }
  if (l + 1 > (kMaxBlockSize - sizeof(TWString)) / sizeof(lua_WChar)) luaG_runerror(L, "string size overflow");
  TWString* ts = static_cast<TWString*>(luaM_malloc(L, sizewstring(l)));
  ts->len = l;
  ts->hash = h;
  ts->marked = 0;
  ts->tt = LUA_TWSTRING;
  ts->reserved = 0;
  if (l) memcpy(ts + 1, str, l * sizeof(lua_WChar));
  reinterpret_cast<lua_WChar*>(ts + 1)[l] = 0;
  linkstring(L, ts, h);
  return ts;
}

static Udata* newudata(lua_State* L, size_t blocksize, size_t recorded) {
  if (blocksize > kMaxBlockSize - sizeof(Udata)) luaG_runerror(L, "memory allocation error: block too big");
  Udata* u = static_cast<Udata*>(luaM_malloc(L, sizeudata(blocksize)));
  u->marked = (1 << 1);  // is not finalized
  u->tt = LUA_TUSERDATA;
  u->len = recorded;
  const TObject* mt = &G(L)->typemeta[LUA_TUSERDATA];
  u->metatable = ttistable(mt) ? hvalue(mt) : hvalue(defaultmeta(L));
  u->next = G(L)->rootudata;  // chain it on udata list
  G(L)->rootudata = u;
  return u;
}

Udata* luaS_newudata(lua_State* L, size_t s) {
  size_t even = (s + 1) & ~static_cast<size_t>(1);
  return newudata(L, even, even);
}

Udata* luaS_newboxedpointer(lua_State* L, void* p) {
  Udata* u = newudata(L, sizeof(void*), 1);
  static_cast<BoxedPointer*>(getudatablock(u))->mPointer = p;
  return u;
}
