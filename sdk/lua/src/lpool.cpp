// Small-block pool behind the default allocator: scripts make many short strings, tables and
// closures, and one free list per size class serves them with a pointer pop and packs them tight.
#include "lpool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr size_t kPoolGranule = 16;  // class sizes are multiples of this; keeps blocks aligned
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

struct SmallBlockPool {
  FreeBlock* freeblocks[kPoolClasses];
  Slab* slabs;
  char* bump;  // the unused rest of the newest slab
  char* bumpend;
};

static inline bool pooled(size_t size) { return size > 0 && size <= kMaxPooledSize; }
static inline int classof(size_t size) { return static_cast<int>((size + kPoolGranule - 1) / kPoolGranule) - 1; }
static inline size_t classsize(int c) { return static_cast<size_t>(c + 1) * kPoolGranule; }

SmallBlockPool* luaM_newpool() {
  SmallBlockPool* pool = static_cast<SmallBlockPool*>(malloc(sizeof(SmallBlockPool)));
  if (pool == NULL) return NULL;
  memset(pool, 0, sizeof(*pool));
  return pool;
}

void luaM_freepool(SmallBlockPool* pool) {
  if (pool == NULL) return;
  for (Slab* s = pool->slabs; s != NULL;) {
    Slab* next = s->next;
    free(s);
    s = next;
  }
  free(pool);
}

static void* poolget(SmallBlockPool* pool, size_t size) {
  int c = classof(size);
  FreeBlock* b = pool->freeblocks[c];
  if (b != NULL) {
    pool->freeblocks[c] = b->next;
    return b;
  }
  size_t bytes = classsize(c);
  if (static_cast<size_t>(pool->bumpend - pool->bump) < bytes) {
    Slab* s = static_cast<Slab*>(malloc(kSlabSize));
    if (s == NULL) return NULL;
    s->next = pool->slabs;
    pool->slabs = s;
    pool->bump = reinterpret_cast<char*>(s + 1);
    pool->bumpend = reinterpret_cast<char*>(s) + kSlabSize;
  }
  void* block = pool->bump;
  pool->bump += bytes;
  return block;
}

static void poolput(SmallBlockPool* pool, void* block, size_t size) {
  int c = classof(size);
  FreeBlock* b = static_cast<FreeBlock*>(block);
  b->next = pool->freeblocks[c];
  pool->freeblocks[c] = b;
}

void* luaM_poolalloc(void* data, void* block, size_t oldsize, size_t newsize, size_t reserved, int bufhint) {
  (void)reserved;
  (void)bufhint;
  SmallBlockPool* pool = static_cast<SmallBlockPool*>(data);
  if (block == NULL) oldsize = 0;
  if (newsize == 0) {
    if (block == NULL) return NULL;
    if (pooled(oldsize)) poolput(pool, block, oldsize);
    else free(block);
    return NULL;
  }
  if (!pooled(oldsize) && !pooled(newsize)) return realloc(block, newsize);  // both large (or a new large block)
  if (block != NULL && pooled(oldsize) && pooled(newsize) && classof(oldsize) == classof(newsize)) return block;
  void* fresh = pooled(newsize) ? poolget(pool, newsize) : malloc(newsize);
  if (fresh == NULL) return NULL;
  if (block != NULL) {
    memcpy(fresh, block, oldsize < newsize ? oldsize : newsize);
    if (pooled(oldsize)) poolput(pool, block, oldsize);
    else free(block);
  }
  return fresh;
}

// Every block from the C library, with its size recorded before it and checked on each resize and free.

constexpr size_t kSizeHeader = 16;  // the recorded size, padded to keep the block aligned

[[noreturn]] static void wrongsize(size_t recorded, size_t given) {
  fprintf(stderr, "qflua: block of %zu bytes resized or freed as %zu bytes\n", recorded, given);
  abort();
}

void* luaM_checkedalloc(void* data, void* block, size_t oldsize, size_t newsize, size_t reserved, int bufhint) {
  (void)data;
  (void)reserved;
  (void)bufhint;
  char* raw = NULL;
  if (block != NULL) {
    raw = static_cast<char*>(block) - kSizeHeader;
    size_t recorded;
    memcpy(&recorded, raw, sizeof(recorded));
    if (recorded != oldsize) wrongsize(recorded, oldsize);
  }
  if (newsize == 0) {
    free(raw);
    return NULL;
  }
  char* fresh = static_cast<char*>(realloc(raw, newsize + kSizeHeader));
  if (fresh == NULL) return NULL;
  memcpy(fresh, &newsize, sizeof(newsize));
  return fresh + kSizeHeader;
}
