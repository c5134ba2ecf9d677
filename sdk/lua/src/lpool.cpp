// Small-block pool behind the default allocator: scripts make many short strings, tables and
// closures, and one free list per size class serves them with a pointer pop and packs them tight.
#include "lpool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

SmallBlockPool* luaM_newpool() {
  SmallBlockPool* pool = static_cast<SmallBlockPool*>(malloc(sizeof(SmallBlockPool)));
  if (pool == NULL) return NULL;
  memset(pool, 0, sizeof(*pool));
  return pool;
}

static void freelist(Slab* s) {
  while (s != NULL) {
    Slab* next = s->next;
    free(s);
    s = next;
  }
}

void luaM_freepool(SmallBlockPool* pool) {
  if (pool == NULL) return;
  freelist(pool->slabs);
  freelist(pool->chunks);
  free(pool);
}

// Big tables and the string table are read at random: under small pages nearly every read of a
// block of megabytes misses the TLB, and each page first touched is a fault. Blocks of a megabyte
// or more are mapped on their own in whole huge pages, so that they also grow without a copy and go
// back to the system when freed.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedSize = size_t{1} << 20;

static size_t mappedlength(size_t size) { return (size + kHugePage - 1) & ~(kHugePage - 1); }

static bool mapped(size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  return size >= kMappedSize;
#else
  (void)size;
  return false;
#endif
}

#if defined(__linux__) && defined(MADV_HUGEPAGE)
static void* mapblock(size_t size) {
  void* p = mmap(NULL, mappedlength(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return NULL;
  madvise(p, mappedlength(size), MADV_HUGEPAGE);  // advice only
  return p;
}

static void* remapblock(void* block, size_t oldsize, size_t newsize) {
  if (mappedlength(oldsize) == mappedlength(newsize)) return block;
  void* p = mremap(block, mappedlength(oldsize), mappedlength(newsize), MREMAP_MAYMOVE);
  return p == MAP_FAILED ? NULL : p;
}

static void unmapblock(void* block, size_t size) { munmap(block, mappedlength(size)); }
#else
static void* mapblock(size_t) { return NULL; }
static void* remapblock(void*, size_t, size_t) { return NULL; }
static void unmapblock(void*, size_t) {}
#endif

void* luaM_largeresize(void* block, size_t oldsize, size_t newsize) {
  if (block == NULL) return mapped(newsize) ? mapblock(newsize) : malloc(newsize);
  bool oldmapped = mapped(oldsize);
  bool newmapped = mapped(newsize);
  if (oldmapped && newmapped) return remapblock(block, oldsize, newsize);
  if (!oldmapped && !newmapped) return realloc(block, newsize);
  void* fresh = newmapped ? mapblock(newsize) : malloc(newsize);
  if (fresh == NULL) return NULL;
  memcpy(fresh, block, oldsize < newsize ? oldsize : newsize);
  luaM_largefree(block, oldsize);
  return fresh;
}

void luaM_largefree(void* block, size_t size) {
  if (mapped(size)) unmapblock(block, size);
  else free(block);
}

// A state that has taken this many slabs makes many objects: further slabs come in chunks that
// fill a huge page, so that touching them faults once per chunk. Small states keep small pages.
constexpr size_t kSlabsBeforeChunks = 32;
constexpr size_t kSlabsPerChunk = kHugePage / kSlabSize;
static_assert(kSlabsPerChunk * kSlabSize == kHugePage, "slabs fill a chunk");

static Slab* newchunkslab(SmallBlockPool* pool) {
  if (pool->chunknext == pool->chunkend) {
    void* chunk = NULL;
    if (posix_memalign(&chunk, kHugePage, kHugePage) != 0) return NULL;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(chunk, kHugePage, MADV_HUGEPAGE);  // advice only
#endif
    Slab* first = static_cast<Slab*>(chunk);
    first->next = pool->chunks;
    pool->chunks = first;
    pool->chunknext = static_cast<char*>(chunk);
    pool->chunkend = pool->chunknext + kHugePage;
  }
  Slab* s = reinterpret_cast<Slab*>(pool->chunknext);
  pool->chunknext += kSlabSize;
  return s;
}

void* luaM_poolrefill(SmallBlockPool* pool, size_t bytes) {
  Slab* s;
  if (pool->nslabs < kSlabsBeforeChunks) {
    s = static_cast<Slab*>(malloc(kSlabSize));
    if (s == NULL) return NULL;
    s->next = pool->slabs;
    pool->slabs = s;
    pool->nslabs++;
  } else {
    s = newchunkslab(pool);
    if (s == NULL) return NULL;
  }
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
