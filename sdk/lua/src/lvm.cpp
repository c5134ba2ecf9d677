// The register machine: conversions, indexing through tag methods, arithmetic, comparisons,
// concatenation, and the interpreter loop.
#include "lvm.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ldebug.h"
#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lopcodes.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr lu_mem kMaxWideConcat = 4294967294u;  // units in one wide concatenation

uint32_t luaV_toint32(lua_Number n) {
  // Doubles at or beyond 2^63 in magnitude (and NaN) have no 64-bit truncation.
  if (!(n > -kTwoTo63 && n < kTwoTo63)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(n)));
}

const TObject* luaV_tonumber(const TObject* obj, TObject* n) {
  lua_Number num;
  if (ttisnumber(obj)) return obj;
  if (ttisstring(obj) && luaO_str2d(svalue(obj), &num)) {
    setnvalue(n, num);
    return n;
  }
  if (ttiswstring(obj) && luaO_wstr2d(wsvalue(obj), &num)) {
    setnvalue(n, num);
    return n;
  }
  return NULL;
}

int luaV_tostring(lua_State* L, StkId obj) {
  if (!ttisnumber(obj)) return 0;
  char s[32];
  int len = luaO_number2str(s, nvalue(obj));
  setsvalue2s(obj, luaS_newlstr(L, s, static_cast<size_t>(len)));
  return 1;
}

int luaV_towstring(lua_State* L, StkId obj) {
  if (!ttisnumber(obj)) return 0;
  char s[32];
  lua_WChar w[32];
  int len = luaO_number2str(s, nvalue(obj));
  for (int i = 0; i < len; i++) w[i] = static_cast<unsigned char>(s[i]);
  setwsvalue(obj, luaS_newlwstr(L, w, static_cast<size_t>(len)));
  return 1;
}

static void callTMres(lua_State* L, const TObject* f, const TObject* p1, const TObject* p2) {
  setobj2s(L->top, f);  // push function
  setobj2s(L->top + 1, p1);  // 1st argument
  setobj2s(L->top + 2, p2);  // 2nd argument
  luaD_checkstack(L, 3);  // cannot check before (could invalidate p1, p2)
  L->top += 3;
  luaD_call(L, L->top - 3, 1);
  L->top--;  // result will be in L->top
}

static void callTM(lua_State* L, const TObject* f, const TObject* p1, const TObject* p2, const TObject* p3) {
  setobj2s(L->top, f);  // push function
  setobj2s(L->top + 1, p1);  // 1st argument
  setobj2s(L->top + 2, p2);  // 2nd argument
  setobj2s(L->top + 3, p3);  // 3th argument
  luaD_checkstack(L, 4);  // cannot check before (could invalidate p1...p3)
  L->top += 4;
  luaD_call(L, L->top - 4, 0);
}

// Helpers of the interpreter loop's fast paths, inlined into it when optimising. Unoptimised
// builds call them: each inlined copy's locals would take their own slots in the loop's frame,
// which nested calls through native code (resumes, tag methods) stack on the C stack.
#ifdef __OPTIMIZE__
#define QF_VM_INLINE [[gnu::always_inline]] static inline
#else
#define QF_VM_INLINE static inline
#endif

// fasttm(L, mt, TM_INDEX) with luaT_gettm's lookup inline: a method call looks it up every time.
QF_VM_INLINE const TObject* indextm(lua_State* L, Table* mt) {
  if (mt->flags & (1u << TM_INDEX)) return NULL;
  const TObject* tm = luaH_getstr(mt, G(L)->tmname[TM_INDEX]);
  if (!ttisnil(tm)) return tm;
  mt->flags |= static_cast<lu_byte>(1u << TM_INDEX);  // as luaT_gettm: the absence is cached
  return NULL;
}

// luaH_fastget with a string key (a field or method name, nearly always) looked up inline here:
// the interpreter loop is too large for the compiler to inline luaH_fastget at every site.
QF_VM_INLINE const TObject* namedget(Table* h, const TObject* key) {
  return ttisstring(key) ? luaH_getstr(h, tsvalue(key)) : luaH_fastget(h, key);
}

// t[key] after h, a table on the __index chain of t, had nil (res) at key, while every further
// step is a table: no tag method runs, so this finds what luaV_gettable finds. NULL when some step
// needs it (a function, a non-table, a long chain). get(table) is the raw read at key.
template <typename Get>
QF_VM_INLINE const TObject* walkindex(lua_State* L, Table* h, Get get, const TObject* res) {
  for (int loop = 1; loop < kMaxTagLoop; loop++) {
    const TObject* tm = indextm(L, h->metatable);
    if (tm == NULL) return res;
    if (!ttistable(tm)) return NULL;
    h = hvalue(tm);
    res = get(h);
    if (!ttisnil(res)) return res;
  }
  return NULL;
}
QF_VM_INLINE const TObject* chainrest(lua_State* L, Table* h, const TObject* key, const TObject* res) {
  return walkindex(L, h, [key](Table* t) { return namedget(t, key); }, res);
}
// chainrest at a string key, a method's name: the key's type is tested once, not at every step.
QF_VM_INLINE const TObject* strchainrest(lua_State* L, Table* h, TString* key, const TObject* res) {
  return walkindex(L, h, [key](Table* t) { return luaH_getstr(t, key); }, res);
}

// chainrest out of line, for reads that usually find the key in the table itself: the loop's
// registers then stay out of the handler's way.
[[gnu::noinline]] static const TObject* chainrestslow(lua_State* L, Table* h, const TObject* key,
                                                      const TObject* res) {
  return chainrest(L, h, key, res);
}
// chainrestslow, with its usual first answer inline: a metatable known to have no __index
// (a plain table's) leaves the nil as the result.
QF_VM_INLINE const TObject* chainrestcall(lua_State* L, Table* h, const TObject* key, const TObject* res) {
  if (h->metatable->flags & (1u << TM_INDEX)) return res;
  return chainrestslow(L, h, key, res);
}

// True when a store into slot, an existing slot of h, is a raw one: the metatable is known to
// have no __newindex (tested first, so that the store need not wait for the old value), or the
// slot holds a value.
QF_VM_INLINE bool rawstore(const Table* h, const TObject* slot) {
  return (h->metatable->flags & (1u << TM_NEWINDEX)) || !ttisnil(slot);
}

