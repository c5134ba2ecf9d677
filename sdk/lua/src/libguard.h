// Native library functions build their results in C++ containers; an
// allocation failure there becomes the runtime's memory error instead of an
// exception the runtime does not know.
#ifndef QFLUA_LIBGUARD_H
#define QFLUA_LIBGUARD_H

#include <new>
#include <stdexcept>

#include "ldo.h"
#include "lmem.h"
#include "lua.h"

namespace qflua {

// The largest string a library builds: the block limit of the allocator.
constexpr size_t kMaxResultSize = kMaxBlockSize - 1;

// Raises the runtime's "block too big" error when a result would pass the limit.
void CheckResultSize(lua_State* L, size_t size);

// Calls F; std::bad_alloc and std::length_error become a memory error (status 4).
template <lua_CFunction F>
int Guarded(lua_State* L) {
  try {
    return F(L);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  luaD_throw(L, LUA_ERRMEM);
}

}  // namespace qflua

#endif
