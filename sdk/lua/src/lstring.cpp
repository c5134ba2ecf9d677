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

// The slot of each string depends on the low bits of its hash alone (sizes are powers of two).
// Growing, which doubles the size, is in place: the bit the new size adds splits each chain
// between its slot and the slot the old size further on (those come zero), each string appended
// to its part without a branch on the bit (as likely one as the other), so chains keep their
// order. Shrinking puts the chain of each slot beyond the new size in front of the chain it
// joins. No table is cleared.
static lu_hash hashof(const GCObject* o) {
  return o->tt == LUA_TWSTRING ? static_cast<const TWString*>(o)->hash : static_cast<const TString*>(o)->hash;
}

void luaS_resize(lua_State* L, int newsize) {
  stringtable* tb = &G(L)->strt;
  int oldsize = tb->size;
  size_t oldbytes = static_cast<size_t>(oldsize) * sizeof(GCObject*);
  size_t newbytes = static_cast<size_t>(newsize) * sizeof(GCObject*);
  if (newsize > oldsize) {  // twice the old size, or the first table (with nothing to split)
    GCObject** hash = static_cast<GCObject**>(luaM_growzeroed(L, tb->hash, oldbytes, newbytes));
    for (int i = 0; i < oldsize; i++) {
      GCObject** ends[2] = {&hash[i], &hash[i + oldsize]};  // where each part's next string goes
      GCObject* o = hash[i];
      while (o != NULL) {
        GCObject* next = o->next;
        int moves = (hashof(o) & static_cast<lu_hash>(oldsize)) != 0;
        *ends[moves] = o;
        ends[moves] = &o->next;
        o = next;
      }
      *ends[0] = NULL;
      *ends[1] = NULL;
    }
    tb->hash = hash;
  } else {  // a new block, taken before anything changes (a shrink in place might fail afterwards)
    GCObject** hash = luaM_newvector(L, newsize, GCObject*);
    memcpy(hash, tb->hash, newbytes);
    for (int i = newsize; i < oldsize; i++) {
      GCObject* chain = tb->hash[i];
      if (chain == NULL) continue;
      GCObject* last = chain;
      while (last->next != NULL) last = last->next;
      int slot = lmod(hashof(chain), newsize);
      last->next = hash[slot];
      hash[slot] = chain;
    }
    luaM_free(L, tb->hash, oldbytes);
    tb->hash = hash;
  }
  tb->size = newsize;
}

static void linkstring(lua_State* L, GCObject* ts, lu_hash h) {
  stringtable* tb = &G(L)->strt;
  int slot = lmod(h, tb->size);
  ts->next = tb->hash[slot];
  tb->hash[slot] = ts;
  tb->nuse++;
  if (tb->nuse > static_cast<lu_hash>(tb->size) && tb->size <= kMaxStrTabSize / 2) luaS_resize(L, tb->size * 2);
}

// Texts up to this many bytes are hashed over every unit; longer ones over a sample of units.
constexpr size_t kHashAllBytesLimit = 64;
// h * kHashMul + unit: the large odd multiplier spreads every earlier unit over all bits, while
// the last unit adds in plainly, so keys made by counting ("item1", "item2", ...) get neighbouring
// hashes: distinct slots and near each other in the string table and in table node arrays.
constexpr lu_hash kHashMul = 16777619u;

template <typename Unit>
[[gnu::always_inline]] static inline lu_hash hashunits(const Unit* str, size_t l) {
  typedef typename std::make_unsigned<Unit>::type UUnit;
  lu_hash h = static_cast<lu_hash>(l);
  if (l * sizeof(Unit) <= kHashAllBytesLimit) {
    // four steps at once, expanded: the same value with independent multiplies
    constexpr lu_hash kMul2 = kHashMul * kHashMul, kMul3 = kMul2 * kHashMul, kMul4 = kMul3 * kHashMul;
    size_t i = 0;
    for (; i + 4 <= l; i += 4) {
      h = h * kMul4 + static_cast<UUnit>(str[i]) * kMul3 + static_cast<UUnit>(str[i + 1]) * kMul2 +
          static_cast<UUnit>(str[i + 2]) * kHashMul + static_cast<UUnit>(str[i + 3]);
    }
    switch (l - i) {  // the last units, up to three, in one step alike
      case 3: return h * kMul3 + static_cast<UUnit>(str[i]) * kMul2 + static_cast<UUnit>(str[i + 1]) * kHashMul +
                     static_cast<UUnit>(str[i + 2]);
      case 2: return h * kMul2 + static_cast<UUnit>(str[i]) * kHashMul + static_cast<UUnit>(str[i + 1]);
      case 1: return h * kHashMul + static_cast<UUnit>(str[i]);
      default: return h;
    }
  }
  size_t step = (l >> 5) + 1;
  for (size_t l1 = l; l1 >= step; l1 -= step) h = h ^ ((h << 5) + (h >> 2) + static_cast<UUnit>(str[l1 - 1]));
  return h;
}