void luaV_gettable(lua_State* L, const TObject* t, TObject* key, StkId val) {
  ptrdiff_t valr = savestack(L, val);
  TObject tmtable;  // a metatable standing in as the next target
  TObject keycopy;
  setobj(&keycopy, key);
  for (int loop = 0; loop < kMaxTagLoop; loop++) {
    const TObject* tm;
    if (ttistable(t)) {  // `t' is a table?
      Table* h = hvalue(t);
      const TObject* res = luaH_get(h, &keycopy);  // do a primitive get
      if (!ttisnil(res) || (tm = fasttm(L, h->metatable, TM_INDEX)) == NULL) {
        setobj2s(restorestack(L, valr), res);
        return;
      }
    } else {
      tm = luaT_gettmbyobj(L, t, TM_INDEX);
      if (ttisnil(tm)) {
        Table* mt = luaT_getmetatable(L, t);
        if (mt == NULL) luaG_typeerror(L, t, "index");
        sethvalue(&tmtable, mt);
        tm = &tmtable;
      }
    }
    if (ttisfunction(tm)) {
      callTMres(L, tm, t, &keycopy);
      setobj2s(restorestack(L, valr), L->top);
      return;
    }
    if (tm == &tmtable) {
      t = &tmtable;
    } else {
      setobj(&tmtable, tm);
      t = &tmtable;
    }
  }
  luaG_runerror(L, "loop in gettable");
}

void luaV_settable(lua_State* L, const TObject* t, TObject* key, StkId val) {
  TObject tmtable;
  TObject keycopy;
  TObject valcopy;
  setobj(&keycopy, key);
  setobj(&valcopy, val);
  for (int loop = 0; loop < kMaxTagLoop; loop++) {
    const TObject* tm;
    if (ttistable(t)) {  // `t' is a table?
      Table* h = hvalue(t);
      TObject* oldval = luaH_set(L, h, &keycopy);  // do a primitive set
      if (!ttisnil(oldval) || (tm = fasttm(L, h->metatable, TM_NEWINDEX)) == NULL) {
        setobj2t(oldval, &valcopy);
        return;
      }
    } else {
      tm = luaT_gettmbyobj(L, t, TM_NEWINDEX);
      if (ttisnil(tm)) luaG_typeerror(L, t, "index");
    }
    if (ttisfunction(tm)) {
      callTM(L, tm, t, &keycopy, &valcopy);
      return;
    }
    setobj(&tmtable, tm);
    t = &tmtable;
  }
  luaG_runerror(L, "loop in settable");
}

static int call_binTM(lua_State* L, const TObject* p1, const TObject* p2, StkId res, TMS event) {
  ptrdiff_t result = savestack(L, res);
  const TObject* tm = luaT_gettmbyobj(L, p1, event);  // try first operand
  if (ttisnil(tm)) tm = luaT_gettmbyobj(L, p2, event);  // try second operand
  if (!ttisfunction(tm)) return 0;
  callTMres(L, tm, p1, p2);
  res = restorestack(L, result);  // previous call may change stack
  setobj2s(res, L->top);
  return 1;
}

static const TObject* get_compTM(lua_State* L, Table* mt1, Table* mt2, TMS event) {
  const TObject* tm1 = fasttm(L, mt1, event);
  if (tm1 == NULL) return NULL;  // no metamethod
  if (mt1 == mt2) return tm1;  // same metatables => same metamethods
  const TObject* tm2 = fasttm(L, mt2, event);
  if (tm2 == NULL) return NULL;  // no metamethod
  if (luaO_rawequalObj(tm1, tm2)) return tm1;  // same metamethods?
  return NULL;
}

static int call_orderTM(lua_State* L, const TObject* p1, const TObject* p2, TMS event) {
  const TObject* tm1 = luaT_gettmbyobj(L, p1, event);
  if (ttisnil(tm1)) return -1;  // no metamethod?
  const TObject* tm2 = luaT_gettmbyobj(L, p2, event);
  if (!luaO_rawequalObj(tm1, tm2)) return -1;  // different metamethods?
  callTMres(L, tm1, p1, p2);
  return !l_isfalse(L->top);
}

static int luaV_strcmp(const TString* ls, const TString* rs) {
  const char* l = getstr(ls);
  size_t ll = ls->len;
  const char* r = getstr(rs);
  size_t lr = rs->len;
  for (;;) {
    int temp = strcoll(l, r);
    if (temp != 0) return temp;
    // strings are equal up to a `\0'
    size_t len = strlen(l);  // index of first `\0' in both strings
    if (len == lr) return (len == ll) ? 0 : 1;  // r is finished?
    if (len == ll) return -1;  // l is finished? (l is smaller than r, because r is not finished)
    // both strings longer than `len'; go on comparing (after the `\0')
    len++;
    l += len;
    ll -= len;
    r += len;
    lr -= len;
  }
}

int luaV_lessthan(lua_State* L, const TObject* l, const TObject* r) {
  if (ttype(l) != ttype(r)) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) < nvalue(r);
  if (ttisstring(l)) return luaV_strcmp(tsvalue(l), tsvalue(r)) < 0;
  int res = call_orderTM(L, l, r, TM_LT);
  if (res != -1) return res;
  luaG_ordererror(L, l, r);
}

static int luaV_lessequal(lua_State* L, const TObject* l, const TObject* r) {
  if (ttype(l) != ttype(r)) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) <= nvalue(r);
  if (ttisstring(l)) return luaV_strcmp(tsvalue(l), tsvalue(r)) <= 0;
  int res = call_orderTM(L, l, r, TM_LE);  // first try `le'
  if (res != -1) return res;
  res = call_orderTM(L, r, l, TM_LT);  // else try `lt'
  if (res != -1) return !res;
  luaG_ordererror(L, l, r);
}

int luaV_equalval(lua_State* L, const TObject* t1, const TObject* t2) {
  const TObject* tm;
  switch (ttype(t1)) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2);  // true must be 1 !!
    case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
    case LUA_TUSERDATA: {
      if (uvalue(t1) == uvalue(t2)) return 1;
      tm = get_compTM(L, uvalue(t1)->metatable, uvalue(t2)->metatable, TM_EQ);
      break;  // will try TM
    }
    case LUA_TTABLE: {
      if (hvalue(t1) == hvalue(t2)) return 1;
      tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
      break;  // will try TM
    }
    default: return gcvalue(t1) == gcvalue(t2);
  }
  if (tm == NULL) return 0;  // no TM?
  callTMres(L, tm, t1, t2);  // call TM
  return !l_isfalse(L->top);
}

// Narrow runs join strings and numbers; wide runs join wide strings and numbers.
static inline int narrowpiece(lua_State* L, StkId o) { return ttisstring(o) || luaV_tostring(L, o); }
static inline bool isnarrow(const TObject* o) { return ttisstring(o) || ttisnumber(o); }
static inline int widepiece(lua_State* L, StkId o) { return ttiswstring(o) || luaV_towstring(L, o); }

// Joins of up to this many bytes are built on the C stack.
constexpr size_t kShortConcat = 96;
constexpr size_t kNumberTextRoom = 32;  // luaO_number2str's buffer

