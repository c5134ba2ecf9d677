// Debug information: stack levels, line numbers, variable names in messages, hooks, code checks.
#include "ldebug.h"

#include <cstdarg>
#include <cstring>

#include "ldo.h"
#include "lfunc.h"
#include "lopcodes.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "lvm.h"

// Answers questions about active calls and turns run-time errors into messages. lua_getstack picks
// a call record and leaves its index in lua_Debug; lua_getinfo, lua_getlocal and lua_setlocal turn
// the index back into the record, so it holds only while that call is active. Names come from
// reading bytecode: currentpc gives the instruction, lastsetter finds what filled a register and
// getobjname puts a name to it. The error functions end in luaG_errormsg, which throws.
// luaG_checkcode stands apart and tests a prototype without running it.
static const char* getfuncname(CallInfo* ci, const char** name);

static int currentpc(CallInfo* ci) {
  if (!isLua(ci)) return -1;  // function is not a script function?
  // savedpc points one past the current instruction, and pcRel takes that one off: savedpc at code
  // + 5 gives 4.
  return pcRel(ci->savedpc, ci_func(ci)->l.p);
}

int luaG_currentline(lua_State* L, CallInfo* ci) {
  (void)L;
  int pc = currentpc(ci);
  if (pc < 0) return -1;  // only active script functions have current-line information
  // Gives 0, not -1, when the prototype carries no line table.
  return getline_(ci_func(ci)->l.p, pc);
}

void luaG_tracehook(lua_State* L, const Instruction* pc) {
  lu_byte mask = L->hookmask;
  CallInfo* ci = L->ci;
  // Must be read before savedpc is overwritten: the line test below compares the previous position
  // with the new one.
  const Instruction* oldpc = ci->savedpc;
  ci->savedpc = pc;
  if (mask & LUA_MASKCOUNT) {
    if (--L->hookcount == 0) {
      resethookcount(L);
      luaD_callhook(L, LUA_HOOKCOUNT, -1);
    }
  }
  // Without a line table every line reads as 0, so only function entry and backward jumps give an
  // event.
  if (mask & LUA_MASKLINE) {
    Proto* p = ci_func(ci)->l.p;
    int npc = pcRel(pc, p);
    int newline = getline_(p, npc);
    // a new line, or a jump back (a loop), gives a line event
    if (npc == 0 || pc <= oldpc || newline != getline_(p, pcRel(oldpc, p)))
      luaD_callhook(L, LUA_HOOKLINE, newline);
  }
}

int lua_sethook(lua_State* L, lua_Hook func, int mask, int count) {
  // Either one missing turns both off, so a nonzero mask always comes with a hook.
  if (func == NULL || mask == 0) {  // turn off hooks?
    mask = 0;
    func = NULL;
  }
  L->hook = func;
  L->basehookcount = count;
  resethookcount(L);
  L->hookmask = static_cast<lu_byte>(mask);
  L->hookinit = 0;
  return 1;
}

lua_Hook lua_gethook(lua_State* L) { return L->hook; }
int lua_gethookmask(lua_State* L) { return L->hookmask; }
int lua_gethookcount(lua_State* L) { return L->basehookcount; }

// Level 0 is the running function. Lost tail calls take up levels too: with tailcalls = 1 in the
// running script function, level 1 goes to 0 and then -1, which is the lost call, while level 2
// ends at 0 on the record below.
int lua_getstack(lua_State* L, int level, lua_Debug* ar) {
  CallInfo* ci;
  for (ci = L->ci; level > 0 && ci > L->base_ci; ci--) {
    level--;
    if (!(ci->state & CI_C)) level -= ci->tailcalls;  // skip lost tail calls
  }
  if (level > 0 || ci == L->base_ci) return 0;  // there is no such level
  if (level < 0) {  // level is of a lost tail call
    // Index 0 is free to mark a lost tail call, because base_ci itself is refused as a level
    // above.
    ar->i_ci = 0;
  } else {
    ar->i_ci = static_cast<int>(ci - L->base_ci);
  }
  return 1;
}

