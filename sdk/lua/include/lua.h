// The script runtime's native interface: the only way the engine reaches a script state.
#ifndef QF_LUA_H
#define QF_LUA_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The text lua_version returns.
#define LUA_VERSION "Lua 5.0.2"
#define LUA_COPYRIGHT "runtime of the Quorvel engine"
#define LUA_AUTHORS ""

// Option for multiple returns in lua_call / lua_pcall.
#define LUA_MULTRET (-1)

// Pseudo-indices.
#define LUA_REGISTRYINDEX (-10000)
#define LUA_GLOBALSINDEX (-10001)
// Upvalues count from 1 and lie just below the globals index: lua_upvalueindex(1) is -10002.
#define lua_upvalueindex(i) (LUA_GLOBALSINDEX - (i))
// Registry slot n (n >= 1) addressed directly: the value the registry holds under integer key n.
#define LUA_REFINDEXBASE (-40000)
// lua_refindex(3) is -40003, which the index lookup turns back into registry key 3.
#define lua_refindex(n) (LUA_REFINDEXBASE - (n))

// Error codes of lua_load, lua_pcall and lua_resume.
#define LUA_ERRRUN 1
#define LUA_ERRFILE 2
#define LUA_ERRSYNTAX 3
#define LUA_ERRMEM 4
// The error handler passed to lua_pcall failed itself.
#define LUA_ERRERR 5

struct lua_State;
typedef struct lua_State lua_State;

// A native function finds its arguments from index 1 up and returns how many values on top of the
// stack are its results.
typedef int (*lua_CFunction)(lua_State* L);

// Functions that read and write blocks when loading and dumping chunks.
typedef const char* (*lua_Chunkreader)(lua_State* L, void* ud, size_t* sz);
typedef int (*lua_Chunkwriter)(lua_State* L, const void* p, size_t sz, void* ud);

// Basic types.
#define LUA_TNONE (-1)
#define LUA_TNIL 0
#define LUA_TBOOLEAN 1
#define LUA_TLIGHTUSERDATA 2
#define LUA_TNUMBER 3
#define LUA_TSTRING 4
#define LUA_TTABLE 5
#define LUA_TFUNCTION 6
#define LUA_TUSERDATA 7
#define LUA_TTHREAD 8
#define LUA_TWSTRING 9
// Tags run from 0 to 9. The per-type metatables and type names are range-checked against this
// count, so a new tag has to raise it.
#define LUA_NUMTAGS 10

// Minimum stack space available to a native function.
#define LUA_MINSTACK 20

// A double holds whole numbers exactly up to 2^53; larger integer ids lose digits.
typedef double lua_Number;
// One unit of a wide string.
typedef char16_t lua_WChar;

// A userdata block that holds one native pointer (its recorded length is odd).
struct BoxedPointer {
  // lua_touserdata returns this pointer, not the address of the block around it.
  void* mPointer;
};

#define LUA_API extern

// State manipulation.
LUA_API lua_State* lua_open(void);
LUA_API void lua_close(lua_State* L);
// Leaves the new thread on the stack of L. That reference keeps it from being collected until it
// is stored elsewhere.
LUA_API lua_State* lua_newthread(lua_State* L);
LUA_API lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf);

// Basic stack manipulation.
LUA_API int lua_gettop(lua_State* L);
// A negative index counts from the top: -1 changes nothing and -2 drops one value.
LUA_API void lua_settop(lua_State* L, int idx);
LUA_API void lua_pushvalue(lua_State* L, int idx);
LUA_API void lua_remove(lua_State* L, int idx);
LUA_API void lua_insert(lua_State* L, int idx);
// Pops the top value into the slot, and pops it even when the index is not acceptable.
LUA_API void lua_replace(lua_State* L, int idx);
LUA_API int lua_checkstack(lua_State* L, int sz);
LUA_API void lua_xmove(lua_State* from, lua_State* to, int n);

// Access functions (stack -> native).
LUA_API int lua_isnumber(lua_State* L, int idx);
// True for numbers and wide strings too, so it does not promise that lua_tostring returns text.
LUA_API int lua_isstring(lua_State* L, int idx);
LUA_API int lua_iscfunction(lua_State* L, int idx);
LUA_API int lua_isuserdata(lua_State* L, int idx);
LUA_API int lua_type(lua_State* L, int idx);
LUA_API const char* lua_typename(lua_State* L, int tp);

LUA_API int lua_equal(lua_State* L, int idx1, int idx2);
LUA_API int lua_rawequal(lua_State* L, int idx1, int idx2);
LUA_API int lua_lessthan(lua_State* L, int idx1, int idx2);