// A narrow piece into buf at pos: its length, or -1 when it does not fit.
static inline int shortpiece(const TObject* o, char* buf, size_t pos) {
  if (ttisnumber(o)) {
    if (pos + kNumberTextRoom > kShortConcat) return -1;
    return luaO_number2str(buf + pos, nvalue(o));
  }
  size_t l = tsvalue(o)->len;
  if (pos + l > kShortConcat) return -1;
  const char* s = svalue(o);
  if (l < 4) {  // pieces are short: no library call
    for (size_t i = 0; i < l; i++) buf[pos + i] = s[i];
  } else {
    luaS_copybytes(buf + pos, s, l);
  }
  return static_cast<int>(l);
}

// Two short narrow pieces joined without the shared buffer; false when they are not that.
static inline bool concatshort(lua_State* L, StkId a) {
  StkId b = a + 1;
  if (!isnarrow(a) || !isnarrow(b)) return false;
  char buf[kShortConcat];
  int la = shortpiece(a, buf, 0);
  if (la < 0) return false;
  int lb = shortpiece(b, buf, static_cast<size_t>(la));
  if (lb < 0) return false;
  setsvalue2s(a, luaS_newlstr(L, buf, static_cast<size_t>(la + lb)));
  return true;
}

// As concatshort for a run of total pieces from first (kept apart: the pair is the hot case).
// The text is the one the general path makes, number pieces formatted alike.
[[gnu::noinline]] static bool concatshortrun(lua_State* L, StkId first, int total) {
  char buf[kShortConcat];
  size_t pos = 0;
  for (StkId o = first; o < first + total; o++) {
    if (!isnarrow(o)) return false;
    int l = shortpiece(o, buf, pos);
    if (l < 0) return false;
    pos += static_cast<size_t>(l);
  }
  setsvalue2s(first, luaS_newlstr(L, buf, pos));
  return true;
}

// luaV_concat beyond the short joins: wide strings, long texts and tag methods.
[[gnu::noinline]] static void concatgeneral(lua_State* L, int total, int last) {
  int wide = 0;
  for (StkId o = L->base + last; o > L->base + last - total; o--) {  // the last string decides
    if (ttisstring(o)) break;
    if (ttiswstring(o)) {
      wide = 1;
      break;
    }
  }
  do {
    StkId top = L->base + last + 1;
    int n = 2;  // number of elements handled in this pass (at least 2)
    if (wide) {
      if (!widepiece(L, top - 2) || !widepiece(L, top - 1)) {
        if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT)) {
          StkId culprit = (ttisstring(top - 2) || ttiswstring(top - 2)) ? top - 1 : top - 2;
          luaG_typeerror(L, culprit, "concatenate");
        }
      } else if (twsvalue(top - 1)->len > 0) {  // if len=0, do nothing
        lu_mem tl = static_cast<lu_mem>(twsvalue(top - 1)->len) + static_cast<lu_mem>(twsvalue(top - 2)->len);
        while (n < total && widepiece(L, top - n - 1)) {  // collect total length
          tl += twsvalue(top - n - 1)->len;
          n++;
        }
        if (tl >= kMaxWideConcat) luaG_runerror(L, "string size overflow");
        lua_WChar* buffer = reinterpret_cast<lua_WChar*>(luaZ_openspace(L, &G(L)->buff, tl * sizeof(lua_WChar)));
        tl = 0;
        for (int i = n; i > 0; i--) {  // concat all strings
          size_t l = twsvalue(top - i)->len;
          memcpy(buffer + tl, wsvalue(top - i), l * sizeof(lua_WChar));
          tl += l;
        }
        setwsvalue(top - n, luaS_newlwstr(L, buffer, tl));
      }
    } else if (!isnarrow(top - 2) || !isnarrow(top - 1)) {
      if (narrowpiece(L, top - 2)) narrowpiece(L, top - 1);  // the published conversions, for the message
      if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT)) luaG_concaterror(L, top - 2, top - 1);
    } else if (ttisstring(top - 1) && tsvalue(top - 1)->len == 0) {
      luaV_tostring(L, top - 2);  // joining an empty string: the left value, as a string, is the result
    } else {
      // Numbers are formatted straight into the buffer: no interned string is made for each.
      while (n < total && isnarrow(top - n - 1)) n++;
      bool allstrings = true;
      for (int i = n; i > 0 && allstrings; i--) allstrings = ttisstring(top - i);
      if (allstrings) {  // the shared buffer grows as below, but the pieces go straight into the string
        size_t tl = 0;
        size_t cap = luaZ_sizebuffer(&G(L)->buff);
        for (int i = n; i > 0; i--) {
          size_t l = tsvalue(top - i)->len;
          if (tl + l > cap) {
            if (tl + l >= kMaxBlockSize - sizeof(TString)) luaG_runerror(L, "string size overflow");
            cap = (2 * cap > tl + l) ? 2 * cap : tl + l;
            luaZ_openspace(L, &G(L)->buff, cap);
          }
          tl += l;
        }
        setsvalue2s(top - n, luaS_newjoin(L, top - n, n, tl));
        total -= n - 1;
        last -= n - 1;
        continue;
      }
      size_t tl = 0;
      size_t cap = luaZ_sizebuffer(&G(L)->buff);
      char* buffer = luaZ_buffer(&G(L)->buff);
      for (int i = n; i > 0; i--) {
        StkId o = top - i;
        char num[32];
        const char* piece = num;
        size_t l;
        if (ttisstring(o)) {
          piece = svalue(o);
          l = tsvalue(o)->len;
        } else {
          l = static_cast<size_t>(luaO_number2str(num, nvalue(o)));
        }
        if (tl + l > cap) {
          if (tl + l >= kMaxBlockSize - sizeof(TString)) luaG_runerror(L, "string size overflow");
          cap = (2 * cap > tl + l) ? 2 * cap : tl + l;
          buffer = luaZ_openspace(L, &G(L)->buff, cap);
        }
        if (l) memcpy(buffer + tl, piece, l);
        tl += l;
      }
      setsvalue2s(top - n, luaS_newlstr(L, buffer, tl));
    }
    total -= n - 1;  // got `n' strings to create 1 new
    last -= n - 1;
  } while (total > 1);  // repeat until only 1 result left
}

// luaV_concat, inline in the CONCAT handler: the short joins, the usual ones, cost no call.
static inline void concat(lua_State* L, int total, int last) {
  StkId first = L->base + last - total + 1;
  if (total == 2 ? concatshort(L, first) : concatshortrun(L, first, total)) return;
  concatgeneral(L, total, last);
}

void luaV_concat(lua_State* L, int total, int last) { concat(L, total, last); }