static Proto* getluaproto(CallInfo* ci) { return (isLua(ci) ? ci_func(ci)->l.p : NULL); }

const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n) {
  CallInfo* ci = L->base_ci + ar->i_ci;
  Proto* fp = getluaproto(ci);
  if (!fp) return NULL;  // is a native function?
  const char* name = luaF_getlocalname(fp, n, currentpc(ci));
  if (name) {
    // Locals count from 1 and registers from 0, so local 1 is at ci->base.
    setobj2s(L->top, ci->base + (n - 1));
    incr_top(L);
  }
  return name;
}

const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n) {
  CallInfo* ci = L->base_ci + ar->i_ci;
  Proto* fp = getluaproto(ci);
  // The value is popped on every path, even when nothing is assigned. Its slot keeps the contents,
  // which is why the copy below can still read from L->top.
  L->top--;  // pop new value
  if (!fp) return NULL;  // is a native function?
  const char* name = luaF_getlocalname(fp, n, currentpc(ci));
  if (!name || name[0] == '(') return NULL;  // `(' starts private locals
  setobjs2s(ci->base + (n - 1), L->top);
  return name;
}

static void funcinfo(lua_Debug* ar, StkId func) {
  Closure* cl = clvalue(func);
  if (cl->c.isC) {
    ar->source = "=[C]";
    ar->linedefined = -1;
    ar->what = "C";
  } else {
    ar->source = getstr(cl->l.p->source);
    ar->linedefined = cl->l.p->lineDefined;
    ar->what = (ar->linedefined == 0) ? "main" : "Lua";
  }
  luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
}

// Finds a global name by raw equality, walking the node array from its end. A value stored under
// several names gets whichever comes first in that walk.
static const char* travglobals(lua_State* L, const TObject* o) {
  Table* g = hvalue(gt(L));
  int i = sizenode(g);
  while (i--) {
    Node* n = gnode(g, i);
    if (luaO_rawequalObj(o, gval(n)) && ttisstring(gkey(n))) return getstr(tsvalue(gkey(n)));
  }
  return NULL;
}

static void info_tailcall(lua_State* L, lua_Debug* ar) {
  (void)L;
  ar->name = ar->namewhat = "";
  ar->what = "tail";
  ar->linedefined = ar->currentline = -1;
  ar->source = "=(tail call)";
  luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
  ar->nups = 0;
}

// Handles the option letters in order. ci is NULL for a function that is not being called, which
// leaves it no current line and only a global name. An unknown letter sets the status to 0 but the
// rest are still handled.
static int getinfo(lua_State* L, const char* what, lua_Debug* ar, StkId f, CallInfo* ci) {
  int status = 1;
  for (; *what; what++) {
    switch (*what) {
      case 'S': funcinfo(ar, f); break;
      case 'l': ar->currentline = (ci) ? luaG_currentline(L, ci) : -1; break;
      case 'u': ar->nups = clvalue(f)->c.nupvalues; break;
      case 'n': {
        ar->namewhat = (ci) ? getfuncname(ci, &ar->name) : NULL;
        if (ar->namewhat == NULL) {
          // try to find a global name
          if ((ar->name = travglobals(L, f)) != NULL) {
            ar->namewhat = "global";
          } else {
            ar->namewhat = "";  // not found
          }
        }
        break;
      }
      // Stored above the top without raising it; status 2 tells lua_getinfo to do that.
      case 'f': setobj2s(L->top, f); status = 2; break;
      default: status = 0;  // invalid option
    }
  }
  return status;
}

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar) {
  int status = 1;
  if (*what == '>') {
    StkId f = L->top - 1;
    if (!ttisfunction(f)) luaG_runerror(L, "value for `lua_getinfo' is not a function");
    status = getinfo(L, what + 1, ar, f, NULL);
    // With `f' requested, the slot freed here holds the same function, so incr_top below simply
    // brings it back as the result.
    L->top--;  // pop function
  } else if (ar->i_ci != 0) {  // no tail call?
    CallInfo* ci = L->base_ci + ar->i_ci;
    status = getinfo(L, what, ar, ci->func, ci);
  } else {
    info_tailcall(L, ar);
  }
  if (status == 2) incr_top(L);
  return status;
}

