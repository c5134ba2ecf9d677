// The table library: concat, foreach, foreachi, getn, setn, sort, insert, remove.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lapi.h"
#include "lauxlib.h"
#include "libguard.h"
#include "libsupport.h"
#include "lua.h"
#include "lualib.h"
#include "ldo.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "lvm.h"

namespace qflua {
namespace {

constexpr int kNumberTextSize = 32;  // luaO_number2str's buffer

int CheckedSize(lua_State* L, int arg) {
  luaL_checktype(L, arg, LUA_TTABLE);
  return luaL_getn(L, arg);
}

int OptInt(lua_State* L, int arg, int def) {
  return lua_isnoneornil(L, arg) ? def : SaturatedInt(luaL_checknumber(L, arg));
}

int TabForeachi(lua_State* L) {
  int n = CheckedSize(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int TabForeach(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);  // the value and the result; the key stays for the next step
  }
  return 0;
}

int TabGetn(lua_State* L) {
  lua_pushnumber(L, CheckedSize(L, 1));
  return 1;
}

int TabSetn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_setn(L, 1, SaturatedInt(luaL_checknumber(L, 2)));
  return 0;
}

int TabInsert(lua_State* L) {
  int v = lua_gettop(L);
  int n = CheckedSize(L, 1) + 1;
  int pos;
  if (v == 2) {
    pos = n;  // append
  } else {
    pos = SaturatedInt(luaL_checknumber(L, 2));
    if (pos > n) n = pos;  // grows the array
    v = 3;
  }
  luaL_setn(L, 1, n);
  while (--n >= pos) {
    lua_rawgeti(L, 1, n);
    lua_rawseti(L, 1, n + 1);
  }
  lua_pushvalue(L, v);
  lua_rawseti(L, 1, pos);
  return 0;
}

int TabRemove(lua_State* L) {
  int n = CheckedSize(L, 1);
  int pos = OptInt(L, 2, n);
  if (n <= 0) return 0;
  luaL_setn(L, 1, n - 1);
  lua_rawgeti(L, 1, pos);
  for (; pos < n; pos++) {
    lua_rawgeti(L, 1, pos + 1);
    lua_rawseti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, n);
  return 1;
}

// The text of a table element: its bytes, or none (text NULL) for anything but a string or a
// number (a wide string has none). A number's text is written into numtext.
struct TElementText {
  const char* text;
  size_t len;
};
inline TElementText ElementText(const TObject* v, char* numtext) {
  if (ttisstring(v)) return {svalue(v), tsvalue(v)->len};
  if (!ttisnumber(v)) return {nullptr, 0};
  return {numtext, static_cast<size_t>(luaO_number2str(numtext, nvalue(v)))};
}

// A table's elements by index, read where they are: the array part and its size are held here,
// since the stores of a join may alias any memory and would otherwise reload them.
class TElements {
 public:
  explicit TElements(Table* t) : mTable(t), mArray(t->array), mSizeArray(static_cast<uint64_t>(t->sizearray)) {}
  // The element at index i (nil when absent).
  const TObject* At(int64_t i) const {
    uint64_t slot = static_cast<uint64_t>(i) - 1u;  // indices below 1 wrap past every size
    return slot < mSizeArray ? &mArray[slot] : luaH_getnum(mTable, static_cast<int>(i));
  }