// Whether n bytes at x and y are equal, for sizeof(Word) <= n <= 2 * sizeof(Word): the first and
// the last word, which overlap when n is less than two.
template <typename Word>
static inline bool sameends(const char* x, const char* y, size_t n) {
  Word x0, y0, x1, y1;
  memcpy(&x0, x, sizeof(Word));
  memcpy(&y0, y, sizeof(Word));
  memcpy(&x1, x + n - sizeof(Word), sizeof(Word));
  memcpy(&y1, y + n - sizeof(Word), sizeof(Word));
  return ((x0 ^ y0) | (x1 ^ y1)) == 0;
}

// Whether n bytes at a and b are equal; short texts, the usual keys, without a call.
static inline bool samebytes(const void* a, const void* b, size_t n) {
  const char* x = static_cast<const char*>(a);
  const char* y = static_cast<const char*>(b);
  if (n >= 8 && n <= 16) return sameends<uint64_t>(x, y, n);
  if (n >= 4 && n < 8) return sameends<uint32_t>(x, y, n);
  if (n < 4) {
    for (size_t i = 0; i < n; i++) {
      if (x[i] != y[i]) return false;
    }
    return true;
  }
  return memcmp(x, y, n) == 0;
}

// Whether n bytes at x and y are equal, for texts hashed over every byte: words, the last one
// overlapping the one before, and no call.
static inline bool sameshort(const char* x, const char* y, size_t n) {
  if (n < 8) return samebytes(x, y, n);
  for (size_t i = 0; i + 8 < n; i += 8) {
    if (!sameends<uint64_t>(x + i, y + i, 8)) return false;
  }
  return sameends<uint64_t>(x + n - 8, y + n - 8, 8);
}

// The string with tag kTag, hash h and l units whose text passes same(text), or NULL.
template <typename Obj, int kTag, typename Same>
static inline Obj* findinterned(lua_State* L, lu_hash h, size_t l, Same same) {
  for (GCObject* o = G(L)->strt.hash[lmod(h, G(L)->strt.size)]; o != NULL; o = o->next) {
    if (o->tt != kTag) continue;
    Obj* ts = static_cast<Obj*>(o);
    if (ts->hash == h && ts->len == l && same(reinterpret_cast<const char*>(ts + 1))) return ts;
  }
  return NULL;
}

// A new string of the l units at str with hash h, linked into the string table; the caller has
// checked that its size does not overflow.
template <typename Obj, typename Unit, int kTag>
[[gnu::noinline]] static Obj* newinterned(lua_State* L, const Unit* str, size_t l, lu_hash h) {
  Obj* ts = static_cast<Obj*>(luaM_malloc(L, sizeof(Obj) + (l + 1) * sizeof(Unit)));
  ts->len = l;
  ts->hash = h;
  ts->marked = 0;
  ts->tt = kTag;
  ts->reserved = 0;
  Unit* units = reinterpret_cast<Unit*>(ts + 1);
  luaS_copybytes(units, str, l * sizeof(Unit));
  units[l] = 0;
  linkstring(L, ts, h);
  return ts;
}

// intern for texts hashed over a sample of their units.
template <typename Obj, typename Unit, int kTag>
[[gnu::noinline]] static Obj* internlong(lua_State* L, const Unit* str, size_t l) {
  lu_hash h = hashunits(str, l);
  Obj* ts = findinterned<Obj, kTag>(L, h, l, [=](const char* text) { return memcmp(str, text, l * sizeof(Unit)) == 0; });
  if (ts != NULL) return ts;
  if (l + 1 > (kMaxBlockSize - sizeof(Obj)) / sizeof(Unit)) luaG_runerror(L, "string size overflow");
  return newinterned<Obj, Unit, kTag>(L, str, l, h);
}

