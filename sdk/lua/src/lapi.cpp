// The native interface.
#include <cstdarg>
#include <cstring>

#include "lua.h"

#include "lapi.h"
#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "lundump.h"
#include "lvm.h"

// A push never needs lua_checkstack: the stack grows when the frame's reserve is used up.
#define api_incr_top(L) \
  { if (L->top >= L->stack_last) luaD_growstack(L, 1); L->top++; }
#define api_checknelems(L, n) ((void)0)

// Registry-slot indices read nil (through the shared nil object) when the registry holds nothing
// under their key.
TObject* luaA_pseudoindex(lua_State* L, int idx) {
  if (idx == LUA_REGISTRYINDEX) return registry(L);
  if (idx == LUA_GLOBALSINDEX) return gt(L);
  // The base itself is excluded, so keys start at 1: index -40003 gives n = 3.
  if (idx < LUA_REFINDEXBASE) {
    int n = LUA_REFINDEXBASE - idx;
    // The cast drops const from what may be the shared nil object. Callers must test for nil
    // before writing through the result.
    return const_cast<TObject*>(luaH_getnum(hvalue(registry(L)), n));
  }
  // an upvalue of the running native closure
  if (L->ci == L->base_ci || !ttisfunction(L->ci->func)) return NULL;
  Closure* func = curr_func(L);
  // Index -10002 gives up = 1, stored at upvalue[0].
  int up = LUA_GLOBALSINDEX - idx;
  // Script functions keep their upvalues elsewhere, so these indices mean something only inside a
  // native closure.
  if (!func->c.isC || up > func->c.nupvalues) return NULL;
  return &func->c.upvalue[up - 1];
}


// As luaA_indexobject, but an unacceptable index reads as nil.
static TObject* luaA_index(lua_State* L, int idx) {
  TObject* o = luaA_indexobject(L, idx);
  // For reading only: a write through this fallback would change the nil object that everyone
  // shares.
  return o ? o : const_cast<TObject*>(&luaO_nilobject);
}

void luaA_pushobject(lua_State* L, const TObject* o) {
  setobj2s(L->top, o);
  api_incr_top(L);
}

int lua_checkstack(lua_State* L, int size) { return luaA_checkstack(L, size); }

void lua_xmove(lua_State* from, lua_State* to, int n) { luaA_xmove(from, to, n); }

lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf) {
  lua_CFunction old = G(L)->panic;
  G(L)->panic = panicf;
  return old;
}

lua_State* lua_newthread(lua_State* L) {
  // Collecting comes before the allocation, because the new thread is not reachable until it is on
  // the stack.
  luaC_checkGC(L);
  lua_State* L1 = luaE_newthread(L);
  setthvalue(L->top, L1);
  api_incr_top(L);
  // The new thread inherits the hook, its mask and its count, then starts its own countdown.
  L1->hookmask = L->hookmask;
  L1->basehookcount = L->basehookcount;
  L1->hook = L->hook;
  resethookcount(L1);
  return L1;
}

// Basic stack manipulation.
int lua_gettop(lua_State* L) { return static_cast<int>(L->top - L->base); }

void lua_settop(lua_State* L, int idx) {
  if (idx >= 0) {
    // Asks for one slot beyond the growth, so that top itself can still be written to. The new
    // slots are then filled with nil.
    luaD_checkstack(L, idx - static_cast<int>(L->top - L->base) + 1);
    while (L->top < L->base + idx) setnilvalue(L->top++);
    L->top = L->base + idx;
  } else {
    // With idx = -3 the top moves by -2 and two values go.
    L->top += idx + 1;  // `subtract' index (index is negative)
    // Popping too many empties the frame but never reaches into the caller's values.
    if (L->top < L->base) L->top = L->base;
  }
}

void lua_remove(lua_State* L, int idx) {
  StkId p = luaA_indexobject(L, idx);
  // Pseudo-indices resolve outside the frame and are ignored, since there is nothing to close up
  // behind them.
  if (p == NULL || p < L->base || p >= L->top) return;
  while (++p < L->top) setobjs2s(p - 1, p);
  L->top--;
}

void lua_insert(lua_State* L, int idx) {
  StkId p = luaA_indexobject(L, idx);
  if (p == NULL || p < L->base || p >= L->top) return;
  // Shifts from the top down so that no value is overwritten before it is copied. The free slot at
  // top briefly takes the old top value: a, b, c with idx 1 becomes a, a, b, c and then c, a, b.
  for (StkId q = L->top; q > p; q--) setobjs2s(q, q - 1);
  setobjs2s(p, L->top);
}