LUA_API lua_Number lua_tonumber(lua_State* L, int idx);
LUA_API int lua_toboolean(lua_State* L, int idx);
// Turns a number into a string in its own slot. Do not use it on a key during lua_next, since the
// changed key can no longer be found. A wide string gives NULL.
LUA_API const char* lua_tostring(lua_State* L, int idx);
// Converts a number in place like lua_tostring, but to a wide string; a narrow string gives NULL.
LUA_API const lua_WChar* lua_towstring(lua_State* L, int idx);
LUA_API size_t lua_strlen(lua_State* L, int idx);
LUA_API lua_CFunction lua_tocfunction(lua_State* L, int idx);
LUA_API void* lua_touserdata(lua_State* L, int idx);
LUA_API lua_State* lua_tothread(lua_State* L, int idx);
LUA_API const void* lua_topointer(lua_State* L, int idx);

// Push functions (native -> stack).
LUA_API void lua_pushnil(lua_State* L);
LUA_API void lua_pushnumber(lua_State* L, lua_Number n);
LUA_API void lua_pushlstring(lua_State* L, const char* s, size_t l);
LUA_API void lua_pushstring(lua_State* L, const char* s);
LUA_API void lua_pushlwstring(lua_State* L, const lua_WChar* s, size_t l);
LUA_API void lua_pushwstring(lua_State* L, const lua_WChar* s);
LUA_API const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp);
LUA_API const char* lua_pushfstring(lua_State* L, const char* fmt, ...);
// Pops n values and keeps them as upvalues of the new function, the first pushed being upvalue 1.
LUA_API void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
LUA_API void lua_pushboolean(lua_State* L, int b);
LUA_API void lua_pushlightuserdata(lua_State* L, void* p);
LUA_API void lua_pushboxedpointer(lua_State* L, void* p);

// Get functions (script -> stack).
LUA_API void lua_gettable(lua_State* L, int idx);
LUA_API void lua_rawget(lua_State* L, int idx);
LUA_API void lua_rawgeti(lua_State* L, int idx, int n);
LUA_API void lua_newtable(lua_State* L);
LUA_API void* lua_newuserdata(lua_State* L, size_t sz);
// Pushes nothing when it returns 0, so pop only after a result of 1.
LUA_API int lua_getmetatable(lua_State* L, int objindex);
LUA_API void lua_getfenv(lua_State* L, int idx);
LUA_API void lua_gettypemetatable(lua_State* L, int tag);

// Set functions (stack -> script).
LUA_API void lua_settable(lua_State* L, int idx);
LUA_API void lua_rawset(lua_State* L, int idx);
LUA_API void lua_rawseti(lua_State* L, int idx, int n);
// Pops the metatable whatever the result. Only tables and full userdata accept one, and nil
// selects the default metatable.
LUA_API int lua_setmetatable(lua_State* L, int objindex);
LUA_API int lua_setfenv(lua_State* L, int idx);
LUA_API void lua_settypemetatable(lua_State* L, int tag);

// Calls and loading.
LUA_API void lua_call(lua_State* L, int nargs, int nresults);
LUA_API int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc);
LUA_API int lua_cpcall(lua_State* L, lua_CFunction func, void* ud);
LUA_API int lua_load(lua_State* L, lua_Chunkreader reader, void* dt, const char* chunkname);
// Writes the script function on top of the stack, which stays there; returns 0 for native
// functions and for those with upvalues.
LUA_API int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data);

// Coroutines.
LUA_API int lua_yield(lua_State* L, int nresults);
LUA_API int lua_resume(lua_State* L, int narg);

// Garbage collection (counts in kilobytes).
LUA_API int lua_getgcthreshold(lua_State* L);
LUA_API int lua_getgccount(lua_State* L);
// Can start a collection at once when the new limit is already reached.
LUA_API void lua_setgcthreshold(lua_State* L, int newthreshold);

// Miscellaneous.
LUA_API const char* lua_version(void);
// Raises the value on top of the stack as the error and does not return.
LUA_API int lua_error(lua_State* L);
// Start with a nil key. Each step replaces the key by the next key and its value; at the end the
// key is popped and 0 returned.
LUA_API int lua_next(lua_State* L, int idx);
LUA_API void lua_concat(lua_State* L, int n);

