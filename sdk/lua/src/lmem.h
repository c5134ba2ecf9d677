// The one memory primitive and its helpers.
#ifndef QF_LMEM_H
#define QF_LMEM_H

#include "lobject.h"

#define MEMERRMSG "not enough memory"
constexpr size_t kMaxBlockSize = 0xFFFFFFFDu;  // largest block the allocator is asked for

void* luaM_realloc(lua_State* L, void* oldblock, lu_mem oldsize, lu_mem size);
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
