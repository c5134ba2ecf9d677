// The default allocator of a state: small blocks come from size classes carved out of large
// slabs (one free list per class), larger ones from the C library. Callers give the exact old
// size of every block, as luaM_realloc does; sanitizer builds check that instead of pooling.
#ifndef QF_LPOOL_H
#define QF_LPOOL_H

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QF_LUA_CHECKED_ALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_LUA_CHECKED_ALLOC 1
#endif
#endif

#include <cstdlib>
#include <cstring>

// Class sizes are multiples of this: the alignment of the widest member of any object (pointers,
// doubles); finer classes waste less of each block (a table header is 72 bytes, a short string 40).
constexpr size_t kPoolGranule = 8;
constexpr size_t kMaxPooledSize = 256;
constexpr int kPoolClasses = static_cast<int>(kMaxPooledSize / kPoolGranule);
constexpr size_t kSlabSize = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Slab {
  Slab* next;
  size_t pad;  // keeps the blocks after the header on a granule
};
static_assert(sizeof(Slab) % kPoolGranule == 0, "slab header keeps blocks aligned");

// A mapping freed by the state, kept faulted in for the next big block (a table or string table
// rebuilt every round would otherwise fault all its pages in again).
struct SpareMapping {
  void* base;
  size_t length;  // 0: the slot is empty
};
constexpr int kSpareMappings = 4;  // about the big blocks a state rebuilds at once: arrays, string table, texts

struct SmallBlockPool {
  FreeBlock* freeblocks[kPoolClasses];
  Slab* slabs;   // slabs taken one by one
  Slab* chunks;  // chunks of slabs taken at once, each linked through its first slab
  char* chunknext;  // the next slab of the newest chunk not yet handed out
  char* chunkend;
  size_t nslabs;  // slabs taken one by one so far
  char* bump;  // the unused rest of the newest slab
  char* bumpend;
  SpareMapping spares[kSpareMappings];
};

// A new, empty pool, or NULL when memory is short.
SmallBlockPool* luaM_newpool();
// Frees the pool and every slab it holds; blocks still in use go with them.
void luaM_freepool(SmallBlockPool* pool);
// The lua_Alloc contract with the pool as its data: resizes, allocates (block NULL) or frees (newsize 0).
void* luaM_poolalloc(void* pool, void* block, size_t oldsize, size_t newsize, size_t reserved, int bufhint);
// Takes a new slab and serves its first block of bytes from it; NULL when memory is short.
void* luaM_poolrefill(SmallBlockPool* pool, size_t bytes);
// Resizes a block that is larger than pooled before and after (block NULL: takes a new one); NULL
// when memory is short, the block then unchanged.
void* luaM_largeresize(SmallBlockPool* pool, void* block, size_t oldsize, size_t newsize);
// Frees a block larger than pooled.
void luaM_largefree(SmallBlockPool* pool, void* block, size_t size);
// luaM_poolresize for a block that grows (block NULL: a new one), with the bytes past oldsize
// zero: a mapping's fresh pages are so already, and only the rest is cleared.
void* luaM_poolgrowzeroed(SmallBlockPool* pool, void* block, size_t oldsize, size_t newsize);

// The pool's side of luaM_poolalloc, inline for luaM_realloc: the allocator behind nearly every block.
inline bool luaM_pooled(size_t size) { return size > 0 && size <= kMaxPooledSize; }
inline int luaM_poolclass(size_t size) { return static_cast<int>((size + kPoolGranule - 1) / kPoolGranule) - 1; }

// Takes b, the head of class c's free list, off it. Freed blocks are cold by the time they are
// taken again, so the next one is fetched now and the next allocation of the class finds it cached.
inline void luaM_poolpop(SmallBlockPool* pool, int c, FreeBlock* b) {
  FreeBlock* next = b->next;
  pool->freeblocks[c] = next;
  if (next != NULL) __builtin_prefetch(next, 1);
}

inline void* luaM_poolget(SmallBlockPool* pool, size_t size) {
  int c = luaM_poolclass(size);
  FreeBlock* b = pool->freeblocks[c];
  if (b != NULL) {
    luaM_poolpop(pool, c, b);
    return b;
  }
  size_t bytes = static_cast<size_t>(c + 1) * kPoolGranule;
  if (static_cast<size_t>(pool->bumpend - pool->bump) < bytes) return luaM_poolrefill(pool, bytes);
  void* block = pool->bump;
  pool->bump += bytes;
  return block;
}

inline void luaM_poolput(SmallBlockPool* pool, void* block, size_t size) {
  int c = luaM_poolclass(size);
  FreeBlock* b = static_cast<FreeBlock*>(block);
  b->next = pool->freeblocks[c];
  pool->freeblocks[c] = b;
}

inline void* luaM_poolresize(SmallBlockPool* pool, void* block, size_t oldsize, size_t newsize) {
  if (block == NULL) oldsize = 0;
  if (newsize == 0) {
    if (block == NULL) return NULL;
    if (luaM_pooled(oldsize)) luaM_poolput(pool, block, oldsize);
    else luaM_largefree(pool, block, oldsize);
    return NULL;
  }
  if (!luaM_pooled(oldsize) && !luaM_pooled(newsize)) return luaM_largeresize(pool, block, oldsize, newsize);  // both large (or a new large block)
  if (block != NULL && luaM_pooled(oldsize) && luaM_pooled(newsize) &&
      luaM_poolclass(oldsize) == luaM_poolclass(newsize))
    return block;
  void* fresh = luaM_pooled(newsize) ? luaM_poolget(pool, newsize) : luaM_largeresize(pool, NULL, 0, newsize);
  if (fresh == NULL) return NULL;
  if (block != NULL) {
    memcpy(fresh, block, oldsize < newsize ? oldsize : newsize);
    if (luaM_pooled(oldsize)) luaM_poolput(pool, block, oldsize);
    else luaM_largefree(pool, block, oldsize);
  }
  return fresh;
}

// The same contract straight on the C library, aborting when a block's old size is not the one it
// was given: the sanitizers then see every block, and every caller's sizes are checked.
void* luaM_checkedalloc(void* unused, void* block, size_t oldsize, size_t newsize, size_t reserved, int bufhint);

#endif
