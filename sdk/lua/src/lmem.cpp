// Every block of a state is allocated, resized and freed here, through the state's allocator.
#include "lmem.h"

#include <cstring>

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

// The result of a resize of block from oldsize to size: thrown when memory is short, else counted.
static void* counted(lua_State* L, void* result, lu_mem oldsize, lu_mem size) {
  if (result == NULL && size > 0) luaD_throw(L, LUA_ERRMEM);
  G(L)->nblocks -= oldsize;
  G(L)->nblocks += size;
  return result;
}

static void checksize(lua_State* L, lu_mem size) {
  if (size >= kMaxBlockSize) luaG_runerror(L, "memory allocation error: block too big");
}

void* luaM_growzeroed(lua_State* L, void* block, lu_mem oldsize, lu_mem size) {
  global_State* g = G(L);
  checksize(L, size);
  void* result;
  if (g->allocator == luaM_poolalloc) {
    result = luaM_poolgrowzeroed(static_cast<SmallBlockPool*>(g->allocdata), block, oldsize, size);
  } else {
    result = g->allocator(g->allocdata, block, oldsize, size, 0, L->bufhint);
    if (result != NULL) memset(static_cast<char*>(result) + oldsize, 0, size - oldsize);
  }
  return counted(L, result, oldsize, size);
}

void* luaM_reallocslow(lua_State* L, void* block, lu_mem oldsize, lu_mem size) {
  global_State* g = G(L);
  checksize(L, size);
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
  return counted(L, result, oldsize, size);
}