// Convenience macros.
#define lua_boxpointer(L, u) (*(void**)(lua_newuserdata(L, sizeof(void*))) = (u))
// Pairs with lua_boxpointer, whose block is plain userdata of even length. For a value from
// lua_pushboxedpointer, lua_touserdata already gives the pointer, and this macro would read
// through it once too often.
#define lua_unboxpointer(L, i) (*(void**)(lua_touserdata(L, i)))
// lua_pop(L, 1) becomes lua_settop(L, -2).
#define lua_pop(L, n) lua_settop(L, -(n)-1)
#define lua_register(L, n, f) (lua_pushstring(L, n), lua_pushcfunction(L, f), lua_settable(L, LUA_GLOBALSINDEX))
#define lua_pushcfunction(L, f) lua_pushcclosure(L, f, 0)
#define lua_isfunction(L, n) (lua_type(L, n) == LUA_TFUNCTION)
#define lua_istable(L, n) (lua_type(L, n) == LUA_TTABLE)
#define lua_islightuserdata(L, n) (lua_type(L, n) == LUA_TLIGHTUSERDATA)
#define lua_isnil(L, n) (lua_type(L, n) == LUA_TNIL)
#define lua_isboolean(L, n) (lua_type(L, n) == LUA_TBOOLEAN)
#define lua_iswstring(L, n) (lua_type(L, n) == LUA_TWSTRING)
#define lua_isnone(L, n) (lua_type(L, n) == LUA_TNONE)
// Works because LUA_TNONE is -1 and LUA_TNIL is 0; other tags must stay positive.
#define lua_isnoneornil(L, n) (lua_type(L, n) <= 0)
// The leading "" makes anything but a string literal fail to compile. The terminator is not
// counted: "abc" has length 3.
#define lua_pushliteral(L, s) lua_pushlstring(L, "" s, (sizeof(s) / sizeof(char)) - 1)

// Compatibility with older interfaces.
LUA_API int lua_pushupvalues(lua_State* L);
#define lua_getregistry(L) lua_pushvalue(L, LUA_REGISTRYINDEX)
// Expects the value on top. The name is pushed and then moved below it, because lua_settable wants
// the key under the value.
#define lua_setglobal(L, s) (lua_pushstring(L, s), lua_insert(L, -2), lua_settable(L, LUA_GLOBALSINDEX))
#define lua_getglobal(L, s) (lua_pushstring(L, s), lua_gettable(L, LUA_GLOBALSINDEX))

// Numbers to and from text.
#define LUA_NUMBER_SCAN "%lf"
#define LUA_NUMBER_FMT "%.14g"
// The buffer must hold 32 characters. The format needs at most about 22, as in
// "-1.2345678901234e-308" with its terminator.
#define lua_number2str(s, n) snprintf((s), 32, LUA_NUMBER_FMT, (n))
#define lua_str2number(s, p) strtod((s), (p))

// Debug interface.
#define LUA_HOOKCALL 0
#define LUA_HOOKRET 1
#define LUA_HOOKLINE 2
#define LUA_HOOKCOUNT 3
#define LUA_HOOKTAILRET 4

// Each mask is one bit, 1, 2, 4 and 8, so they can be combined for lua_sethook. Tail returns have
// no mask of their own.
#define LUA_MASKCALL (1 << LUA_HOOKCALL)
#define LUA_MASKRET (1 << LUA_HOOKRET)
#define LUA_MASKLINE (1 << LUA_HOOKLINE)
#define LUA_MASKCOUNT (1 << LUA_HOOKCOUNT)

#define LUA_IDSIZE 60

struct lua_Debug;
typedef struct lua_Debug lua_Debug;
typedef void (*lua_Hook)(lua_State* L, lua_Debug* ar);

LUA_API int lua_getstack(lua_State* L, int level, lua_Debug* ar);
LUA_API int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar);
LUA_API const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n);
LUA_API const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n);
// Pushes the value only when the result is not NULL. Upvalues count from 1.
LUA_API const char* lua_getupvalue(lua_State* L, int funcindex, int n);
LUA_API const char* lua_setupvalue(lua_State* L, int funcindex, int n);
LUA_API int lua_sethook(lua_State* L, lua_Hook func, int mask, int count);
LUA_API lua_Hook lua_gethook(lua_State* L);
LUA_API int lua_gethookmask(lua_State* L);
LUA_API int lua_gethookcount(lua_State* L);

// lua_getinfo fills only the groups asked for; the letter beside a field is the one to pass in its
// what argument.
struct lua_Debug {
  int event;
  const char* name;      // (n)
  const char* namewhat;  // (n) "global", "local", "field", "method"
  const char* what;      // (S) "Lua", "C", "main", "tail"
  const char* source;    // (S)
  int currentline;       // (l)
  int nups;              // (u) number of upvalues
  int linedefined;       // (S)
  char short_src[LUA_IDSIZE];  // (S)
  int i_ci;              // private: active function
};

#endif
