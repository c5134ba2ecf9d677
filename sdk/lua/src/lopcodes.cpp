// The opcode table, generated from the one list in lopcodes.h.
#include "lopcodes.h"

const OpInfo luaP_opinfo[NUM_OPCODES] = {
#define QF_OP_INFO(name, mode, sa, b, bk, ck, k, t) {#name, mode, sa, b, bk, ck, k, t},
    QF_LUA_OPCODES(QF_OP_INFO)
#undef QF_OP_INFO
};
