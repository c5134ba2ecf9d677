// A listing of compiled code, for tests of the code generator and for tools.
#ifndef QF_LDISASM_H
#define QF_LDISASM_H

#include <string>
#include <vector>

#include "lobject.h"

// One line per instruction: the name, then A B C (iABC), A Bx (iABx) or A sBx (iAsBx).
std::vector<std::string> luaP_listing(const Proto* f);

// The prototype of the function value on the stack top, or NULL when it is not a script function.
const Proto* luaP_toproto(lua_State* L, int idx);

#endif
