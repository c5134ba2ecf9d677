// Debug information, error positions and run-time error messages.
#ifndef QF_LDEBUG_H
#define QF_LDEBUG_H

#include "lstate.h"

#define pcRel(pc, p) (static_cast<int>((pc) - (p)->code) - 1)
#define getline_(f, pc) (((f)->lineinfo) ? (f)->lineinfo[pc] : 0)
#define resethookcount(L) (L->hookcount = L->basehookcount)

[[noreturn]] void luaG_typeerror(lua_State* L, const TObject* o, const char* opname);
[[noreturn]] void luaG_concaterror(lua_State* L, StkId p1, StkId p2);
[[noreturn]] void luaG_aritherror(lua_State* L, const TObject* p1, const TObject* p2);
[[noreturn]] void luaG_ordererror(lua_State* L, const TObject* p1, const TObject* p2);
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...);
[[noreturn]] void luaG_errormsg(lua_State* L);
// 1 when the code of the prototype passes the symbolic-execution check.
int luaG_checkcode(const Proto* pt);
int luaG_currentline(lua_State* L, CallInfo* ci);
// Runs the count and line hooks before the instruction at pc - 1.
void luaG_tracehook(lua_State* L, const Instruction* pc);

#endif
