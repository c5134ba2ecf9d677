// Tables keep integer keys in an array part and all others in a hash part of chained scatter
// nodes (Brent's variation): a colliding node not in its main position is moved away.
#include "ltable.h"

#include <cmath>
#include <cstddef>

#include "ldebug.h"
#include "ldo.h"
#include "lgc.h"
#include "lmem.h"
#include "lstate.h"

// Largest array part and hash part: 2^kMaxBits.
constexpr int kMaxBits = 24;
constexpr int kMaxArraySize = 1 << kMaxBits;

static_assert(offsetof(TKey, value) == offsetof(TObject, value) && offsetof(TKey, tt) == offsetof(TObject, tt),
              "a key must read as a value");
static_assert(sizeof(Node) == 32, "nodes pack two to a cache line");

#define hashpow2(t, n) (gnode(t, (n) & static_cast<unsigned int>((t)->nodemask)))
#define hashmod(t, n) (gnode(t, ((n) % ((sizenode(t) - 1) | 1))))
#define hashstr(t, str) hashpow2(t, (str)->hash)
#define hashboolean(t, p) hashpow2(t, p)
#define hashpointer(t, p) hashmod(t, static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu))

// The next node of a chain, or NULL at its end.
static inline Node* nextnode(const Table* t, const Node* n) {
  return gnext(n) ? &t->node[gnext(n) - 1] : NULL;
}

// The link value that points at node n.
static inline int linkto(const Table* t, const Node* n) { return static_cast<int>(n - t->node) + 1; }

Node* luaH_mainposition(const Table* t, const TObject* key) {
  Table* tt = const_cast<Table*>(t);
  switch (ttype(key)) {
    case LUA_TNUMBER: return luaH_numnode(t, nvalue(key));
    case LUA_TSTRING: return hashstr(tt, tsvalue(key));
    case LUA_TWSTRING: return hashstr(tt, twsvalue(key));
    case LUA_TBOOLEAN: return hashboolean(tt, bvalue(key));
    case LUA_TLIGHTUSERDATA: return hashpointer(tt, pvalue(key));
    default: return hashpointer(tt, gcvalue(key));
  }
}

// The array index of a key, or -1 when it has none.
static int arrayindex(const TObject* key) {
  if (ttisnumber(key)) {
    lua_Number n = nvalue(key);
    if (n >= 1 && n <= kMaxArraySize) {
      int k = static_cast<int>(n);
      if (static_cast<lua_Number>(k) == n) return k;
    }
  }
  return -1;
}

// The position of the key in a traversal: -1 before the first, array then nodes after it.
static int luaH_index(lua_State* L, Table* t, StkId key) {
  if (ttisnil(key)) return -1;
  int i = arrayindex(key);
  if (0 < i && i <= t->sizearray) return i - 1;
  const TObject* v = luaH_get(t, key);
  if (v == &luaO_nilobject) luaG_runerror(L, "invalid key for `next'");
  i = static_cast<int>(reinterpret_cast<const char*>(v) - reinterpret_cast<const char*>(gval(gnode(t, 0)))) /
      static_cast<int>(sizeof(Node));
  return i + t->sizearray;
}

int luaH_next(lua_State* L, Table* t, StkId key) {
  int i = luaH_index(L, t, key);
  for (i++; i < t->sizearray; i++) {
    if (!ttisnil(&t->array[i])) {
      setnvalue(key, static_cast<lua_Number>(i + 1));
      setobj2s(key + 1, &t->array[i]);
      return 1;
    }
  }
  for (i -= t->sizearray; i < sizenode(t); i++) {
    if (!ttisnil(gval(gnode(t, i)))) {
      setobj2s(key, gkey(gnode(t, i)));
      setobj2s(key + 1, gval(gnode(t, i)));
      return 1;
    }
  }
  return 0;
}

// nums[i] counts the integer keys k with 2^(i-1) < k <= 2^i (nums[0]: k = 1).
static void computesizes(int nums[], int ntotal, int* narray, int* nhash) {
  int a = nums[0];
  int na = a;
  int n = (na == 0) ? -1 : 0;
  for (int i = 1; i <= kMaxBits && a < *narray && *narray >= twoto(i - 1); i++) {
    if (nums[i] > 0) {
      a += nums[i];
      if (a >= twoto(i - 1)) {  // more than half elements in use?
        n = i;
        na = a;
      }
    }
  }
  *nhash = ntotal - na;
  *narray = (n == -1) ? 0 : twoto(n);
}