// Interns the l units at str as an object of type Obj (a string or a wide string) with tag kTag.
// Short texts, most of them already there, are looked up without a call, so that finding one
// saves and restores no registers; making one or a longer text is left to the functions above.
template <typename Obj, typename Unit, int kTag>
static Obj* intern(lua_State* L, const Unit* str, size_t l) {
  if (l * sizeof(Unit) > kHashAllBytesLimit) return internlong<Obj, Unit, kTag>(L, str, l);
  lu_hash h = hashunits(str, l);
  const char* bytes = reinterpret_cast<const char*>(str);
  Obj* ts = findinterned<Obj, kTag>(L, h, l, [=](const char* text) { return sameshort(bytes, text, l * sizeof(Unit)); });
  return ts != NULL ? ts : newinterned<Obj, Unit, kTag>(L, str, l, h);  // a short text's size: no overflow
}

TString* luaS_newlstr(lua_State* L, const char* str, size_t l) { return intern<TString, char, LUA_TSTRING>(L, str, l); }

TWString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l) {
  return intern<TWString, lua_WChar, LUA_TWSTRING>(L, str, l);
}

TString* luaS_newblock(lua_State* L, size_t l) {
  if (l + 1 > kMaxBlockSize - sizeof(TString)) luaG_runerror(L, "string size overflow");
  TString* ts = static_cast<TString*>(luaM_malloc(L, sizestring(l)));
  ts->len = l;
  ts->marked = 0;
  ts->tt = LUA_TSTRING;
  ts->reserved = 0;
  getstr(ts)[l] = '\0';
  return ts;
}

TString* luaS_intern(lua_State* L, TString* ts) {
  size_t l = ts->len;
  const char* str = getstr(ts);
  lu_hash h = hashunits(str, l);
  TString* old = findinterned<TString, LUA_TSTRING>(L, h, l, [=](const char* text) { return samebytes(str, text, l); });
  if (old != NULL) {
    luaM_free(L, ts, sizestring(l));
    return old;
  }
  ts->hash = h;
  linkstring(L, ts, h);
  return ts;
}

// Reads the joined text of string values backwards, one byte at a time, without joining it.
class JoinedText {
 public:
  JoinedText(const TObject* first, int n, size_t total) : mFirst(first), mPiece(n - 1), mStart(total) {
    mStart -= tsvalue(first + mPiece)->len;
  }
  // The byte at position i; positions are asked for in decreasing order.
  unsigned char at(size_t i) {
    while (i < mStart) {
      mPiece--;
      mStart -= tsvalue(mFirst + mPiece)->len;
    }
    return static_cast<unsigned char>(svalue(mFirst + mPiece)[i - mStart]);
  }

 private:
  const TObject* mFirst;
  int mPiece;     // the piece holding the last position read
  size_t mStart;  // its first position
};

static bool samejoin(const char* text, const TObject* first, int n) {
  for (int i = 0; i < n; i++) {
    size_t l = tsvalue(first + i)->len;
    if (memcmp(text, svalue(first + i), l) != 0) return false;
    text += l;
  }
  return true;
}

TString* luaS_newjoin(lua_State* L, const TObject* first, int n, size_t total) {
  if (total <= kHashAllBytesLimit) {  // hashed over every byte: join on the stack
    char buf[kHashAllBytesLimit];
    size_t pos = 0;
    for (int i = 0; i < n; i++) {
      memcpy(buf + pos, svalue(first + i), tsvalue(first + i)->len);
      pos += tsvalue(first + i)->len;
    }
    return luaS_newlstr(L, buf, total);
  }
  // the sampled hash of hashunits, read through the pieces
  lu_hash h = static_cast<lu_hash>(total);
  size_t step = (total >> 5) + 1;
  JoinedText text(first, n, total);
  for (size_t l1 = total; l1 >= step; l1 -= step) h = h ^ ((h << 5) + (h >> 2) + text.at(l1 - 1));
  TString* old = findinterned<TString, LUA_TSTRING>(L, h, total, [=](const char* text) { return samejoin(text, first, n); });
  if (old != NULL) return old;
  if (total + 1 > kMaxBlockSize - sizeof(TString)) luaG_runerror(L, "string size overflow");
  TString* ts = static_cast<TString*>(luaM_malloc(L, sizestring(total)));
  ts->len = total;
  ts->hash = h;
  ts->marked = 0;
  ts->tt = LUA_TSTRING;
  ts->reserved = 0;
  char* out = getstr(ts);
  for (int i = 0; i < n; i++) {
    memcpy(out, svalue(first + i), tsvalue(first + i)->len);
    out += tsvalue(first + i)->len;
  }
  *out = '\0';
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
