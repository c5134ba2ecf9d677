// Small-block pool behind the default allocator: scripts make many short strings, tables and
// closures, and one free list per size class serves them with a pointer pop and packs them tight.
#include "lpool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void* luaM_poolrefill(SmallBlockPool* pool, size_t bytes) {
  Slab* s = static_cast<Slab*>(malloc(kSlabSize));
  if (s == NULL) return NULL;
  s->next = pool->slabs;
  pool->slabs = s;
  pool->bump = reinterpret_cast<char*>(s + 1) + bytes;
  pool->bumpend = reinterpret_cast<char*>(s) + kSlabSize;
  return s + 1;
}

void* luaM_poolalloc(void* data, void* block, size_t oldsize, size_t newsize, size_t reserved, int bufhint) {
  (void)reserved;
  (void)bufhint;
  return luaM_poolresize(static_cast<SmallBlockPool*>(data), block, oldsize, newsize);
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