void lua_replace(lua_State* L, int idx) {
  if (idx < LUA_REFINDEXBASE) {
    TObject* slot = luaA_indexobject(L, idx);
    // A missing key resolves to the shared nil object, and storing there would change nil
    // everywhere. The error leaves this function, so the store below is reached only for an
    // occupied slot.
    if (ttisnil(slot)) luaG_runerror(L, "no value to replace in registry slot %d", LUA_REFINDEXBASE - idx);
    setobj(slot, L->top - 1);
    L->top--;
    return;
  }
  TObject* o = luaA_indexobject(L, idx);
  // The value is popped here too, so the stack height after the call does not depend on the index.
  if (o == NULL) {
    L->top--;
    return;
  }
  setobj(o, L->top - 1);  // write barrier
  L->top--;
}

void lua_pushvalue(lua_State* L, int idx) {
  // An unacceptable index pushes nil, so exactly one value is pushed in every case.
  setobj2s(L->top, luaA_index(L, idx));
  api_incr_top(L);
}

// Access functions (stack -> native).
int lua_type(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  return (o == NULL) ? LUA_TNONE : ttype(o);
}

const char* lua_typename(lua_State* L, int t) {
  (void)L;
  // LUA_TNONE is -1 and ends up here, so the result of lua_type can be passed on unchecked.
  if (t < 0 || t >= LUA_NUMTAGS) return "no value";
  return luaT_typenames[t];
}

int lua_iscfunction(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  return (o == NULL) ? 0 : iscfunction(o);
}

int lua_isnumber(lua_State* L, int idx) {
  TObject n;
  const TObject* o = luaA_indexobject(L, idx);
  return (o != NULL && tonumber(o, &n));
}

int lua_isstring(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  return (t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING);
}

int lua_isuserdata(lua_State* L, int idx) {
  const TObject* o = luaA_indexobject(L, idx);
  return (o != NULL && (ttisuserdata(o) || ttislightuserdata(o)));
}

int lua_rawequal(lua_State* L, int index1, int index2) {
  StkId o1 = luaA_indexobject(L, index1);
  StkId o2 = luaA_indexobject(L, index2);
  // Compares without metamethods; an unacceptable index equals nothing, not even another one.
  return (o1 == NULL || o2 == NULL) ? 0 : luaO_rawequalObj(o1, o2);
}

int lua_equal(lua_State* L, int index1, int index2) {
  StkId o1 = luaA_indexobject(L, index1);
  StkId o2 = luaA_indexobject(L, index2);
  // Unlike lua_rawequal this may call an equality metamethod, so script code can run and raise an
  // error.
  return (o1 == NULL || o2 == NULL) ? 0 : equalobj(L, o1, o2);
}

int lua_lessthan(lua_State* L, int index1, int index2) {
  StkId o1 = luaA_indexobject(L, index1);
  StkId o2 = luaA_indexobject(L, index2);
  return (o1 == NULL || o2 == NULL) ? 0 : luaV_lessthan(L, o1, o2);
}

lua_Number lua_tonumber(lua_State* L, int idx) {
  TObject n;
  const TObject* o = luaA_indexobject(L, idx);
  // tonumber is a Lua macro that points o at the converted copy n when the value is a numeric
  // string, which is why the result is read through o. The stack slot keeps its string.
  if (o != NULL && tonumber(o, &n)) return nvalue(o);
  return 0;
}

int lua_toboolean(lua_State* L, int idx) {
  const TObject* o = luaA_indexobject(L, idx);
  // Only nil and false count as false; 0 and the empty string are true.
  return (o != NULL) && !l_isfalse(o);
}

const char* lua_tostring(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  if (o == NULL) return NULL;
  if (ttisstring(o)) return svalue(o);
  if (!ttisnumber(o)) return NULL;
  // The new string replaces the number in its slot, which keeps it reachable during the collection
  // check that follows.
  luaV_tostring(L, o);
  luaC_checkGC(L);
  return svalue(o);
}

const lua_WChar* lua_towstring(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  if (o == NULL) return NULL;
  if (ttiswstring(o)) return wsvalue(o);
  if (!ttisnumber(o)) return NULL;
  luaV_towstring(L, o);
  luaC_checkGC(L);
  return wsvalue(o);
}