static void numuse(const Table* t, int* narray, int* nhash) {
  int nums[kMaxBits + 1];
  int totaluse = 0;
  int nause = 0;
  int i = 0;
  int lg = 0;
  int ttlg = 1;  // 2^lg
  for (; lg <= kMaxBits; lg++, ttlg *= 2) {  // for each slice [2^(lg-1) to 2^lg)
    int lim = ttlg;
    if (lim > t->sizearray) {
      lim = t->sizearray;
      if (i >= lim) break;
    }
    int inslice = 0;  // counted without a branch: a growing array is usually full
    for (; i < lim; i++) inslice += !ttisnil(&t->array[i]);
    nums[lg] = inslice;
    nause += inslice;
  }
  for (; lg <= kMaxBits; lg++) nums[lg] = 0;
  totaluse = nause;
  i = sizenode(t);
  while (i--) {
    Node* n = &t->node[i];
    if (!ttisnil(gval(n))) {
      int k = arrayindex(gkey(n));
      if (k >= 0) {
        nums[luaO_log2(k - 1) + 1]++;
        nause++;
      }
      totaluse++;
    }
  }
  *narray = nause;
  computesizes(nums, totaluse, narray, nhash);
}

// A small array part given at creation (a constructor's items) shares the table's block (see
// luaH_newsmall): it is counted as a header and an array of their own would be, so the
// collector's pacing does not change; an array resized later moves out to a block of its own,
// and the slots left behind are no longer counted.
static_assert(sizeof(Table) % alignof(TObject) == 0, "the inline array is aligned");

static bool arrayinline(Table* t) { return t->inlinesize != 0 && t->array == luaH_inlinearray(t); }

// Slots that grow an array part come back zero from the allocator, and zero bytes read as nil:
// a big array grows into fresh pages, which are zero already, and is not written twice.
static_assert(LUA_TNIL == 0, "a zero slot is nil");

static lu_mem arraybytes(int size) { return static_cast<lu_mem>(size) * sizeof(TObject); }

// Resizes the array part from oldsize to size slots, keeping the first of them; slots added are nil.
static void reallocarray(lua_State* L, Table* t, int oldsize, int size) {
  if (!arrayinline(t)) {
    void* block = t->array;
    t->array = static_cast<TObject*>(size > oldsize ? luaM_growzeroed(L, block, arraybytes(oldsize), arraybytes(size))
                                                    : luaM_realloc(L, block, arraybytes(oldsize), arraybytes(size)));
    return;
  }
  TObject* fresh = size > 0 ? static_cast<TObject*>(luaM_growzeroed(L, NULL, 0, arraybytes(size))) : NULL;
  for (int i = 0; i < oldsize && i < size; i++) setobjt2t(&fresh[i], &t->array[i]);
  G(L)->nblocks -= arraybytes(oldsize);
  t->array = fresh;
}

static void setarrayvector(lua_State* L, Table* t, int size) {
  if (size == t->sizearray) return;  // nothing to move (a new table without an array part)
  reallocarray(L, t, t->sizearray, size);
  t->sizearray = size;
}

// Node arrays start on a multiple of the node size, so that no node spans two cache lines.
constexpr size_t kNodeAlign = sizeof(Node);

static lu_mem nodeblocksize(int size) { return static_cast<lu_mem>(size) * sizeof(Node) + kNodeAlign; }

static void freenodes(lua_State* L, Node* node, int lsize, lu_byte pad) {
  if (lsize == 0) return;  // the shared dummy node
  luaM_free(L, reinterpret_cast<char*>(node) - pad, nodeblocksize(twoto(lsize)));
}

// A hash part's first free position, where no position after it is free. A node block has a
// node's size more than its nodes, to align them; every block is aligned to a pointer, so at least
// a pointer's bytes are left past the last node, and the position is kept there. The shared empty
// node's is the node itself and is never set.
static Node** firstfreeslot(Table* t) { return reinterpret_cast<Node**>(t->node + sizenode(t)); }
static Node* firstfree(Table* t) { return t->lsizenode == 0 ? t->node : *firstfreeslot(t); }
static void setfirstfree(Table* t, Node* n) {
  if (t->lsizenode != 0) *firstfreeslot(t) = n;
}