static void Arith(lua_State* L, StkId ra, const TObject* rb, const TObject* rc, TMS op) {
  TObject tempb, tempc;
  const TObject *b, *c;
  if ((b = luaV_tonumber(rb, &tempb)) != NULL && (c = luaV_tonumber(rc, &tempc)) != NULL) {
    switch (op) {
      case TM_ADD: setnvalue(ra, nvalue(b) + nvalue(c)); break;
      case TM_SUB: setnvalue(ra, nvalue(b) - nvalue(c)); break;
      case TM_MUL: setnvalue(ra, nvalue(b) * nvalue(c)); break;
      case TM_DIV: setnvalue(ra, nvalue(b) / nvalue(c)); break;
      case TM_POW: {
        const TObject* f = luaH_getstr(hvalue(gt(L)), G(L)->tmname[TM_POW]);
        ptrdiff_t res = savestack(L, ra);
        if (!ttisfunction(f)) luaG_runerror(L, "`__pow' (`^' operator) is not a function");
        TObject nb, nc;
        setobj(&nb, b);
        setobj(&nc, c);
        callTMres(L, f, &nb, &nc);
        ra = restorestack(L, res);  // previous call may change stack
        setobjs2s(ra, L->top);
        break;
      }
      default: break;
    }
  } else if (!call_binTM(L, rb, rc, ra, op)) {
    luaG_aritherror(L, rb, rc);
  }
}

// The dispatch table for L's hooks (selecthandlers): hooked while a line or count hook is set.
// A call in unoptimised builds, where the test expanded at each of its many sites would take
// slots of its own in the interpreter loop's frame, which nested resumes stack on the C stack.
QF_VM_INLINE const void* const* hookhandlers(const lua_State* L, const void* const* handlers,
                                             const void* const* hooked) {
  return (L->hookmask & (LUA_MASKLINE | LUA_MASKCOUNT)) ? hooked : handlers;
}

// Macros of the interpreter loop.
// The usual case of a handler, laid out on the straight path.
#define l_likely(x) __builtin_expect(!!(x), 1)
#define runtime_check(L, c) { if (!(c)) return; }
#define RA(i) (base + GETARG_A(i))
#define XRA(i) (L->base + GETARG_A(i))
#define RB(i) (base + GETARG_B(i))
// A register-or-constant operand x: register x below MAXSTACK, else constant x - MAXSTACK. A
// select of the array and one add, without a branch: which kind it is varies from site to site.
// (A macro: an inline function's locals would each take a slot in an unoptimised build's frame.)
#define RKX(x) (((x) < MAXSTACK ? base : k - MAXSTACK) + (x))
#define RKB(i) RKX(GETARG_B(i))
#define RC(i) (base + GETARG_C(i))
#define RKC(i) RKX(GETARG_C(i))
#define KBx(i) (k + GETARG_Bx(i))
// The constant operands of the special forms, which know their kind.
#define KB(i) (k + (GETARG_B(i) - MAXSTACK))
#define KC(i) (k + (GETARG_C(i) - MAXSTACK))
#define dojump(pc, i) ((pc) += (i))
// Fetches the next instruction and jumps to its handler, or first to L_hook while a line or
// count hook is set (see selecthandlers).
#define vmcase(name) L_OP_##name:
#define vmdispatch                                                             \
  {                                                                            \
    i = *pc++;                                                                 \
    ra = RA(i);                                                                \
    goto* handlers[GET_OPCODE(i)];                                             \
  }
#ifdef __OPTIMIZE__
#define vmbreak vmdispatch
#else  // unoptimised builds share one dispatch: a copy per handler would multiply the frame
#define vmbreak goto L_dispatch
#endif
// The dispatch table for L's hooks: every entry leads to L_hook while a line or count hook is
// set. Only native code sets hooks (a hook function, a library function, a finalizer), so it is
// chosen again wherever native code may have run, and each instruction need not test the mask.
#define selecthandlers() (handlers = hookhandlers(L, kHandlers, kHooked))
// Reloads what native code may have changed: the base (the stack may have moved) and the hooks.
#define afternative() { base = L->base; selecthandlers(); }
// Saves the position for errors and calls, then reloads what the operation may have changed.
#define Protect(x) { L->ci->savedpc = pc; x; afternative(); }

#define BITOP(op)                                                              \
  {                                                                            \
    TObject* rb = RKB(i);                                                      \
    TObject* rc = RKC(i);                                                      \
    if (l_likely(ttisnumber(rb) && ttisnumber(rc))) {                          \
      uint32_t x = luaV_toint32(nvalue(rb));                                   \
      uint32_t y = luaV_toint32(nvalue(rc));                                   \
      setnvalue(ra, static_cast<lua_Number>(op));                              \
    } else {                                                                   \
      Protect(luaG_aritherror(L, rb, rc));                                     \
    }                                                                          \
    vmbreak;                                                                   \
  }

#define ARITHOP(op, tm)                                                        \
  {                                                                            \
    TObject* rb = RKB(i);                                                      \
    TObject* rc = RKC(i);                                                      \
    if (l_likely(ttisnumber(rb) && ttisnumber(rc))) {                          \
      setnvalue(ra, nvalue(rb) op nvalue(rc));                                 \
    } else {                                                                   \
      Protect(Arith(L, ra, rb, rc, tm));                                       \
    }                                                                          \
    vmbreak;                                                                   \
  }

// A test: the next instruction, a jump, is taken when res matches A, else skipped.
#define TESTJUMP(res)                                                          \
  {                                                                            \
    if ((res) != GETARG_A(i)) pc++;                                            \
    else dojump(pc, GETARG_sBx(*pc) + 1);                                      \
    vmbreak;                                                                   \
  }

#define COMPAREOP(op, slow)                                                    \
  {                                                                            \
    TObject* rb = RKB(i);                                                      \
    TObject* rc = RKC(i);                                                      \
    int res;                                                                   \
    if (l_likely(ttisnumber(rb) && ttisnumber(rc))) res = nvalue(rb) op nvalue(rc); \
    else Protect(res = slow(L, rb, rc));                                       \
    TESTJUMP(res);                                                             \
  }