size_t lua_strlen(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  if (o == NULL) return 0;
  if (ttisstring(o)) return tsvalue(o)->len;
  if (ttiswstring(o)) return twsvalue(o)->len;
  if (!ttisnumber(o)) return 0;
  // Measuring a number also turns it into a string for good: 12 becomes "12" and the length is 2.
  luaV_tostring(L, o);
  luaC_checkGC(L);
  return tsvalue(o)->len;
}

lua_CFunction lua_tocfunction(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  return (o == NULL || !iscfunction(o)) ? NULL : clvalue(o)->c.f;
}

static void* userdatapointer(const TObject* o) {
  Udata* u = uvalue(o);
  // A boxed pointer is unwrapped, so callers get the native object in the same way as from light
  // userdata. Other userdata give the address of their own block.
  if (isboxedpointer(u)) return static_cast<BoxedPointer*>(getudatablock(u))->mPointer;
  return getudatablock(u);
}

void* lua_touserdata(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  if (o == NULL) return NULL;
  switch (ttype(o)) {
    case LUA_TUSERDATA: return userdatapointer(o);
    case LUA_TLIGHTUSERDATA: return pvalue(o);
    default: return NULL;
  }
}

lua_State* lua_tothread(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  return (o == NULL || !ttisthread(o)) ? NULL : thvalue(o);
}

const void* lua_topointer(lua_State* L, int idx) {
  StkId o = luaA_indexobject(L, idx);
  if (o == NULL) return NULL;
  switch (ttype(o)) {
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    // The address serves as an identity for comparing or printing, not for access.
    case LUA_TTHREAD: return gcvalue(o);
    case LUA_TUSERDATA: return userdatapointer(o);
    case LUA_TLIGHTUSERDATA: return pvalue(o);
    default: return NULL;
  }
}

// Push functions (native -> stack).
void lua_pushnil(lua_State* L) {
  setnilvalue(L->top);
  api_incr_top(L);
}

void lua_pushnumber(lua_State* L, lua_Number n) { luaA_pushnumber(L, n); }

void lua_pushlstring(lua_State* L, const char* s, size_t len) {
  // The check stands before the string is made: a collection between creation and the store at top
  // could free it. The other pushes that allocate keep this order.
  luaC_checkGC(L);
  setsvalue2s(L->top, luaS_newlstr(L, s, len));
  api_incr_top(L);
}

void lua_pushstring(lua_State* L, const char* s) {
  if (s == NULL) lua_pushnil(L);
  else lua_pushlstring(L, s, strlen(s));
}

// The length counts char16_t units, not bytes, and zeros inside the text are allowed.
void lua_pushlwstring(lua_State* L, const lua_WChar* s, size_t len) {
  luaC_checkGC(L);
  setwsvalue(L->top, luaS_newlwstr(L, s, len));
  api_incr_top(L);
}

void lua_pushwstring(lua_State* L, const lua_WChar* s) {
  if (s == NULL) {
    lua_pushnil(L);
    return;
  }
  size_t len = 0;
  while (s[len] != 0) len++;
  lua_pushlwstring(L, s, len);
}

// The returned text belongs to the string left on the stack; use it only while that string is
// still referenced.
const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  luaC_checkGC(L);
  return luaO_pushvfstring(L, fmt, argp);
}

const char* lua_pushfstring(lua_State* L, const char* fmt, ...) {
  luaC_checkGC(L);
  va_list argp;
  va_start(argp, fmt);
  const char* ret = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return ret;
}

void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) {
  luaC_checkGC(L);
  if (n < 0) n = 0;
  // Never takes more values than the current frame holds.
  if (n > L->top - L->base) n = static_cast<int>(L->top - L->base);
  Closure* cl = luaF_newCclosure(L, n);
  cl->c.f = fn;
  // Top drops first, so the values now lie at top + 0 and up. With n = 2 the loop copies top + 1
  // to upvalue[1], then top + 0 to upvalue[0].
  L->top -= n;
  while (n--) setobj2n(&cl->c.upvalue[n], L->top + n);
  setclvalue(L->top, cl);
  api_incr_top(L);
}

void lua_pushboolean(lua_State* L, int b) {
  setbvalue(L->top, (b != 0));  // ensure that true is 1
  api_incr_top(L);
}

