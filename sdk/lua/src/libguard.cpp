// Size checks shared by the libraries that build results natively.
#include "libguard.h"

#include "lauxlib.h"

namespace qflua {

void CheckResultSize(lua_State* L, size_t size) {
  if (size > kMaxResultSize) luaL_error(L, "memory allocation error: block too big");
}

}  // namespace qflua