void luaV_execute(lua_State* L, int nexeccalls) {
  // The main loop: each handler ends by fetching and jumping to the next (threaded dispatch,
  // one indirect jump per handler, which predicts better than one shared switch).
  // Every value of the opcode field has an entry (unknown ones lead to L_default), so the
  // dispatch needs no range check.
#define QF_PAD8(label) &&label, &&label, &&label, &&label, &&label, &&label, &&label, &&label,
#define QF_PAD64(label) QF_PAD8(label) QF_PAD8(label) QF_PAD8(label) QF_PAD8(label) \
                        QF_PAD8(label) QF_PAD8(label) QF_PAD8(label) QF_PAD8(label)
  static const void* const kHandlers[] = {
#define QF_OP_LABEL(name, mode, sa, b, bk, ck, k, t) &&L_OP_##name,
      QF_LUA_OPCODES(QF_OP_LABEL)
#undef QF_OP_LABEL
#define QF_OP_SPECIAL_LABEL(name, general) &&L_OP_##name,
      QF_LUA_SPECIAL_OPCODES(QF_OP_SPECIAL_LABEL)
#undef QF_OP_SPECIAL_LABEL
      QF_PAD64(L_default)
  };
  static const void* const kHooked[] = {QF_PAD64(L_hook)};
#undef QF_PAD64
#undef QF_PAD8
  static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) >= (1u << SIZE_OP), "a handler for every opcode value");
  static_assert(sizeof(kHooked) / sizeof(kHooked[0]) == (1u << SIZE_OP), "the hook before every opcode value");
  const void* const* handlers;
  LClosure* cl;
  TObject* k;
  StkId base;
  const Instruction* pc;
  Instruction i;
  StkId ra;
reentry:  // entry point
  pc = L->ci->savedpc;
  cl = &clvalue(L->ci->func)->l;
  base = L->base;
  selecthandlers();
newframe:  // pc, cl and base are the new frame's
  k = cl->p->k;
newframek:  // and k too
#ifndef __OPTIMIZE__
L_dispatch:  // the unoptimised vmbreak's one target
#endif
  vmdispatch;
