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

struct SmallBlockPool;

// A new, empty pool, or NULL when memory is short.
SmallBlockPool* luaM_newpool();
// Frees the pool and every slab it holds; blocks still in use go with them.
void luaM_freepool(SmallBlockPool* pool);
// The lua_Alloc contract with the pool as its data: resizes, allocates (block NULL) or frees (newsize 0).
void* luaM_poolalloc(void* pool, void* block, size_t oldsize, size_t newsize, size_t reserved, int bufhint);
// The same contract straight on the C library, aborting when a block's old size is not the one it
// was given: the sanitizers then see every block, and every caller's sizes are checked.
void* luaM_checkedalloc(void* unused, void* block, size_t oldsize, size_t newsize, size_t reserved, int bufhint);

#endif