// The instruction that last set register reg before lastpc, following forward jumps.
static Instruction lastsetter(const Proto* pt, int lastpc, int reg) {
  // Stays the answer when nothing sets the register; getobjname then finds no name for it.
  int last = pt->sizecode - 1;  // points to final return (a `neutral' instruction)
  for (int pc = 0; pc < lastpc; pc++) {
    const Instruction i = luaP_general(pt->code[pc]);
    const OpCode op = GET_OPCODE(i);
    if (op >= NUM_OPCODES) break;
    const int a = GETARG_A(i);
    switch (op) {
      case OP_LOADNIL:
        if (a <= reg && reg <= GETARG_B(i)) last = pc;
        break;
      case OP_CALL:
      case OP_TAILCALL:
        if (reg >= a) last = pc;  // results may overwrite every register from a on
        break;
      case OP_TFORLOOP:
        if (reg >= a + 2) last = pc;
        break;
      case OP_JMP: {
        int dest = pc + 1 + GETARG_sBx(i);
        // The loop's pc++ lands on dest: at pc 4 with sBx 3, dest is 8 and pc becomes 7. A jump
        // back, or past lastpc, is ignored and the scan goes straight on.
        if (pc < dest && dest <= lastpc) pc = dest - 1;  // do the jump
        break;
      }
      case OP_CLOSURE: {
        int bx = GETARG_Bx(i);
        if (a == reg) last = pc;
        // These describe captured variables and write no register, though a MOVE among them would
        // look like a write.
        if (bx < pt->sizep && pt->p[bx]) pc += pt->p[bx]->nups;  // skip the upvalue pseudo-instructions
        break;
      }
      case OP_SELF:
        if (reg == a || reg == a + 1) last = pc;
        break;
      default:
        if (luaP_opinfo[op].setsA && !luaP_opinfo[op].isTest && a == reg) last = pc;
        break;
    }
  }
  return luaP_general(pt->code[last]);
}

// Constant operands are numbered from MAXSTACK up. A key held in a register, or a constant that is
// not a string, gives "?".
static const char* kname(Proto* p, int c) {
  c = c - MAXSTACK;
  if (c >= 0 && c < p->sizek && ttisstring(&p->k[c])) return svalue(&p->k[c]);
  return "?";
}

// Names the value in register stackpos at the current instruction: first as an active local, then
// by the instruction that loaded it. Sets *name and returns the kind of name, or returns NULL.
static const char* getobjname(CallInfo* ci, int stackpos, const char** name) {
  if (!isLua(ci)) return NULL;  // a native function
  Proto* p = ci_func(ci)->l.p;
  int pc = currentpc(ci);
  *name = luaF_getlocalname(p, stackpos + 1, pc);
  if (*name) return "local";  // is a local?
  Instruction i = lastsetter(p, pc, stackpos);  // try symbolic execution
  switch (GET_OPCODE(i)) {
    case OP_GETGLOBAL: {
      int g = GETARG_Bx(i);  // global index
      if (g < p->sizek && ttisstring(&p->k[g])) {
        *name = svalue(&p->k[g]);
        return "global";
      }
      break;
    }
    case OP_MOVE: {
      int a = GETARG_A(i);
      int b = GETARG_B(i);  // move from `b' to `a'
      // Requiring b < a makes each recursive step go to a lower register, so the recursion must
      // end.
      if (a == stackpos && b < a) return getobjname(ci, b, name);  // get name for `b'
      break;
    }
    case OP_GETTABLE: {
      if (GETARG_A(i) != stackpos) break;
      *name = kname(p, GETARG_C(i));
      return "field";
    }
    case OP_SELF: {
      // SELF also fills a + 1, but only register a is named as the method.
      if (GETARG_A(i) != stackpos) break;
      *name = kname(p, GETARG_C(i));
      return "method";
    }
    default: break;
  }
  return NULL;  // no useful name found
}