 private:
  Table* mTable;
  const TObject* mArray;
  uint64_t mSizeArray;
};

int TabConcat(lua_State* L) {
  size_t lsep;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  int first = OptInt(L, 3, 1);
  int n = OptInt(L, 4, 0);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (n == 0) n = luaL_getn(L, 1);
  // The elements are read in place: nothing runs between the passes that could change the table.
  TElements elements(hvalue(luaA_indexobject(L, 1)));
  char numtext[kNumberTextSize];
  size_t total = 0;
  for (int64_t i = first; i <= n; i++) {  // check the elements and size the result
    TElementText e = ElementText(elements.At(i), numtext);
    luaL_argcheck(L, e.text != nullptr, 1, "table contains non-strings");
    total += e.len;
  }
  if (first <= n) total += static_cast<size_t>(static_cast<int64_t>(n) - first) * lsep;  // the separators between them
  if (G(L)->nblocks < G(L)->GCthreshold && total < kMaxResultSize - sizeof(TString)) {
    // no collection is due: the string is built in place
    TString* ts = luaS_newblock(L, total);
    char* out = getstr(ts);
    const char sep1 = *sep;  // the usual separator, a comma or a blank, when lsep is 1
    for (int64_t i = first; i <= n; i++) {
      TElementText e = ElementText(elements.At(i), numtext);
      luaS_copybytes(out, e.text, e.len);
      out += e.len;
      if (i == n) break;
      if (lsep == 1) {
        *out++ = sep1;
      } else {
        luaS_copybytes(out, sep, lsep);
        out += lsep;
      }
    }
    TObject result;
    setsvalue(&result, luaS_intern(L, ts));
    luaA_pushobject(L, &result);
    return 1;
  }
  // A collection may run first (and finalisers with it), as in lua_pushlstring: the text is
  // taken before it.
  std::string out;
  out.reserve(total);
  for (int64_t i = first; i <= n; i++) {
    TElementText e = ElementText(elements.At(i), numtext);
    out.append(e.text, e.len);
    if (i != n) out.append(sep, lsep);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// ---- sort ----
// The sort works on the stack directly: the table is at base[0] and the order function (or nil)
// at base[1] for the whole sort (the order function may resize the table, but cannot replace it),
// and TabSort made room for every value pushed. The base is read again after every call of the
// order function, which may move the stack.

Table* SortedTable(lua_State* L) { return hvalue(L->base); }

// Pushes a[i].
void PushElement(lua_State* L, int i) {
  setobj2s(L->top, luaH_getnum(SortedTable(L), i));
  L->top++;
}

// a[i] = the value on top, popped.
void SetElement(lua_State* L, int i) {
  setobj2t(luaH_setnum(L, SortedTable(L), i), L->top - 1);
  L->top--;
}

void Pop(lua_State* L, int n) { L->top -= n; }

// Pops the two values on top into a[i] (the upper one) and a[j].
void Set2(lua_State* L, int i, int j) {
  SetElement(L, i);
  SetElement(L, j);
}

// True when the value at a sorts before the one at b (negative offsets from the top; the order
// function or "<").
bool SortLess(lua_State* L, int a, int b) {
  StkId top = L->top;
  const TObject* order = L->base + 1;
  if (ttisnil(order)) return luaV_lessthan(L, top + a, top + b);
  setobj2s(top, order);
  setobj2s(top + 1, top + a);
  setobj2s(top + 2, top + b);
  L->top = top + 3;
  luaD_call(L, top, 1);
  bool res = !l_isfalse(L->top - 1);
  L->top--;
  return res;
}

void AuxSort(lua_State* L, int l, int u) {
  while (l < u) {  // loops on the larger half
    // order a[l], a[(l+u)/2] and a[u]
    PushElement(L, l);
    PushElement(L, u);
    if (SortLess(L, -1, -2))
      Set2(L, l, u);
    else
      Pop(L, 2);
    if (u - l == 1) break;
    int i = l + (u - l) / 2;
    PushElement(L, i);
    PushElement(L, l);
    if (SortLess(L, -2, -1)) {
      Set2(L, i, l);
    } else {
      Pop(L, 1);
      PushElement(L, u);
      if (SortLess(L, -1, -2))
        Set2(L, i, u);
      else
        Pop(L, 2);
    }
    if (u - l == 2) break;
    PushElement(L, i);  // the pivot
    luaA_pushobject(L, L->top - 1);
    PushElement(L, u - 1);
    Set2(L, i, u - 1);
    // a[l] <= P == a[u-1] <= a[u]: partition l+1 .. u-2
    i = l;
    int j = u - 1;
    for (;;) {
      while (PushElement(L, ++i), SortLess(L, -1, -2)) {
        if (i > u) luaL_error(L, "invalid order function for sorting");
        Pop(L, 1);
      }
      while (PushElement(L, --j), SortLess(L, -3, -1)) {
        if (j < l) luaL_error(L, "invalid order function for sorting");
        Pop(L, 1);
      }
      if (j < i) {
        Pop(L, 3);
        break;
      }
      Set2(L, i, j);
    }
    PushElement(L, u - 1);
    PushElement(L, i);
    Set2(L, u - 1, i);
    // recurse into the smaller half, loop on the larger
    if (i - l < u - i) {
      j = l;
      i = i - 1;
      l = i + 2;
    } else {
      j = i + 1;
      i = u;
      u = j - 2;
    }
    AuxSort(L, j, i);
  }
}

// Sorts a[1..n] natively when every element is a number (none NaN) or every
// element is a string and no order function is given: the result is the
// same as the general sort's, since equal elements cannot be told apart.
bool SortPlainValues(lua_State* L, int n) {
  lua_rawgeti(L, 1, 1);
  int type = lua_type(L, -1);
  lua_pop(L, 1);
  if (type == LUA_TNUMBER) {
    std::vector<double> values(static_cast<size_t>(n));
    for (int i = 1; i <= n; i++) {
      lua_rawgeti(L, 1, i);
      bool ok = lua_type(L, -1) == LUA_TNUMBER;
      double v = ok ? lua_tonumber(L, -1) : 0;
      lua_pop(L, 1);
      if (!ok || v != v) return false;
      values[static_cast<size_t>(i - 1)] = v;
    }
    std::sort(values.begin(), values.end());
    for (int i = 1; i <= n; i++) {
      lua_pushnumber(L, values[static_cast<size_t>(i - 1)]);
      lua_rawseti(L, 1, i);
    }
    return true;
  }
  return false;  // other values keep their identity: the general sort moves them
}

int TabSort(lua_State* L) {
  int n = CheckedSize(L, 1);
  luaL_checkstack(L, 40, "");  // the recursion depth stays below 40 frames of 3 slots
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  if (n > 1 && lua_isnil(L, 2) && SortPlainValues(L, n)) return 0;
  AuxSort(L, 1, n);
  return 0;
}

const luaL_reg kTableFunctions[] = {{"concat", Guarded<TabConcat>}, {"foreach", Guarded<TabForeach>}, {"foreachi", Guarded<TabForeachi>},
                                    {"getn", Guarded<TabGetn>},     {"setn", Guarded<TabSetn>},       {"sort", Guarded<TabSort>},
                                    {"insert", Guarded<TabInsert>}, {"remove", Guarded<TabRemove>},   {nullptr, nullptr}};

}  // namespace
}  // namespace qflua

int luaopen_table(lua_State* L) {
  luaL_openlib(L, LUA_TABLIBNAME, qflua::kTableFunctions, 0);
  return 1;
}
