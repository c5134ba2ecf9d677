// The opcode table, generated from the one list in lopcodes.h, and the special forms.
#include "lopcodes.h"

#include <climits>

const OpInfo luaP_opinfo[NUM_OPCODES] = {
#define QF_OP_INFO(name, mode, sa, b, bk, ck, k, t) {#name, mode, sa, b, bk, ck, k, t},
    QF_LUA_OPCODES(QF_OP_INFO)
#undef QF_OP_INFO
};

static constexpr GeneralOpTable generalops() {
  GeneralOpTable t{};
  for (int o = 0; o < (1 << SIZE_OP); o++) t.op[o] = static_cast<lu_byte>(o);
#define QF_OP_GENERAL(name, general) t.op[OP_##name] = OP_##general;
  QF_LUA_SPECIAL_OPCODES(QF_OP_GENERAL)
#undef QF_OP_GENERAL
  return t;
}
constexpr GeneralOpTable luaP_generalops = generalops();

// The constant a register-or-constant operand names, or NULL for a register.
static const TObject* constantof(const Proto* f, int rk) { return rk >= MAXSTACK ? &f->k[rk - MAXSTACK] : NULL; }

static bool isnumber(const TObject* o) { return o != NULL && ttisnumber(o); }

// A whole number that indexes an array part: 1 to INT_MAX.
static bool isarrayindex(const TObject* o) {
  if (!isnumber(o)) return false;
  lua_Number n = nvalue(o);
  return n >= 1 && n <= INT_MAX && n == static_cast<lua_Number>(static_cast<int>(n));
}

static bool isstring(const TObject* o) { return o != NULL && ttisstring(o); }

// The forms of the operations on numbers: a register and a constant, a constant and a register
// (the general form itself where there is none).
struct NumberForms {
  OpCode general;
  OpCode registerconstant;
  OpCode constantregister;
};
constexpr NumberForms kNumberForms[] = {
    {OP_ADD, OP_ADD_RK, OP_ADD_KR}, {OP_SUB, OP_SUB_RK, OP_SUB}, {OP_MUL, OP_MUL_RK, OP_MUL},
    {OP_LT, OP_LT_RK, OP_LT_KR},    {OP_LE, OP_LE_RK, OP_LE_KR},
};

// The special form of i, or its own opcode.
static int specialop(const Proto* f, Instruction i) {
  const int op = GET_OPCODE(i);
  if (getOpMode(op) != iABC) return op;
  // B and C name constants only where they are register-or-constant operands
  const TObject* kb = luaP_opinfo[op].bIsRK ? constantof(f, GETARG_B(i)) : NULL;
  const TObject* kc = luaP_opinfo[op].cIsRK ? constantof(f, GETARG_C(i)) : NULL;
  switch (op) {
    case OP_GETTABLE:
      if (isarrayindex(kc)) return OP_GETTABLE_KI;
      if (isstring(kc)) return OP_GETTABLE_KS;
      return op;
    case OP_SETTABLE:
      if (isarrayindex(kb)) return OP_SETTABLE_KI;
      if (isstring(kb)) return OP_SETTABLE_KS;
      if (kb == NULL && kc == NULL) return OP_SETTABLE_RR;
      return op;
    case OP_SELF: return isstring(kc) ? OP_SELF_KS : op;
    case OP_EQ:
      if (kb != NULL) return op;
      if (isnumber(kc)) return OP_EQ_RKN;
      if (isstring(kc)) return OP_EQ_RKS;
      return op;
    default: break;
  }
  for (const NumberForms& forms : kNumberForms) {
    if (op != forms.general) continue;
    if (kb == NULL && isnumber(kc)) return forms.registerconstant;
    if (isnumber(kb) && kc == NULL) return forms.constantregister;
  }
  return op;
}

void luaP_specialize(Proto* f) {
  for (int pc = 0; pc < f->sizecode; pc++) {
    Instruction& i = f->code[pc];
    if (GET_OPCODE(i) == OP_CLOSURE) {  // the upvalues' pseudo-instructions follow: not code
      pc += f->p[GETARG_Bx(i)]->nups;
      continue;
    }
    SET_OPCODE(i, specialop(f, i));
  }
}