static void setnodevector(lua_State* L, Table* t, int lsize) {
  if (lsize > kMaxBits) luaG_runerror(L, "table overflow");
  int size = twoto(lsize);
  if (lsize == 0) {  // no elements to hash part?
    t->node = G(L)->dummynode;  // use common `dummynode'
    t->nodepad = 0;
  } else {
    char* block = static_cast<char*>(luaM_malloc(L, nodeblocksize(size)));
    size_t misalign = reinterpret_cast<uintptr_t>(block) % kNodeAlign;
    t->nodepad = static_cast<lu_byte>(misalign ? kNodeAlign - misalign : 0);
    t->node = reinterpret_cast<Node*>(block + t->nodepad);
    for (int i = 0; i < size; i++) {
      gnext(&t->node[i]) = 0;
      setnilvalue(gkey(gnode(t, i)));
      setnilvalue(gval(gnode(t, i)));
    }
  }
  t->lsizenode = static_cast<lu_byte>(lsize);
  t->nodemask = size - 1;
  setfirstfree(t, gnode(t, size - 1));  // first free position to be used
}

static TObject* newkey(lua_State* L, Table* t, const TObject* key);

// The slot of a key of the old parts in the resized table. The key is not there yet, and the new
// hash part has room for every key (its size exceeds their count), so neither luaH_set's lookup nor
// its checks are needed.
static TObject* reinsertslot(lua_State* L, Table* t, const TObject* key) {
  if (ttisnumber(key)) {
    TObject* slot = luaH_arrayslot(t, nvalue(key));
    if (slot != NULL) return slot;
  }
  return newkey(L, t, key);
}

// The keys put back into a new hash part land at random in it, a miss each in a big one: the
// main positions of the keys this far ahead are fetched early, so that the misses overlap.
constexpr int kReinsertAhead = 16;
constexpr int kFetchAheadLog = 12;  // from 4096 nodes (128 KiB), more than the nearest caches hold

static void resize(lua_State* L, Table* t, int nasize, int nhsize) {
  int oldasize = t->sizearray;
  int oldhsize = t->lsizenode;
  lu_byte oldpad = t->nodepad;
  Node* nold = t->node;
  Node nodecopy[1];
  if (nold == G(L)->dummynode) {  // keep a copy: the shared node must stay clean
    nodecopy[0] = nold[0];
    nold = nodecopy;
    gnext(G(L)->dummynode) = 0;
    setnilvalue(gkey(G(L)->dummynode));
    setnilvalue(gval(G(L)->dummynode));
  }
  if (nasize > oldasize) setarrayvector(L, t, nasize);
  setnodevector(L, t, nhsize);
  if (nasize < oldasize) {  // array part must shrink?
    t->sizearray = nasize;
    for (int i = nasize; i < oldasize; i++) {
      if (!ttisnil(&t->array[i])) {
        TObject k;
        setnvalue(&k, static_cast<lua_Number>(i + 1));
        setobjt2t(newkey(L, t, &k), &t->array[i]);
      }
    }
    reallocarray(L, t, oldasize, nasize);
  }
  bool fetchahead = t->lsizenode >= kFetchAheadLog;
  for (int i = twoto(oldhsize) - 1; i >= 0; i--) {  // re-insert elements of the hash part
    if (fetchahead && i >= kReinsertAhead) {
      Node* ahead = nold + i - kReinsertAhead;
      if (!ttisnil(gval(ahead))) __builtin_prefetch(luaH_mainposition(t, gkey(ahead)), 1);
    }
    Node* old = nold + i;
    if (!ttisnil(gval(old))) setobjt2t(reinsertslot(L, t, gkey(old)), gval(old));
  }
  freenodes(L, nold, oldhsize, oldpad);
}

static void rehash(lua_State* L, Table* t) {
  int nasize, nhsize;
  numuse(t, &nasize, &nhsize);  // compute new sizes for array and hash parts
  resize(L, t, nasize, nhsize > 0 ? luaO_log2(nhsize) + 1 : 0);
}

// A table with a hash part or a larger array part.
[[gnu::noinline]] static Table* newlargetable(lua_State* L, int narray, int lnhash) {
  bool inlined = narray > 0 && narray <= kMaxInlineArray;
  Table* t = luaH_newsmall(L, inlined ? narray : 0);
  if (!inlined) {
    if (narray < 0 || narray > kMaxArraySize) luaG_runerror(L, "table overflow");
    setarrayvector(L, t, narray);
  }
  if (lnhash != 0) setnodevector(L, t, lnhash);
  return t;
}

Table* luaH_new(lua_State* L, int narray, int lnhash) {
  // the constructors' usual case, without the checks
  if (lnhash == 0 && static_cast<unsigned int>(narray) <= static_cast<unsigned int>(kMaxInlineArray)) return luaH_newsmall(L, narray);
  return newlargetable(L, narray, lnhash);
}