L_hook: {  // the line and count hooks, before the instruction i just fetched
    luaG_tracehook(L, pc);  // saves pc itself, after reading the previous one
    afternative();
    ra = RA(i);
    goto* kHandlers[GET_OPCODE(i)];
  }
  vmcase(MOVE) {
    setobjs2s(ra, RB(i));
    vmbreak;
  }
  vmcase(LOADK) {
    setobj2s(ra, KBx(i));
    vmbreak;
  }
  vmcase(LOADBOOL) {
    setbvalue(ra, GETARG_B(i));
    // skip the next instruction (if C): a branch, not a select, so that fetching the next one
    // need not wait for i
    if (__builtin_expect(GETARG_C(i) != 0, 0)) {
      pc++;
      vmbreak;
    }
    vmbreak;
  }
  vmcase(LOADNIL) {
    TObject* rb = RB(i);
    do {
      setnilvalue(rb--);
    } while (rb >= ra);
    vmbreak;
  }
  vmcase(GETUPVAL) {
    int b = GETARG_B(i);
    setobj2s(ra, cl->upvals[b]->v);
    vmbreak;
  }
  vmcase(GETGLOBAL) {
    TObject* rb = KBx(i);
    if (l_likely(ttistable(&cl->g))) {
      Table* h = hvalue(&cl->g);
      const TObject* v = luaH_getstr(h, tsvalue(rb));
      if (l_likely(!ttisnil(v)) || (v = chainrestcall(L, h, rb, v)) != NULL) {
        setobj2s(ra, v);
        vmbreak;
      }
    }
    Protect(luaV_gettable(L, &cl->g, rb, ra));
    vmbreak;
  }
  vmcase(GETTABLE) {
    StkId rb = RB(i);
    TObject* rc = RKC(i);
    if (l_likely(ttistable(rb))) {
      Table* h = hvalue(rb);
      const TObject* v;
      if (l_likely(ttisnumber(rc))) {  // the array part inline; a hash part of one node is the shared empty
        v = luaH_arrayslot(h, nvalue(rc));  // node, with no key
        if (v == NULL) v = h->lsizenode == 0 ? &luaO_nilobject : luaH_getnumber(h, rc);
      } else if (ttisstring(rc)) {  // fields and methods: the lookup inline
        v = luaH_getstr(h, tsvalue(rc));
      } else {
        v = luaH_get(h, rc);
      }
      // after a nil, the __index chain, unless the metatable's absent events rule it out
      if (l_likely(!ttisnil(v)) || (v = chainrestcall(L, h, rc, v)) != NULL) {
        // a table read from a table is usually read next (a tree's child, a record's field):
        // its header is fetched now, while the instructions before that read run
        if (ttistable(v)) __builtin_prefetch(hvalue(v));
        setobj2s(ra, v);
        vmbreak;
      }
    }
    Protect(luaV_gettable(L, rb, rc, ra));
    vmbreak;
  }
  vmcase(SETGLOBAL) {
    TObject* rb = KBx(i);
    if (l_likely(ttistable(&cl->g))) {
      TObject* slot = const_cast<TObject*>(luaH_getstr(hvalue(&cl->g), tsvalue(rb)));
      if (l_likely(!ttisnil(slot))) {
        setobj2t(slot, ra);
        vmbreak;
      }
    }
    Protect(luaV_settable(L, &cl->g, rb, ra));
    vmbreak;
  }
  vmcase(SETUPVAL) {
    UpVal* uv = cl->upvals[GETARG_B(i)];
    setobj(uv->v, ra);
    vmbreak;
  }
  vmcase(SETTABLE) {
    TObject* rb = RKB(i);
    TObject* rc = RKC(i);
    if (l_likely(ttistable(ra))) {
      Table* h = hvalue(ra);
      TObject* slot;
      if (l_likely(ttisnumber(rb))) {  // an index of the array part
        TObject* inarray = luaH_arrayslot(h, nvalue(rb));
        if (l_likely(inarray != NULL) && l_likely(rawstore(h, inarray))) {
          setobj2t(inarray, rc);
          vmbreak;
        }
        slot = const_cast<TObject*>(luaH_getnumber(h, rb));
      } else if (ttisstring(rb)) {  // fields: the lookup inline
        slot = const_cast<TObject*>(luaH_getstr(h, tsvalue(rb)));
      } else {
        slot = const_cast<TObject*>(luaH_get(h, rb));
      }
      if (l_likely(!ttisnil(slot))) {
        setobj2t(slot, rc);
        vmbreak;
      }
      if (fasttm(L, h->metatable, TM_NEWINDEX) == NULL) {  // a new key and no __newindex: a raw set
        if (slot == &luaO_nilobject) {  // in neither part: no second lookup
          Protect(slot = luaH_newkey(L, h, rb));
        } else if (ttisstring(rb)) {
          h->flags = 0;  // as luaH_set does: the table may be a metatable
        }
        setobj2t(slot, rc);
        vmbreak;
      }
    }
    Protect(luaV_settable(L, ra, rb, rc));
    vmbreak;
  }
  vmcase(NEWTABLE) {
    int b = fb2int(GETARG_B(i));
    int c = GETARG_C(i);
    L->ci->savedpc = pc;  // for a memory error's message and the collection below
    // a constructor's usual table, one block with its list items' slots, made inline
    Table* t = (c == 0 && b <= kMaxInlineArray) ? luaH_newsmall(L, b) : luaH_new(L, b, c);
    sethvalue(ra, t);
    // only a collection runs native code (finalizers); making the table moves no stack
    if (luaC_due(L)) {
      luaC_collectgarbage(L);
      afternative();
    }
    vmbreak;
  }
  vmcase(SELF) {
    StkId rb = RB(i);
    TObject* rc = RKC(i);
    setobjs2s(ra + 1, rb);
    if (l_likely(ttistable(rb))) {
      // a method name is a string (other keys take the general way): the lookups by string inline
      if (l_likely(ttisstring(rc))) {
        Table* h = hvalue(rb);
        const TObject* v = luaH_getstr(h, tsvalue(rc));
        if (!ttisnil(v) || (v = strchainrest(L, h, tsvalue(rc), v)) != NULL) {
          setobj2s(ra, v);
          vmbreak;
        }
      }
    } else if (!ttisuserdata(rb)) {  // string methods and the like: the per-type table is the __index
      const TObject* mt = &G(L)->typemeta[ttype(rb)];
      if (ttistable(mt)) {
        const TObject* v = namedget(hvalue(mt), rc);
        if (!ttisnil(v)) {
          setobj2s(ra, v);
          vmbreak;
        }
      }
    }
    Protect(luaV_gettable(L, ra + 1, rc, ra));
    vmbreak;
  }
  vmcase(ADD) ARITHOP(+, TM_ADD)
  vmcase(SUB) ARITHOP(-, TM_SUB)
  vmcase(MUL) ARITHOP(*, TM_MUL)
  vmcase(DIV) ARITHOP(/, TM_DIV)
  vmcase(BAND) BITOP(x & y)
  vmcase(BOR) BITOP(x | y)
  vmcase(SHL) BITOP(x << (y & 31))
  vmcase(SHR) BITOP(x >> (y & 31))
  vmcase(POW) {
    TObject* rb = RKB(i);
    TObject* rc = RKC(i);
    if (l_likely(ttisnumber(rb) && ttisnumber(rc))) {
      uint32_t x = luaV_toint32(nvalue(rb));
      uint32_t y = luaV_toint32(nvalue(rc));
      setnvalue(ra, static_cast<lua_Number>(x ^ y));
    } else {
      Protect(Arith(L, ra, rb, rc, TM_POW));
    }
    vmbreak;
  }
  vmcase(UNM) {
    const TObject* rb = RB(i);
    TObject temp;
    if (tonumber(rb, &temp)) {
      setnvalue(ra, -nvalue(rb));
    } else {
      setnilvalue(&temp);
      L->ci->savedpc = pc;
      if (!call_binTM(L, RB(i), &temp, ra, TM_UNM)) luaG_aritherror(L, RB(i), &temp);
      afternative();
    }
    vmbreak;
  }
  vmcase(NOT) {
    int res = l_isfalse(RB(i));  // next assignment may change this value
    setbvalue(ra, res);
    vmbreak;
  }
  vmcase(CONCAT) {
    int b = GETARG_B(i);
    int c = GETARG_C(i);
    Protect(concat(L, c - b + 1, c); luaC_checkGC(L));
    setobjs2s(RA(i), base + b);
    vmbreak;
  }
  vmcase(JMP) {
    dojump(pc, GETARG_sBx(i));
    vmbreak;
  }
  vmcase(EQ) {  // skip next instruction if test fails
    TObject* rb = RKB(i);
    TObject* rc = RKC(i);
    int res;
    if (l_likely(ttisnumber(rb) && ttisnumber(rc))) res = nvalue(rb) == nvalue(rc);
    else if (ttype(rb) != ttype(rc)) res = 0;
    else if (ttisstring(rb)) res = tsvalue(rb) == tsvalue(rc);  // interned: one text, one object
    else if (ttisnil(rb)) res = 1;  // a test for a missing value
    else if (ttisboolean(rb)) res = bvalue(rb) == bvalue(rc);
    else Protect(res = luaV_equalval(L, rb, rc));
    TESTJUMP(res);
  }
  vmcase(LT) COMPAREOP(<, luaV_lessthan)
  vmcase(LE) COMPAREOP(<=, luaV_lessequal)
  vmcase(TEST) {
    TObject* rb = RB(i);
    // l_isfalse with the tag looked at once: booleans are the usual operands
    int isfalse = ttisboolean(rb) ? bvalue(rb) == 0 : ttisnil(rb);
    if (isfalse == GETARG_C(i)) {
      pc++;
    } else {
      if (ra != rb) setobjs2s(ra, rb);  // A is B when the value is only tested
      dojump(pc, GETARG_sBx(*pc) + 1);
    }
    vmbreak;
  }
  vmcase(CALL) {
    int b = GETARG_B(i);
    int nresults = GETARG_C(i) - 1;
    StkId top = l_likely(b != 0) ? ra + b : L->top;  // else the previous instruction set top
    CallInfo* ci = L->ci;
    ci->savedpc = pc;
    // luaD_precall's usual cases inline: a function, no call hook, room for a call record and,
    // as luaD_checkstack asks, more than the frame needs on the stack
    if (l_likely(ttisfunction(ra) && !(L->hookmask & LUA_MASKCALL) && ci + 1 != L->end_ci)) {
      Closure* f = clvalue(ra);
      if (!f->c.isC) {  // a script function with fixed parameters
        const Proto* p = f->l.p;
        if (l_likely(!p->is_vararg && top + (p->maxstacksize + 1) < L->stack_last)) {
          base = ra + 1;
          StkId params = base + p->numparams;  // arguments beyond the parameters are dropped
          // the new frame's state from the values at hand, read before the stores into the
          // frame (which could alias the prototype) and not reloaded through L->ci
          cl = &f->l;
          pc = p->code;
          k = p->k;
          luaD_enterscript(L, ci, ra, base, top < params ? top : params, p, nresults);
          nexeccalls++;
          goto newframek;
        }
      } else if (top + LUA_MINSTACK < L->stack_last) {  // a native function
        L->top = top;
        if (luaD_runnativehere(L, ra, nresults) == PCRYIELD) return;
        if (nresults >= 0) L->top = L->ci->top;
        afternative();
        vmbreak;
      }
    }
    L->top = top;
    switch (luaD_precall(L, ra, nresults)) {
      case PCRLUA: {
        nexeccalls++;
        goto reentry;  // restart luaV_execute over new script function
      }
      case PCRC: {
        // it was a native function (`precall' called it); adjust results
        if (nresults >= 0) L->top = L->ci->top;
        afternative();
        vmbreak;
      }
      default: return;  // yield
    }
  }
  vmcase(TAILCALL) {
    int b = GETARG_B(i);
    if (b != 0) L->top = ra + b;  // else previous instruction set top
    L->ci->savedpc = pc;
    switch (luaD_precall(L, ra, LUA_MULTRET)) {
      case PCRLUA: {
        // tail call: put new frame in place of previous one
        CallInfo* ci = L->ci - 1;  // previous frame
        StkId func = ci->func;
        StkId pfunc = (ci + 1)->func;  // previous function index
        if (L->openupval) luaF_close(L, ci->base);
        L->base = ci->base = ci->func + ((ci + 1)->base - pfunc);
        int aux;
        for (aux = 0; pfunc + aux < L->top; aux++) setobjs2s(func + aux, pfunc + aux);  // move frame down
        ci->top = L->top = func + aux;  // correct top
        ci->savedpc = (ci + 1)->savedpc;
        ci->tailcalls++;  // one more call lost
        L->ci--;  // remove new frame
        goto reentry;
      }
      case PCRC: {  // it was a native function (`precall' called it)
        afternative();
        vmbreak;
      }
      default: return;  // yield
    }
  }
  vmcase(RETURN) {
    int b = GETARG_B(i);
    if (L->openupval && static_cast<UpVal*>(L->openupval)->v >= base) luaF_close(L, base);
    CallInfo* ci = L->ci;
    int wanted = ci->nresults;
    int n = b - 1;  // the number of values returned, when b fixes it
    // No value or one, as many as wanted or all (the usual returns): luaD_poscall's moves, inline.
    if (l_likely(static_cast<unsigned int>(n) <= 1u && (wanted == n || wanted == LUA_MULTRET) &&
                 !(L->hookmask & LUA_MASKRET))) {
      StkId res = ci->func;
      setobjs2s(res, n ? ra : res);  // (a copy onto itself when there is none)
      CallInfo* caller = ci - 1;
      L->ci = caller;
      base = caller->base;
      L->base = base;
      if (--nexeccalls == 0) {  // back to native code
        L->top = res + n;
        return;
      }
      // the caller is a script function run by this loop: its state from its record at hand;
      // all the results wanted, the top marks their end
      L->top = wanted == LUA_MULTRET ? res + n : caller->top;
      pc = caller->savedpc;
      cl = &clvalue(caller->func)->l;
      goto newframe;
    }
    ci->savedpc = pc;  // for the return hook
    if (b != 0) L->top = ra + b - 1;
    luaD_poscall(L, ra);
    if (--nexeccalls == 0) return;  // was it called from native code?
    // continue the calling script function
    if (wanted >= 0) L->top = L->ci->top;
    goto reentry;
  }
  vmcase(FORLOOP) {
    if (l_likely(ttisnumber(ra) && ttisnumber(ra + 1) && ttisnumber(ra + 2))) {  // the usual case: no conversions
      lua_Number step = nvalue(ra + 2);
      lua_Number idx = nvalue(ra) + step;
      lua_Number limit = nvalue(ra + 1);
      if (l_likely(step > 0)) {  // two plain tests: a select of the two comparisons costs more
        if (l_likely(idx <= limit)) {
          dojump(pc, GETARG_sBx(i));
          chgnvalue(ra, idx);
        }
      } else if (idx >= limit) {
        dojump(pc, GETARG_sBx(i));
        chgnvalue(ra, idx);
      }
      vmbreak;
    }
    const TObject* plimit = ra + 1;
    const TObject* pstep = ra + 2;
    L->ci->savedpc = pc;
    if (!ttisnumber(ra)) luaG_runerror(L, "`for' initial value must be a number");
    if (!tonumber(plimit, ra + 1)) luaG_runerror(L, "`for' limit must be a number");
    if (!tonumber(pstep, ra + 2)) luaG_runerror(L, "`for' step must be a number");
    lua_Number step = nvalue(pstep);
    lua_Number idx = nvalue(ra) + step;  // increment index
    lua_Number limit = nvalue(plimit);
    if (step > 0 ? idx <= limit : idx >= limit) {
      dojump(pc, GETARG_sBx(i));  // jump back
      chgnvalue(ra, idx);  // update index
    }
    vmbreak;
  }
  vmcase(TFORLOOP) {
    int nvar = GETARG_C(i) + 1;
    StkId cb = ra + nvar + 2;  // call base
    setobjs2s(cb, ra);
    setobjs2s(cb + 1, ra + 1);
    setobjs2s(cb + 2, ra + 2);
    L->top = cb + 3;  // func. + 2 args (state and index)
    Protect(luaD_call(L, cb, nvar));
    L->top = L->ci->top;
    ra = XRA(i) + 2;  // final position of first result
    cb = ra + nvar;
    do {  // move results to proper positions
      nvar--;
      setobjs2s(ra + nvar, cb + nvar);
    } while (nvar > 0);
    if (ttisnil(ra)) pc++;  // break loop: skip jump
    else dojump(pc, GETARG_sBx(*pc) + 1);  // jump back
    vmbreak;
  }
  vmcase(TFORPREP) {  // for compatibility only
    if (ttistable(ra)) {
      setobjs2s(ra + 1, ra);
      Protect(setobj2s(ra, luaH_getstr(hvalue(gt(L)), luaS_newliteral(L, "next"))));
    }
    dojump(pc, GETARG_sBx(i));
    vmbreak;
  }
  vmcase(SETLIST)
  vmcase(SETLISTO) {
    int bc = GETARG_Bx(i);
    int n;
    if (!ttistable(ra)) {
      L->ci->savedpc = pc;
      luaG_runerror(L, "bad code: SETLIST on a non-table");
    }
    Table* h = hvalue(ra);
    if (GET_OPCODE(i) == OP_SETLIST) {
      n = (bc & (LFIELDS_PER_FLUSH - 1)) + 1;
    } else {
      n = static_cast<int>(L->top - ra) - 1;
      L->top = L->ci->top;
    }
    bc &= ~(LFIELDS_PER_FLUSH - 1);  // bc = bc - bc%FPF
    if (l_likely(bc + n <= h->sizearray)) {  // the constructor sized the array for its items
      TObject* slot = h->array + bc;  // a local: the stores could alias h->array
      for (StkId item = ra + 1; item <= ra + n; item++) setobj2t(slot++, item);
      vmbreak;
    }
    L->ci->savedpc = pc;
    for (; n > 0; n--) setobj2t(luaH_setnum(L, h, bc + n), ra + n);
    vmbreak;
  }
  vmcase(CLOSE) {
    luaF_close(L, ra);
    vmbreak;
  }
  vmcase(CLOSURE) {
    Proto* p = cl->p->p[GETARG_Bx(i)];
    int nup = p->nups;
    L->ci->savedpc = pc;
    Closure* ncl = luaF_newLclosure(L, nup, &cl->g);
    ncl->l.p = p;
    for (int j = 0; j < nup; j++, pc++) {
      if (GET_OPCODE(*pc) == OP_GETUPVAL) {
        ncl->l.upvals[j] = cl->upvals[GETARG_B(*pc)];
      } else {
        ncl->l.upvals[j] = luaF_findupval(L, base + GETARG_B(*pc));
      }
    }
    setclvalue(ra, ncl);
    Protect(luaC_checkGC(L));
    vmbreak;
  }
  // The special forms (see lopcodes.h): the usual case without the tests made once when the
  // function was made; anything else takes the general form's handler, which starts over from
  // the same operands.
  vmcase(GETTABLE_KI) {
    StkId rb = RB(i);
    if (l_likely(ttistable(rb))) {
      Table* h = hvalue(rb);
      unsigned int index = static_cast<unsigned int>(static_cast<int>(nvalue(KC(i)))) - 1u;
      const TObject* v;
      if (l_likely(index < static_cast<unsigned int>(h->sizearray))) v = h->array + index;
      else if (h->lsizenode == 0) v = &luaO_nilobject;  // the shared empty node: no hash part
      else goto L_OP_GETTABLE;
      if (l_likely(!ttisnil(v)) || (v = chainrestcall(L, h, KC(i), v)) != NULL) {
        if (ttistable(v)) __builtin_prefetch(hvalue(v));  // as GETTABLE does
        setobj2s(ra, v);
        vmbreak;
      }
    }
    goto L_OP_GETTABLE;
  }
  vmcase(GETTABLE_KS) {
    StkId rb = RB(i);
    if (l_likely(ttistable(rb))) {
      Table* h = hvalue(rb);
      const TObject* v = luaH_getstr(h, tsvalue(KC(i)));
      if (l_likely(!ttisnil(v)) || (v = chainrestcall(L, h, KC(i), v)) != NULL) {
        setobj2s(ra, v);
        vmbreak;
      }
    }
    goto L_OP_GETTABLE;
  }
  vmcase(SETTABLE_KI) {
    if (l_likely(ttistable(ra))) {
      Table* h = hvalue(ra);
      unsigned int index = static_cast<unsigned int>(static_cast<int>(nvalue(KB(i)))) - 1u;
      if (l_likely(index < static_cast<unsigned int>(h->sizearray))) {
        TObject* slot = h->array + index;
        if (l_likely(rawstore(h, slot))) {
          setobj2t(slot, RKC(i));
          vmbreak;
        }
      }
    }
    goto L_OP_SETTABLE;
  }
  vmcase(SETTABLE_KS) {
    if (l_likely(ttistable(ra))) {
      TObject* slot = const_cast<TObject*>(luaH_getstr(hvalue(ra), tsvalue(KB(i))));
      if (l_likely(!ttisnil(slot))) {
        setobj2t(slot, RKC(i));
        vmbreak;
      }
    }
    goto L_OP_SETTABLE;
  }
  vmcase(SETTABLE_RR) {  // the array part's store, as SETTABLE, without the operands' register-or-constant selects
    StkId rb = RB(i);
    if (l_likely(ttistable(ra) && ttisnumber(rb))) {
      Table* h = hvalue(ra);
      TObject* slot = luaH_arrayslot(h, nvalue(rb));
      if (l_likely(slot != NULL) && l_likely(rawstore(h, slot))) {
        setobj2t(slot, RC(i));
        vmbreak;
      }
    }
    goto L_OP_SETTABLE;
  }
  vmcase(SELF_KS) {
    StkId rb = RB(i);
    TString* name = tsvalue(KC(i));
    const TObject* v = NULL;
    if (l_likely(ttistable(rb))) {
      Table* h = hvalue(rb);
      v = luaH_getstr(h, name);
      if (ttisnil(v)) v = strchainrest(L, h, name, v);
    } else if (!ttisuserdata(rb)) {  // as SELF: the per-type table is the __index
      const TObject* mt = &G(L)->typemeta[ttype(rb)];
      if (ttistable(mt)) {
        v = luaH_getstr(hvalue(mt), name);
        if (ttisnil(v)) v = NULL;
      }
    }
    if (l_likely(v != NULL)) {
      setobjs2s(ra + 1, rb);  // (before ra: the object may be in ra)
      setobj2s(ra, v);
      vmbreak;
    }
    goto L_OP_SELF;
  }
