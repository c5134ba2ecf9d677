// Every block of a state is allocated, resized and freed here, through the state's allocator.
#include "lmem.h"

#include "ldebug.h"
#include "ldo.h"
#include "lpool.h"
#include "lstate.h"

constexpr int kMinSizeArray = 4;

void* luaM_growaux(lua_State* L, void* block, int* size, int size_elems, int limit, const char* errormsg) {
  int newsize;
  if (*size >= limit / 2) {  // cannot double it?
    if (*size >= limit - kMinSizeArray) luaG_runerror(L, "%s", errormsg);
    newsize = limit;  // still have at least kMinSizeArray free places
  } else {
    newsize = (*size) * 2;
    if (newsize < kMinSizeArray) newsize = kMinSizeArray;
  }
  void* newblock = luaM_realloc(L, block, static_cast<lu_mem>(*size) * size_elems,
                                static_cast<lu_mem>(newsize) * size_elems);
  *size = newsize;
  return newblock;
}

void* luaM_reallocslow(lua_State* L, void* block, lu_mem oldsize, lu_mem size) {
  global_State* g = G(L);
  if (size >= kMaxBlockSize) luaG_runerror(L, "memory allocation error: block too big");
  void* result;
  if (g->allocator == luaM_poolalloc) {  // the default allocator: new and freed small blocks inline
    SmallBlockPool* pool = static_cast<SmallBlockPool*>(g->allocdata);
    if (block == NULL && luaM_pooled(size)) {
      result = luaM_poolget(pool, size);
    } else if (block != NULL && size == 0 && luaM_pooled(oldsize)) {
      luaM_poolput(pool, block, oldsize);
      result = NULL;
    } else {
      result = luaM_poolresize(pool, block, oldsize, size);
    }
  } else {
    result = g->allocator(g->allocdata, block, oldsize, size, 0, L->bufhint);
  }
  if (result == NULL && size > 0) luaD_throw(L, LUA_ERRMEM);
  g->nblocks -= oldsize;
  g->nblocks += size;
  return result;
}