void luaH_freeparts(lua_State* L, Table* t) {
  freenodes(L, t->node, t->lsizenode, t->nodepad);
  lu_mem block = luaH_blocksize(t->inlinesize);
  if (!arrayinline(t)) {
    if (t->array != NULL) luaM_freearray(L, t->array, t->sizearray, TObject);
    G(L)->nblocks += block - sizeof(Table);  // the slots the array left behind are freed with the block
  }
  luaM_free(L, t, block);
}

// Inserts a new key; the key is not in the table.
static TObject* newkey(lua_State* L, Table* t, const TObject* key) {
  Node* mp = luaH_mainposition(t, key);
  if (!ttisnil(gval(mp))) {  // main position is not free?
    Node* othern = luaH_mainposition(t, gkey(mp));  // main position of colliding node
    Node* n = firstfree(t);  // get a free place
    if (othern != mp) {  // colliding node is out of its main position: move it
      while (nextnode(t, othern) != mp) othern = nextnode(t, othern);  // find previous
      gnext(othern) = linkto(t, n);  // redo the chain with `n' in place of `mp'
      *n = *mp;  // copy colliding node into free pos. (its link also goes)
      gnext(mp) = 0;  // now `mp' is free
      setnilvalue(gval(mp));
    } else {  // colliding node is in its own main position: new node goes into free position
      gnext(n) = gnext(mp);
      gnext(mp) = linkto(t, n);
      mp = n;
    }
  }
  setobj2t(gkey(mp), key);
  for (Node* free = firstfree(t);; free--) {  // correct the first free position
    if (ttisnil(gkey(free))) {  // table still has a free place
      setfirstfree(t, free);
      return gval(mp);
    }
    if (free == t->node) break;  // cannot decrement from here
  }
  // no more free places; must create one
  setbvalue(gval(mp), 0);  // avoid new key being removed
  rehash(L, t);
  TObject* val = const_cast<TObject*>(luaH_get(t, key));
  setnilvalue(val);
  return val;
}

// Generic search function.
static const TObject* luaH_getany(Table* t, const TObject* key) {
  if (ttisnil(key)) return &luaO_nilobject;
  Node* n = luaH_mainposition(t, key);
  do {
    if (luaO_rawequalObj(gkey(n), key)) return gval(n);
    n = nextnode(t, n);
  } while (n);
  return &luaO_nilobject;
}

const TObject* luaH_getwstr(Table* t, TWString* key) {
  Node* n = hashstr(t, key);
  do {
    if (ttiswstring(gkey(n)) && twsvalue(gkey(n)) == key) return gval(n);
    n = nextnode(t, n);
  } while (n);
  return &luaO_nilobject;
}

const TObject* luaH_get(Table* t, const TObject* key) {
  switch (ttype(key)) {
    case LUA_TSTRING: return luaH_getstr(t, tsvalue(key));
    case LUA_TWSTRING: return luaH_getwstr(t, twsvalue(key));
    case LUA_TNUMBER: return luaH_getnumber(t, key);
    default: return luaH_getany(t, key);
  }
}

const TObject* luaH_getfraction(Table* t, const TObject* key) { return luaH_getany(t, key); }

TObject* luaH_set(lua_State* L, Table* t, const TObject* key) {
  const TObject* p = luaH_get(t, key);
  if (p == &luaO_nilobject) return luaH_newkey(L, t, key);
  if (ttisstring(key)) t->flags = 0;  // only a string key can be an event's name
  return const_cast<TObject*>(p);
}

TObject* luaH_newkey(lua_State* L, Table* t, const TObject* key) {
  if (ttisstring(key)) t->flags = 0;  // only a string key can be an event's name
  if (ttisnil(key)) luaG_runerror(L, "table index is nil");
  if (ttisnumber(key) && std::isnan(nvalue(key))) luaG_runerror(L, "table index is NaN");
  return newkey(L, t, key);
}

TObject* luaH_setnumhash(lua_State* L, Table* t, int key) {
  const TObject* p = luaH_getnumhash(t, key);
  if (p != &luaO_nilobject) return const_cast<TObject*>(p);
  TObject k;
  setnvalue(&k, static_cast<lua_Number>(key));
  return newkey(L, t, &k);
}

int luaH_countprefix(Table* t) {
  int n = 0;
  while (n < t->sizearray && !ttisnil(&t->array[n])) n++;  // the array part, straight from memory
  if (n < t->sizearray) return n;
  while (n < INT32_MAX && !ttisnil(luaH_getnum(t, n + 1))) n++;
  return n;
}