static const char* getfuncname(CallInfo* ci, const char** name) {
  // After a tail call the record below is no longer the direct caller, so its code would give a
  // wrong name.
  if ((isLua(ci) && ci->tailcalls > 0) || !isLua(ci - 1)) return NULL;  // calling function is not a script function?
  ci--;  // calling function
  // The caller's savedpc has moved past its call, so currentpc gives the call itself, whose A is
  // the register of the called function.
  Instruction i = luaP_general(ci_func(ci)->l.p->code[currentpc(ci)]);
  if (GET_OPCODE(i) == OP_CALL || GET_OPCODE(i) == OP_TAILCALL) return getobjname(ci, GETARG_A(i), name);
  return NULL;  // no useful name can be found
}

// Only ANSI way to check whether a pointer points to an array.
static int isinstack(CallInfo* ci, const TObject* o) {
  for (StkId p = ci->base; p < ci->top; p++) {
    if (o == p) return 1;
  }
  return 0;
}

// For a nil global foo being called, the message is: attempt to call global `foo' (a nil value).
void luaG_typeerror(lua_State* L, const TObject* o, const char* op) {
  const char* name = NULL;
  const char* t = luaT_typenames[ttype(o)];
  const char* kind = (isinstack(L->ci, o)) ? getobjname(L->ci, static_cast<int>(o - L->base), &name) : NULL;
  if (kind) luaG_runerror(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, t);
  luaG_runerror(L, "attempt to %s a %s value", op, t);
}

void luaG_concaterror(lua_State* L, StkId p1, StkId p2) {
  if (ttisstring(p1)) p1 = p2;
  luaG_typeerror(L, p1, "concatenate");
}

void luaG_aritherror(lua_State* L, const TObject* p1, const TObject* p2) {
  TObject temp;
  // Blames the first operand that does not convert to a number; if p1 converts, the fault is in
  // p2.
  if (luaV_tonumber(p1, &temp) == NULL) p2 = p1;  // first operand is wrong?  now second is wrong too
  luaG_typeerror(L, p2, "perform arithmetic on");
}

void luaG_ordererror(lua_State* L, const TObject* p1, const TObject* p2) {
  const char* t1 = luaT_typenames[ttype(p1)];
  const char* t2 = luaT_typenames[ttype(p2)];
  if (strcmp(t1, t2) == 0) luaG_runerror(L, "attempt to compare two %s values", t1);
  luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}

// Pushes a second string above msg, and only for a script function. luaG_runerror tests the same
// condition before it drops the lower one.
static void addinfo(lua_State* L, const char* msg) {
  CallInfo* ci = L->ci;
  if (isLua(ci)) {  // is a script function?
    char buff[LUA_IDSIZE];  // add file:line information
    int line = luaG_currentline(L, ci);
    luaO_chunkid(buff, getstr(getluaproto(ci)->source), LUA_IDSIZE);
    luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
  }
}

// Expects the error value on the stack top. A handler replaces it with its single result, which
// luaD_seterrorobj later picks up from the top.
void luaG_errormsg(lua_State* L) {
  if (L->errfunc != 0) {  // is there an error handling function?
    // errfunc is kept as an offset, since the stack may have been reallocated after it was set.
    StkId errfunc = restorestack(L, L->errfunc);
    if (!ttisfunction(errfunc)) luaD_throw(L, LUA_ERRERR);
    setobjs2s(L->top, L->top - 1);  // move argument
    setobjs2s(L->top - 1, errfunc);  // push function
    incr_top(L);
    luaD_call(L, L->top - 2, 1);  // call it
  }
  luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  if (isLua(L->ci)) {
    addinfo(L, msg);
    setobjs2s(L->top - 2, L->top - 1);  // keep only the message with its position
    L->top--;
  }
  luaG_errormsg(L);
}

// Code check for loaded chunks: every operand stays inside the frame, the constants and the code.
#define check(x) \
  do {                \
    if (!(x)) return 0; \
  } while (0)

// Below MAXSTACK r is a register, from there up a constant: MAXSTACK + 3 needs sizek of at least
// 4.
static int checkRK(const Proto* pt, int r) {
  if (r < MAXSTACK) return r < pt->maxstacksize;
  return r - MAXSTACK < pt->sizek;
}

