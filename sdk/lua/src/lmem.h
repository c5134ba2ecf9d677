// The one memory primitive and its helpers.
#ifndef QF_LMEM_H
#define QF_LMEM_H

#include "lobject.h"
#include "lpool.h"
#include "lstate.h"

#define MEMERRMSG "not enough memory"
constexpr size_t kMaxBlockSize = 0xFFFFFFFDu;  // largest block the allocator is asked for

// Every resize, allocation (block NULL) and free (size 0) of a state's blocks; the out-of-line
// general case of luaM_realloc.
void* luaM_reallocslow(lua_State* L, void* block, lu_mem oldsize, lu_mem size);

// The state's allocator on block, counting the change in G(L)->nblocks; throws when memory is
// short. New and freed small blocks of the default pool are taken inline: nearly every table,
// closure and string is one.
inline void* luaM_realloc(lua_State* L, void* block, lu_mem oldsize, lu_mem size) {
  global_State* g = G(L);
  if (g->allocator == luaM_poolalloc) {
    SmallBlockPool* pool = static_cast<SmallBlockPool*>(g->allocdata);
    if (block == NULL) {
      if (luaM_pooled(size)) {
        int c = luaM_poolclass(size);
        FreeBlock* b = pool->freeblocks[c];
        if (b != NULL) {
          luaM_poolpop(pool, c, b);
          g->nblocks -= oldsize;
          g->nblocks += size;
          return b;
        }
      }
    } else if (size == 0 && luaM_pooled(oldsize)) {
      luaM_poolput(pool, block, oldsize);
      g->nblocks -= oldsize;
      return NULL;
    }
  }
  return luaM_reallocslow(L, block, oldsize, size);
}
// luaM_realloc for a block that grows (block NULL: a new one), with the bytes past oldsize zero.
void* luaM_growzeroed(lua_State* L, void* block, lu_mem oldsize, lu_mem size);
void* luaM_growaux(lua_State* L, void* block, int* size, int size_elem, int limit, const char* errormsg);

#define luaM_free(L, b, s) luaM_realloc(L, (b), (s), 0)
#define luaM_freelem(L, b) luaM_realloc(L, (b), sizeof(*(b)), 0)
#define luaM_freearray(L, b, n, t) luaM_realloc(L, (b), static_cast<lu_mem>(n) * sizeof(t), 0)
#define luaM_malloc(L, t) luaM_realloc(L, NULL, 0, (t))
#define luaM_new(L, t) static_cast<t*>(luaM_malloc(L, sizeof(t)))
#define luaM_newvector(L, n, t) static_cast<t*>(luaM_malloc(L, static_cast<lu_mem>(n) * sizeof(t)))
#define luaM_growvector(L, v, nelems, size, t, limit, e) \
  if (((nelems) + 1) > (size)) ((v) = static_cast<t*>(luaM_growaux(L, v, &(size), sizeof(t), limit, e)))
#define luaM_reallocvector(L, v, oldn, n, t) \
  ((v) = static_cast<t*>(luaM_realloc(L, v, static_cast<lu_mem>(oldn) * sizeof(t), static_cast<lu_mem>(n) * sizeof(t))))

#endif
