// Instruction format and the opcode table.
#ifndef QF_LOPCODES_H
#define QF_LOPCODES_H

#include "lobject.h"

// Instructions are unsigned 32-bit words: OP bits 0-5, C bits 6-14, B bits 15-23, A bits 24-31;
// Bx is bits 6-23 and sBx = Bx - MAXARG_sBx.
enum OpMode { iABC, iABx, iAsBx };

#define SIZE_C 9
#define SIZE_B 9
#define SIZE_Bx (SIZE_C + SIZE_B)
#define SIZE_A 8
#define SIZE_OP 6

#define POS_C SIZE_OP
#define POS_B (POS_C + SIZE_C)
#define POS_Bx POS_C
#define POS_A (POS_B + SIZE_B)

#define MAXARG_Bx ((1 << SIZE_Bx) - 1)
#define MAXARG_sBx (MAXARG_Bx >> 1)
#define MAXARG_A ((1 << SIZE_A) - 1)
#define MAXARG_B ((1 << SIZE_B) - 1)
#define MAXARG_C ((1 << SIZE_C) - 1)

#define MASK1(n, p) ((~((~(Instruction)0) << (n))) << (p))
#define MASK0(n, p) (~MASK1(n, p))

#define GET_OPCODE(i) (static_cast<OpCode>(((i) >> POS_OP_) & MASK1(SIZE_OP, 0)))
#define POS_OP_ 0
#define SET_OPCODE(i, o) ((i) = (((i) & MASK0(SIZE_OP, 0)) | (static_cast<Instruction>(o) & MASK1(SIZE_OP, 0))))

#define GETARG_A(i) (static_cast<int>((i) >> POS_A))
#define SETARG_A(i, u) ((i) = (((i) & MASK0(SIZE_A, POS_A)) | ((static_cast<Instruction>(u) << POS_A) & MASK1(SIZE_A, POS_A))))
#define GETARG_B(i) (static_cast<int>(((i) >> POS_B) & MASK1(SIZE_B, 0)))
#define SETARG_B(i, b) ((i) = (((i) & MASK0(SIZE_B, POS_B)) | ((static_cast<Instruction>(b) << POS_B) & MASK1(SIZE_B, POS_B))))
#define GETARG_C(i) (static_cast<int>(((i) >> POS_C) & MASK1(SIZE_C, 0)))
#define SETARG_C(i, b) ((i) = (((i) & MASK0(SIZE_C, POS_C)) | ((static_cast<Instruction>(b) << POS_C) & MASK1(SIZE_C, POS_C))))
#define GETARG_Bx(i) (static_cast<int>(((i) >> POS_Bx) & MASK1(SIZE_Bx, 0)))
#define SETARG_Bx(i, b) ((i) = (((i) & MASK0(SIZE_Bx, POS_Bx)) | ((static_cast<Instruction>(b) << POS_Bx) & MASK1(SIZE_Bx, POS_Bx))))
#define GETARG_sBx(i) (GETARG_Bx(i) - MAXARG_sBx)
#define SETARG_sBx(i, b) SETARG_Bx((i), static_cast<unsigned int>((b) + MAXARG_sBx))

#define CREATE_ABC(o, a, b, c) \
  (static_cast<Instruction>(o) | (static_cast<Instruction>(a) << POS_A) | \
   (static_cast<Instruction>(b) << POS_B) | (static_cast<Instruction>(c) << POS_C))
#define CREATE_ABx(o, a, bc) \
  (static_cast<Instruction>(o) | (static_cast<Instruction>(a) << POS_A) | (static_cast<Instruction>(bc) << POS_Bx))

// A register-or-constant operand of MAXSTACK or more names constant (operand - MAXSTACK).
#define MAXINDEXRK (MAXARG_B - kMaxStack)
#define NO_REG MAXARG_A

