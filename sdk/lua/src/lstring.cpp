// The string table: strings and wide strings are interned together, told apart by their tag.
#include "lstring.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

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

// Texts up to this many bytes are hashed over every byte; longer ones over a sample of units.
constexpr size_t kHashAllBytesLimit = 64;
constexpr uint64_t kHashMul = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kHashFinalMul = 0xD6E8FEB86659FD93ull;

static inline uint64_t load64(const unsigned char* p) {
  uint64_t w;
  memcpy(&w, p, sizeof(w));
  return w;
}

static inline uint32_t load32(const unsigned char* p) {
  uint32_t w;
  memcpy(&w, p, sizeof(w));
  return w;
}

static inline uint64_t hashstep(uint64_t h, uint64_t w) {
  h = (h ^ w) * kHashMul;
  return h ^ (h >> 29);
}

// Hashes n bytes a word at a time; the tail word overlaps the last full one, the length tells them apart.
static lu_hash hashbytes(const unsigned char* p, size_t n) {
  uint64_t h = hashstep(n, 0);
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 < n; i += 8) h = hashstep(h, load64(p + i));
    h = hashstep(h, load64(p + n - 8));
  } else if (n >= 4) {
    h = hashstep(h, (static_cast<uint64_t>(load32(p)) << 32) | load32(p + n - 4));
  } else if (n > 0) {
    h = hashstep(h, (static_cast<uint64_t>(p[0]) << 16) | (static_cast<uint64_t>(p[n / 2]) << 8) | p[n - 1]);
  }
  h ^= h >> 32;
  h *= kHashFinalMul;
  h ^= h >> 32;
  return static_cast<lu_hash>(h);
}

template <typename Unit>
static lu_hash hashunits(const Unit* str, size_t l) {
  if (l * sizeof(Unit) <= kHashAllBytesLimit) return hashbytes(reinterpret_cast<const unsigned char*>(str), l * sizeof(Unit));
  lu_hash h = static_cast<lu_hash>(l);
  size_t step = (l >> 5) + 1;
  for (size_t l1 = l; l1 >= step; l1 -= step) {
    h = h ^ ((h << 5) + (h >> 2) + static_cast<typename std::make_unsigned<Unit>::type>(str[l1 - 1]));
  }
  return h;
}

// Interns n units of type Unit as an object of type Obj (a string or a wide string) with tag.
template <typename Obj, typename Unit, int kTag>
static Obj* intern(lua_State* L, const Unit* str, size_t l) {
  lu_hash h = hashunits(str, l);
  for (GCObject* o = G(L)->strt.hash[lmod(h, G(L)->strt.size)]; o != NULL; o = o->next) {
    if (o->tt != kTag) continue;
    Obj* ts = static_cast<Obj*>(o);
    if (ts->hash == h && ts->len == l && (l == 0 || memcmp(str, ts + 1, l * sizeof(Unit)) == 0)) return ts;
  }
  if (l + 1 > (kMaxBlockSize - sizeof(Obj)) / sizeof(Unit)) luaG_runerror(L, "string size overflow");
  Obj* ts = static_cast<Obj*>(luaM_malloc(L, sizeof(Obj) + (l + 1) * sizeof(Unit)));
  ts->len = l;
  ts->hash = h;
  ts->marked = 0;
  ts->tt = kTag;
  ts->reserved = 0;
  Unit* units = reinterpret_cast<Unit*>(ts + 1);
  if (l) memcpy(units, str, l * sizeof(Unit));
  units[l] = 0;
  linkstring(L, ts, h);
  return ts;
}

TString* luaS_newlstr(lua_State* L, const char* str, size_t l) { return intern<TString, char, LUA_TSTRING>(L, str, l); }

TWString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l) {
  return intern<TWString, lua_WChar, LUA_TWSTRING>(L, str, l);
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
