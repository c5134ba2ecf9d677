// The listing of compiled code.
#include "ldisasm.h"

#include <cstdio>

#include "lapi.h"
#include "lopcodes.h"

// Turns each instruction into one line of text, so a line's index in the result is its pc.
std::vector<std::string> luaP_listing(const Proto* f) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(f->sizecode));
  for (int pc = 0; pc < f->sizecode; pc++) {
    const Instruction i = luaP_general(f->code[pc]);
    const OpCode op = GET_OPCODE(i);
    char buf[64];
    // Keeps the table index in range; an unknown opcode still gets a line, so later indexes stay
    // right.
    if (op >= NUM_OPCODES) {
      snprintf(buf, sizeof(buf), "?%d", static_cast<int>(op));
    } else {
      const OpInfo& info = luaP_opinfo[op];
      switch (info.mode) {
        case iABC: snprintf(buf, sizeof(buf), "%s %d %d %d", info.name, GETARG_A(i), GETARG_B(i), GETARG_C(i)); break;
        case iABx: snprintf(buf, sizeof(buf), "%s %d %d", info.name, GETARG_A(i), GETARG_Bx(i)); break;
        case iAsBx: snprintf(buf, sizeof(buf), "%s %d %d", info.name, GETARG_A(i), GETARG_sBx(i)); break;
      }
    }
    lines.emplace_back(buf);
  }
  return lines;
}

const Proto* luaP_toproto(lua_State* L, int idx) {
  const TObject* o = luaA_indexobject(L, idx);
  // No value at idx and a native function both give NULL.
  if (o == NULL || !isLfunction(o)) return NULL;
  // The prototype still belongs to the closure, so the caller must not free it.
  return clvalue(o)->l.p;
}
