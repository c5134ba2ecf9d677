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

static void freespares(SmallBlockPool* pool);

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
  freespares(pool);
  free(pool);
}

// Big tables and the string table are read at random: under small pages nearly every read of a
// block of megabytes misses the TLB, and each page first touched is a fault. Blocks of a megabyte
// or more are mapped on their own in whole huge pages, so that they also grow without a copy; a few
// freed ones are kept, already faulted in, for the next big blocks.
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
// Larger freed mappings go back to the system: a state keeps at most this much per spare.
constexpr size_t kMaxSpareLength = size_t{64} << 20;

// A spare mapping of at least length bytes, cut down to length, or NULL.
static void* takespare(SmallBlockPool* pool, size_t length) {
  SpareMapping* best = NULL;
  for (SpareMapping& s : pool->spares) {
    if (s.length >= length && (best == NULL || s.length < best->length)) best = &s;
  }
  if (best == NULL) return NULL;
  void* p = best->base;
  if (best->length > length) munmap(static_cast<char*>(p) + length, best->length - length);
  best->length = 0;
  return p;
}

// Keeps a freed mapping as a spare in place of the smallest one, when it is larger; unmaps the other.
static void keepspare(SmallBlockPool* pool, void* base, size_t length) {
  SpareMapping* smallest = &pool->spares[0];
  for (SpareMapping& s : pool->spares) {
    if (s.length < smallest->length) smallest = &s;
  }
  if (length > kMaxSpareLength || smallest->length >= length) {
    munmap(base, length);
    return;
  }
  if (smallest->length != 0) munmap(smallest->base, smallest->length);
  smallest->base = base;
  smallest->length = length;
}

// A mapping for a new block; *zerofrom is 0 for fresh pages (the system's are zero) and size for
// a spare, whose bytes are left from its last block.
static void* mapblock(SmallBlockPool* pool, size_t size, size_t* zerofrom) {
  *zerofrom = size;
  void* spare = takespare(pool, mappedlength(size));
  if (spare != NULL) return spare;
  void* p = mmap(NULL, mappedlength(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return NULL;
  madvise(p, mappedlength(size), MADV_HUGEPAGE);  // advice only
  *zerofrom = 0;
  return p;
}

// *zerofrom: the end of the old mapping when the system added fresh pages after it, else newsize.
static void* remapblock(SmallBlockPool* pool, void* block, size_t oldsize, size_t newsize, size_t* zerofrom) {
  *zerofrom = newsize;
  if (mappedlength(oldsize) == mappedlength(newsize)) return block;
  if (newsize > oldsize) {  // copying into pages faulted in already beats faulting the new ones
    void* spare = takespare(pool, mappedlength(newsize));
    if (spare != NULL) {
      memcpy(spare, block, oldsize);
      keepspare(pool, block, mappedlength(oldsize));
      return spare;
    }
  }
  void* p = mremap(block, mappedlength(oldsize), mappedlength(newsize), MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return NULL;
  if (newsize > oldsize) *zerofrom = mappedlength(oldsize);
  return p;
}

static void unmapblock(SmallBlockPool* pool, void* block, size_t size) { keepspare(pool, block, mappedlength(size)); }

static void freespares(SmallBlockPool* pool) {
  for (SpareMapping& s : pool->spares) {
    if (s.length != 0) munmap(s.base, s.length);
  }
}
#else
static void* mapblock(SmallBlockPool*, size_t, size_t*) { return NULL; }
static void* remapblock(SmallBlockPool*, void*, size_t, size_t, size_t*) { return NULL; }
static void unmapblock(SmallBlockPool*, void*, size_t) {}
static void freespares(SmallBlockPool*) {}
#endif

// luaM_largeresize, setting *zerofrom to the offset from which the block is known to be zero
// (newsize when nothing past the kept bytes is).
static void* largeresize(SmallBlockPool* pool, void* block, size_t oldsize, size_t newsize, size_t* zerofrom) {
  *zerofrom = newsize;
  if (block == NULL) return mapped(newsize) ? mapblock(pool, newsize, zerofrom) : malloc(newsize);
  bool oldmapped = mapped(oldsize);
  bool newmapped = mapped(newsize);
  if (oldmapped && newmapped) return remapblock(pool, block, oldsize, newsize, zerofrom);
  if (!oldmapped && !newmapped) return realloc(block, newsize);
  size_t unused;
  void* fresh = newmapped ? mapblock(pool, newsize, &unused) : malloc(newsize);
  if (fresh == NULL) return NULL;
  memcpy(fresh, block, oldsize < newsize ? oldsize : newsize);
  luaM_largefree(pool, block, oldsize);
  return fresh;
}

void* luaM_largeresize(SmallBlockPool* pool, void* block, size_t oldsize, size_t newsize) {
  size_t unused;
  return largeresize(pool, block, oldsize, newsize, &unused);
}

void* luaM_poolgrowzeroed(SmallBlockPool* pool, void* block, size_t oldsize, size_t newsize) {
  if (block == NULL) oldsize = 0;
  size_t zerofrom = newsize;
  void* p = luaM_pooled(oldsize) || luaM_pooled(newsize) ? luaM_poolresize(pool, block, oldsize, newsize)
                                                         : largeresize(pool, block, oldsize, newsize, &zerofrom);
  if (p != NULL && zerofrom > oldsize) memset(static_cast<char*>(p) + oldsize, 0, zerofrom - oldsize);
  return p;
}

void luaM_largefree(SmallBlockPool* pool, void* block, size_t size) {
  if (mapped(size)) unmapblock(pool, block, size);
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