#define ARITHOP_RK(op, general)                                                \
  {                                                                            \
    TObject* rb = RB(i);                                                       \
    if (l_likely(ttisnumber(rb))) {                                            \
      setnvalue(ra, nvalue(rb) op nvalue(KC(i)));                              \
      vmbreak;                                                                 \
    }                                                                          \
    goto L_OP_##general;                                                       \
  }
  vmcase(ADD_RK) ARITHOP_RK(+, ADD)
  vmcase(SUB_RK) ARITHOP_RK(-, SUB)
  vmcase(MUL_RK) ARITHOP_RK(*, MUL)
#undef ARITHOP_RK
  vmcase(ADD_KR) {
    TObject* rc = RC(i);
    if (l_likely(ttisnumber(rc))) {
      setnvalue(ra, nvalue(KB(i)) + nvalue(rc));
      vmbreak;
    }
    goto L_OP_ADD;
  }
  // Equality with a constant of another type is false without a metamethod, as in EQ.
  vmcase(EQ_RKN) {
    TObject* rb = RB(i);
    TESTJUMP(ttisnumber(rb) && nvalue(rb) == nvalue(KC(i)));
  }
  vmcase(EQ_RKS) {
    TObject* rb = RB(i);
    TESTJUMP(ttisstring(rb) && tsvalue(rb) == tsvalue(KC(i)));
  }
#define COMPAREOP_RK(op, general)                                              \
  {                                                                            \
    TObject* rb = RB(i);                                                       \
    if (l_likely(ttisnumber(rb))) TESTJUMP(nvalue(rb) op nvalue(KC(i)));      \
    goto L_OP_##general;                                                       \
  }
#define COMPAREOP_KR(op, general)                                              \
  {                                                                            \
    TObject* rc = RC(i);                                                       \
    if (l_likely(ttisnumber(rc))) TESTJUMP(nvalue(KB(i)) op nvalue(rc));      \
    goto L_OP_##general;                                                       \
  }
  vmcase(LT_RK) COMPAREOP_RK(<, LT)
  vmcase(LT_KR) COMPAREOP_KR(<, LT)
  vmcase(LE_RK) COMPAREOP_RK(<=, LE)
  vmcase(LE_KR) COMPAREOP_KR(<=, LE)
#undef COMPAREOP_RK
#undef COMPAREOP_KR
L_default: {
    L->ci->savedpc = pc;
    luaG_runerror(L, "bad code: unknown instruction");
  }
}