// The one table of opcodes, in numbering order:
// X(name, mode, sets A, B is a register, B is register-or-constant, C is register-or-constant,
//   Bx is a constant index, is a test followed by a jump)
#define QF_LUA_OPCODES(X)                     \
  X(MOVE,      iABC,  1, 1, 0, 0, 0, 0)       \
  X(LOADK,     iABx,  1, 0, 0, 0, 1, 0)       \
  X(LOADBOOL,  iABC,  1, 0, 0, 0, 0, 0)       \
  X(LOADNIL,   iABC,  1, 1, 0, 0, 0, 0)       \
  X(GETUPVAL,  iABC,  1, 0, 0, 0, 0, 0)       \
  X(GETGLOBAL, iABx,  1, 0, 0, 0, 1, 0)       \
  X(GETTABLE,  iABC,  1, 1, 0, 1, 0, 0)       \
  X(SETGLOBAL, iABx,  0, 0, 0, 0, 1, 0)       \
  X(SETUPVAL,  iABC,  0, 0, 0, 0, 0, 0)       \
  X(SETTABLE,  iABC,  0, 0, 1, 1, 0, 0)       \
  X(NEWTABLE,  iABC,  1, 0, 0, 0, 0, 0)       \
  X(SELF,      iABC,  1, 1, 0, 1, 0, 0)       \
  X(ADD,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(SUB,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(MUL,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(DIV,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(BAND,      iABC,  1, 0, 1, 1, 0, 0)       \
  X(BOR,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(SHL,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(SHR,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(POW,       iABC,  1, 0, 1, 1, 0, 0)       \
  X(UNM,       iABC,  1, 1, 0, 0, 0, 0)       \
  X(NOT,       iABC,  1, 1, 0, 0, 0, 0)       \
  X(CONCAT,    iABC,  1, 1, 0, 1, 0, 0)       \
  X(JMP,       iAsBx, 0, 0, 0, 0, 0, 0)       \
  X(EQ,        iABC,  0, 0, 1, 1, 0, 1)       \
  X(LT,        iABC,  0, 0, 1, 1, 0, 1)       \
  X(LE,        iABC,  0, 0, 1, 1, 0, 1)       \
  X(TEST,      iABC,  1, 1, 0, 0, 0, 1)       \
  X(CALL,      iABC,  0, 0, 0, 0, 0, 0)       \
  X(TAILCALL,  iABC,  0, 0, 0, 0, 0, 0)       \
  X(RETURN,    iABC,  0, 0, 0, 0, 0, 0)       \
  X(FORLOOP,   iAsBx, 0, 0, 0, 0, 0, 0)       \
  X(TFORLOOP,  iABC,  0, 0, 0, 0, 0, 1)       \
  X(TFORPREP,  iAsBx, 0, 0, 0, 0, 0, 0)       \
  X(SETLIST,   iABx,  0, 0, 0, 0, 0, 0)       \
  X(SETLISTO,  iABx,  0, 0, 0, 0, 0, 0)       \
  X(CLOSE,     iABC,  0, 0, 0, 0, 0, 0)       \
  X(CLOSURE,   iABx,  1, 0, 0, 0, 0, 0)

// Forms of an instruction for operands of a kind known when its function is made: X(name,
// general form). luaP_specialize gives them after the code is checked; they keep the general
// form's operands and are never stored in a chunk, shown in a listing or read by the debug
// information, which see the general form (luaP_general).
#define QF_LUA_SPECIAL_OPCODES(X)                                                            \
  X(GETTABLE_KI, GETTABLE)  /* C a constant whole number from 1 to INT_MAX */               \
  X(GETTABLE_KS, GETTABLE)  /* C a constant string */                                       \
  X(SETTABLE_KI, SETTABLE)  /* B a constant whole number from 1 to INT_MAX */               \
  X(SETTABLE_KS, SETTABLE)  /* B a constant string */                                       \
  X(SETTABLE_RR, SETTABLE)  /* B and C registers */                                         \
  X(SELF_KS, SELF)          /* C a constant string */                                       \
  X(ADD_RK, ADD)            /* B a register, C a constant number */                         \
  X(ADD_KR, ADD)            /* B a constant number, C a register */                         \
  X(SUB_RK, SUB)                                                                            \
  X(MUL_RK, MUL)                                                                            \
  X(EQ_RKN, EQ)             /* B a register, C a constant number */                         \
  X(EQ_RKS, EQ)             /* B a register, C a constant string */                         \
  X(LT_RK, LT)                                                                              \
  X(LT_KR, LT)                                                                              \
  X(LE_RK, LE)                                                                              \
  X(LE_KR, LE)

enum OpCode {
#define QF_OP_ENUM(name, mode, sa, b, bk, ck, k, t) OP_##name,
  QF_LUA_OPCODES(QF_OP_ENUM)
#undef QF_OP_ENUM
  NUM_OPCODES,
  QF_SPECIAL_BEFORE_FIRST = NUM_OPCODES - 1,
#define QF_OP_SPECIAL_ENUM(name, general) OP_##name,
  QF_LUA_SPECIAL_OPCODES(QF_OP_SPECIAL_ENUM)
#undef QF_OP_SPECIAL_ENUM
  NUM_ALL_OPCODES
};
static_assert(NUM_ALL_OPCODES <= (1 << SIZE_OP), "every form fits the opcode field");

// Operand format of one opcode.
struct OpInfo {
  const char* name;
  OpMode mode;
  lu_byte setsA;
  lu_byte usesB;  // B is a register
  lu_byte bIsRK;
  lu_byte cIsRK;
  lu_byte bxIsK;
  lu_byte isTest;
};
extern const OpInfo luaP_opinfo[NUM_OPCODES];

// The general form of every opcode (itself for the general ones).
struct GeneralOpTable {
  lu_byte op[1 << SIZE_OP];  // (values past the forms map to themselves)
};
extern const GeneralOpTable luaP_generalops;
inline OpCode luaP_generalop(int op) { return static_cast<OpCode>(luaP_generalops.op[op]); }
inline Instruction luaP_general(Instruction i) {
  Instruction g = i;
  SET_OPCODE(g, luaP_generalop(GET_OPCODE(i)));
  return g;
}
// Gives f's instructions the special forms their operands allow; f's code is complete (compiled,
// or loaded and checked).
void luaP_specialize(Proto* f);

#define getOpMode(m) (luaP_opinfo[m].mode)
#define testTMode(m) (luaP_opinfo[m].isTest)

// Number of list items to accumulate before a SETLIST instruction (must be a power of 2).
#define LFIELDS_PER_FLUSH 32

#endif