int luaG_checkcode(const Proto* pt) {
  const int maxstack = pt->maxstacksize;
  check(maxstack <= MAXSTACK);
  // A vararg function needs one more slot for its `arg' table: 2 parameters need a frame of at
  // least 3.
  check(pt->numparams + pt->is_vararg <= maxstack);
  check(pt->sizecode > 0);
  check(pt->sizelineinfo == pt->sizecode || pt->sizelineinfo == 0);
  check(pt->sizeupvalues == pt->nups || pt->sizeupvalues == 0);
  // Keeps execution from running off the end, and gives lastsetter its neutral instruction.
  check(GET_OPCODE(pt->code[pt->sizecode - 1]) == OP_RETURN);
  for (int pc = 0; pc < pt->sizecode; pc++) {
    const Instruction i = pt->code[pc];
    const int op = GET_OPCODE(i);
    check(op < NUM_OPCODES);
    const OpInfo& info = luaP_opinfo[op];
    const int a = GETARG_A(i);
    const int b = GETARG_B(i);
    const int c = GETARG_C(i);
    if (op != OP_JMP) check(a < maxstack);
    if (info.mode == iABC) {
      if (info.usesB) check(b < maxstack);
      if (info.bIsRK) check(checkRK(pt, b));
      if (info.cIsRK) check(checkRK(pt, c));
    } else if (info.mode == iABx) {
      if (info.bxIsK) check(GETARG_Bx(i) < pt->sizek);
    } else {
      // Jumps count from the next instruction: at pc 4, sBx -3 leads to 2.
      int dest = pc + 1 + GETARG_sBx(i);
      check(0 <= dest && dest < pt->sizecode);
    }
    if (info.isTest) {
      // A test is paired with the jump that follows it, so that jump has to exist.
      check(pc + 1 < pt->sizecode);
      check(GET_OPCODE(pt->code[pc + 1]) == OP_JMP);
    }
    switch (op) {
      case OP_LOADBOOL: if (c) check(pc + 2 < pt->sizecode); break;
      case OP_LOADNIL: check(a <= b); break;
      case OP_GETUPVAL:
      case OP_SETUPVAL: check(b < pt->nups); break;
      case OP_GETGLOBAL:
      case OP_SETGLOBAL: check(ttisstring(&pt->k[GETARG_Bx(i)])); break;
      case OP_SELF: check(a + 1 < maxstack); break;
      case OP_CONCAT: check(b < c && c < maxstack); break;
      case OP_CALL:
      case OP_TAILCALL:
        // b counts the function and its arguments, registers a to a + b - 1; 0 means they reach up
        // to the top. c is the number of results plus one.
        if (b > 0) check(a + b <= maxstack);
        if (c > 1) check(a + c - 1 <= maxstack);
        break;
      case OP_RETURN: if (b > 0) check(a + b - 1 <= maxstack); break;
      case OP_FORLOOP: check(a + 2 < maxstack); break;
      case OP_TFORLOOP: check(a + c + 6 <= maxstack); break;
      case OP_TFORPREP: check(a + 1 < maxstack); break;
      case OP_SETLIST: check(a + (GETARG_Bx(i) & (LFIELDS_PER_FLUSH - 1)) + 1 < maxstack); break;
      case OP_CLOSE: break;
      case OP_CLOSURE: {
        int bx = GETARG_Bx(i);
        check(bx < pt->sizep && pt->p[bx] != NULL);
        int nup = pt->p[bx]->nups;
        // The nup words after a CLOSURE say where each upvalue comes from: an upvalue of this
        // function or one of its registers.
        check(pc + nup < pt->sizecode);
        for (int j = 1; j <= nup; j++) {
          const Instruction u = pt->code[pc + j];
          const int uop = GET_OPCODE(u);
          check(uop == OP_GETUPVAL || uop == OP_MOVE);
          if (uop == OP_GETUPVAL) check(GETARG_B(u) < pt->nups);
          else check(GETARG_B(u) < maxstack);
        }
        break;
      }
      default: break;
    }
  }
  return 1;
}