void lua_pushlightuserdata(lua_State* L, void* p) {
  setpvalue(L->top, p);
  api_incr_top(L);
}

void lua_pushboxedpointer(lua_State* L, void* p) {
  luaC_checkGC(L);
  Udata* u = luaS_newboxedpointer(L, p);
  setuvalue(L->top, u);
  api_incr_top(L);
}

// Get functions (script -> stack).
void lua_gettable(lua_State* L, int idx) {
  StkId t = luaA_index(L, idx);
  // A metamethod may run and make the stack grow, which moves its slots; the copy keeps the table
  // operand at a fixed address.
  TObject tcopy;
  setobj(&tcopy, t);
  luaV_gettable(L, &tcopy, L->top - 1, L->top - 1);
}

void lua_rawget(lua_State* L, int idx) {
  StkId t = luaA_index(L, idx);
  if (!ttistable(t)) luaG_runerror(L, "table expected");
  // The value overwrites the key, so the stack height does not change.
  setobj2s(L->top - 1, luaH_get(hvalue(t), L->top - 1));
}

void lua_rawgeti(lua_State* L, int idx, int n) {
  StkId o = luaA_index(L, idx);
  if (!ttistable(o)) luaG_runerror(L, "table expected");
  // The key comes as an argument and takes no slot, so this call leaves the stack one higher.
  setobj2s(L->top, luaH_getnum(hvalue(o), n));
  api_incr_top(L);
}

void lua_newtable(lua_State* L) {
  luaC_checkGC(L);
  sethvalue(L->top, luaH_new(L, 0, 0));
  api_incr_top(L);
}

int lua_getmetatable(lua_State* L, int objindex) {
  const TObject* obj = luaA_indexobject(L, objindex);
  if (obj == NULL) return 0;
  Table* mt = luaT_getmetatable(L, obj);
  // Nothing has been pushed on this path.
  if (mt == NULL) return 0;
  sethvalue(L->top, mt);
  api_incr_top(L);
  return 1;
}

void lua_getfenv(lua_State* L, int idx) {
  StkId o = luaA_index(L, idx);
  if (isLfunction(o)) {
    setobj2s(L->top, &clvalue(o)->l.g);
  } else {
    // Native functions and values that are not functions answer with the globals of this thread.
    setobj2s(L->top, gt(L));
  }
  api_incr_top(L);
}

void lua_gettypemetatable(lua_State* L, int tag) {
  if (tag < 0 || tag >= LUA_NUMTAGS) setnilvalue(L->top);
  else setobj2s(L->top, &G(L)->typemeta[tag]);
  api_incr_top(L);
}

// Set functions (stack -> script).
void lua_settable(lua_State* L, int idx) {
  StkId t = luaA_index(L, idx);
  TObject tcopy;
  setobj(&tcopy, t);
  luaV_settable(L, &tcopy, L->top - 2, L->top - 1);
  L->top -= 2;  // pop index and value
}

void lua_rawset(lua_State* L, int idx) {
  StkId t = luaA_index(L, idx);
  if (!ttistable(t)) luaG_runerror(L, "table expected");
  // The key is at top - 2 and the value at top - 1. No metamethod is called, so a new key is
  // simply added.
  setobj2t(luaH_set(L, hvalue(t), L->top - 2), L->top - 1);  // write barrier
  L->top -= 2;
}

void lua_rawseti(lua_State* L, int idx, int n) {
  StkId o = luaA_index(L, idx);
  if (!ttistable(o)) luaG_runerror(L, "table expected");
  setobj2t(luaH_setnum(L, hvalue(o), n), L->top - 1);  // write barrier
  L->top--;
}

int lua_setmetatable(lua_State* L, int objindex) {
  TObject* obj = luaA_index(L, objindex);
  TObject* mt = L->top - 1;
  Table* newmt = NULL;
  // Nil selects the shared default metatable instead of leaving none. Anything else that is not a
  // table keeps newmt NULL, and the object is left as it was.
  if (ttisnil(mt)) newmt = hvalue(defaultmeta(L));
  else if (ttistable(mt)) newmt = hvalue(mt);
  int res = 0;
  if (newmt != NULL) {
    switch (ttype(obj)) {
      // A metatable belongs to the single table or userdata. Other types share one per tag, set
      // through lua_settypemetatable.
      case LUA_TTABLE: hvalue(obj)->metatable = newmt; res = 1; break;
      case LUA_TUSERDATA: uvalue(obj)->metatable = newmt; res = 1; break;
      default: break;
    }
  }
  L->top--;
  return res;
}

int lua_setfenv(lua_State* L, int idx) {
  // The index is resolved before the pop, because a negative one counts from the top with the new
  // table still there.
  StkId o = luaA_index(L, idx);
  L->top--;
  // The popped slot still holds the table, as nothing has been pushed since.
  if (!ttistable(L->top)) return 0;
  if (isLfunction(o)) {
    setobj(&clvalue(o)->l.g, L->top);
    return 1;
  }
  return 0;
}

void lua_settypemetatable(lua_State* L, int tag) {
  StkId mt = L->top - 1;
  // A bad tag or a value that is not a table is dropped silently, so nil does not clear an entry.
  if (tag >= 0 && tag < LUA_NUMTAGS && ttistable(mt)) setobj(&G(L)->typemeta[tag], mt);
  L->top--;
}

// `load' and `call' functions (run script code).
void lua_call(lua_State* L, int nargs, int nresults) {
  // The function lies below its arguments: with two of them it is at top - 3. Errors are not
  // caught here and pass to the nearest protected call.
  StkId func = L->top - (nargs + 1);
  luaD_call(L, func, nresults);
}

// Execute a protected call.
struct CallS {  // data to `f_call'
  StkId func;
  int nresults;
};

static void f_call(lua_State* L, void* ud) {
  CallS* c = static_cast<CallS*>(ud);
  luaD_call(L, c->func, c->nresults);
}

int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc) {
  // The handler is kept as an offset, because the call may move the stack. Offset 0 stands for no
  // handler.
  ptrdiff_t func = (errfunc == 0) ? 0 : savestack(L, luaA_index(L, errfunc));
  CallS c;
  c.func = L->top - (nargs + 1);  // function to be called
  c.nresults = nresults;
  // The offset of the function tells luaD_pcall where to cut the stack back to after an error,
  // which removes the function and its arguments.
  return luaD_pcall(L, f_call, &c, savestack(L, c.func), func);
}

// Execute a protected native call.
struct CCallS {  // data to `f_Ccall'
  lua_CFunction func;
  void* ud;
};

static void f_Ccall(lua_State* L, void* ud) {
  CCallS* c = static_cast<CCallS*>(ud);
  // The closure is made inside the protected call, so running out of memory here becomes an error
  // code for the caller of lua_cpcall.
  Closure* cl = luaF_newCclosure(L, 0);
  cl->c.f = c->func;
  setclvalue(L->top, cl);  // push function
  incr_top(L);
  setpvalue(L->top, c->ud);  // push only argument
  incr_top(L);
  // Zero results are asked for, so whatever func returns is thrown away; it has to hand data back
  // through ud.
  luaD_call(L, L->top - 2, 0);
}

int lua_cpcall(lua_State* L, lua_CFunction func, void* ud) {
  CCallS c;
  c.func = func;
  c.ud = ud;
  return luaD_pcall(L, f_Ccall, &c, savestack(L, L->top), 0);
}

int lua_load(lua_State* L, lua_Chunkreader reader, void* data, const char* chunkname) {
  ZIO z;
  if (!chunkname) chunkname = "?";
  luaZ_init(&z, reader, data, chunkname, L);
  // Looks at the first byte without using it up. If it starts the signature of precompiled chunks
  // the binary loader is chosen, otherwise the text parser.
  int c = luaZ_lookahead(&z);
  return luaD_protectedparser(L, &z, (c == LUA_SIGNATURE[0]));
}

int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data) {
  TObject* o = L->top - 1;
  // Only the prototype is written, which has no place for upvalue values, so a function that has
  // upvalues is refused.
  if (isLfunction(o) && clvalue(o)->l.nupvalues == 0) {
    luaU_dump(L, clvalue(o)->l.p, writer, data);
    return 1;
  }
  return 0;
}

// Garbage-collection functions (counts in kilobytes).
#define GCscalel(x) ((x) >> 10)
// Rounds down: 2500 bytes are reported as 2.
#define GCscale(x) (static_cast<int>(GCscalel(x)))
// The cast comes before the shift, so the multiplication happens in the wider type: 3 becomes
// 3072.
#define GCunscale(x) (static_cast<lu_mem>(x) << 10)

int lua_getgcthreshold(lua_State* L) { return GCscale(G(L)->GCthreshold); }

int lua_getgccount(lua_State* L) { return GCscale(G(L)->nblocks); }

void lua_setgcthreshold(lua_State* L, int newthreshold) {
  // Zero lets the check at the end collect at once, and negative input is treated the same way.
  if (newthreshold < 0) newthreshold = 0;
  // Above this limit the shift to bytes would overflow, so the threshold is set to its maximum.
  if (static_cast<lu_mem>(newthreshold) > GCscalel(MAX_LUMEM)) G(L)->GCthreshold = MAX_LUMEM;
  else G(L)->GCthreshold = GCunscale(newthreshold);
  luaC_checkGC(L);
}

// Miscellaneous functions.
const char* lua_version(void) { return LUA_VERSION; }

int lua_error(lua_State* L) {
  // Control leaves through the error jump, so no value is returned.
  luaG_errormsg(L);
}

int lua_next(lua_State* L, int idx) {
  StkId t = luaA_index(L, idx);
  if (!ttistable(t)) luaG_runerror(L, "table expected");
  // luaH_next overwrites the key at top - 1 and puts the value in the free slot above it. That is
  // why top grows by one only on success.
  int more = luaH_next(L, hvalue(t), L->top - 1);
  if (more) {
    api_incr_top(L);
  } else {  // no more elements
    L->top -= 1;  // remove key
  }
  return more;
}

void lua_concat(lua_State* L, int n) {
  if (n >= 2) {
    // The last argument is the position of the top value counted from the base. With five values
    // and n = 3 it is 4, and the result lands in the lowest of the three slots.
    luaV_concat(L, n, static_cast<int>(L->top - L->base) - 1);
    // Drops the operands above the result before collecting, so they no longer keep their strings
    // alive.
    L->top -= (n - 1);
    luaC_checkGC(L);
  } else if (n == 0) {  // push empty string
    lua_pushlstring(L, "", 0);
  }
  // else n == 1; nothing to do
}

void* lua_newuserdata(lua_State* L, size_t size) {
  luaC_checkGC(L);
  Udata* u = luaS_newudata(L, size);
  setuvalue(L->top, u);
  api_incr_top(L);
  // The block lives as long as the userdata is referenced from the script side, so a stored
  // address must not outlast it.
  return getudatablock(u);
}

int lua_pushupvalues(lua_State* L) {
  // Reads the running function as a native closure without testing it, so this may only be called
  // from inside a native function.
  Closure* func = curr_func(L);
  int n = func->c.nupvalues;
  // Room for all the upvalues is made once, so the loop can raise top without a check, and the
  // usual native reserve remains above them.
  luaD_checkstack(L, n + LUA_MINSTACK);
  for (int i = 0; i < n; i++) {
    setobj2s(L->top, &func->c.upvalue[i]);
    L->top++;
  }
  return n;
}

// Finds upvalue n, counted from 1, and points val at its storage so that callers can read or write
// it. On NULL, val is left unset and must not be used.
static const char* aux_upvalue(lua_State* L, int funcindex, int n, TObject** val) {
  StkId fi = luaA_indexobject(L, funcindex);
  if (fi == NULL || !ttisfunction(fi)) return NULL;
  Closure* f = clvalue(fi);
  if (f->c.isC) {
    if (n > f->c.nupvalues || n < 1) return NULL;
    *val = &f->c.upvalue[n - 1];
    return "";
  }
  Proto* p = f->l.p;
  if (n > p->sizeupvalues || n < 1) return NULL;
  *val = f->l.upvals[n - 1]->v;
  // The value is reached through a separate upvalue object, because it may still live in an active
  // stack frame; the name comes from the prototype.
  return getstr(p->upvalues[n - 1]);
}

const char* lua_getupvalue(lua_State* L, int funcindex, int n) {
  TObject* val;
  const char* name = aux_upvalue(L, funcindex, n, &val);
  if (name) {
    setobj2s(L->top, val);
    api_incr_top(L);
  }
  return name;
}

const char* lua_setupvalue(lua_State* L, int funcindex, int n) {
  TObject* val;
  const char* name = aux_upvalue(L, funcindex, n, &val);
  if (name) {
    // The value is popped only when the upvalue exists; after NULL it is still on the stack and
    // the caller has to remove it.
    L->top--;
    setobj(val, L->top);
  }
  return name;
}
