// The base library (with the coroutine library it opens): errors, metatables,
// environments, iteration, conversions, protected calls, loading and require.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lapi.h"
#include "lauxlib.h"
#include "libguard.h"
#include "libsupport.h"
#include "lua.h"
#include "lualib.h"

namespace qflua {
namespace {

// The name of the global that luaopen_base fills with a new table and that BaseRequire looks up at
// each call, so a script that replaces the table changes what counts as loaded.
constexpr const char* kRequireTable = "_LOADED";
// Names both a script global and an environment variable; RequirePath asks for the global first.
constexpr const char* kPathVariable = "LUA_PATH";
// For the name "foo" these two templates give "foo" and then "foo.lua".
constexpr const char* kDefaultPath = "?;?.lua";
constexpr char kPathSeparator = ';';
constexpr char kPathMark = '?';
constexpr size_t kMaxWideBaseDigits = 100;  // longer wide texts are not numbers in other bases
constexpr size_t kPointerTextSize = 64;

// Registry names of the per-type tables, by type tag (0 has none).
constexpr const char* kTypeTableNames[LUA_NUMTAGS] = {
    nullptr, "_boolean", "_lightuserdata", "_number", "_string",
    "_table", "_function", "_userdata", "_thread", "_wstring"};

// Raises argument 1 as the error value. The level in argument 2 picks the call whose position goes
// in front of the message; level 0 leaves the value as it is.
int BaseError(lua_State* L) {
  int level = SaturatedInt(luaL_optnumber(L, 2, 1));
  luaL_checkany(L, 1);
  int t = lua_type(L, 1);
  // Only texts that join with a position get one; a wide string would not concatenate.
  if ((t != LUA_TSTRING && t != LUA_TNUMBER) || level == 0) {
    lua_pushvalue(L, 1);
  } else {
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

// A __metatable field hides the real metatable. luaL_getmetafield pushes nothing when the field is
// missing, so the value on top is then the metatable that lua_getmetatable pushed, and either way
// one value is returned.
int BaseGetmetatable(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  luaL_getmetafield(L, 1, "__metatable");
  return 1;
}

// The second argument must be there, if only as an explicit nil: a missing one has neither of the
// two accepted types.
int BaseSetmetatable(lua_State* L) {
  int t = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  // A table whose metatable has a __metatable field keeps it. The test comes before any change, so
  // a refused call leaves the table untouched.
  if (luaL_getmetafield(L, 1, "__metatable")) luaL_error(L, "cannot change a protected metatable");
  // Drops extra arguments, so that lua_setmetatable takes its value from index 2 and leaves the
  // table on top as the result.
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Pushes the function named by argument 1: a function, or a call level (default 1).
void PushFunctionArg(lua_State* L) {
  // A function stands for itself; other values go through the number check below and are read as a
  // level. Level 0 is the running library function and level 1 the function that called it.
  if (lua_isfunction(L, 1)) {
    lua_pushvalue(L, 1);
    return;
  }
  lua_Debug ar;
  int level = SaturatedInt(luaL_optnumber(L, 1, 1));
  luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
  if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
  lua_getinfo(L, "f", &ar);
  // A tail call leaves a level on the call stack with no function behind it, for which lua_getinfo
  // pushes nil.
  if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
}

// Pushes the environment of the function on top and its __fenv field; true when set.
bool PushProtectedEnv(lua_State* L) {
  // Two values stay on the stack in both outcomes, the environment and above it the field or nil,
  // and the callers pop according to that. The raw read keeps metamethods of the environment from
  // running.
  lua_getfenv(L, -1);
  lua_pushliteral(L, "__fenv");
  lua_rawget(L, -2);
  return !lua_isnil(L, -1);
}

// Returns the __fenv field when there is one, so a protected environment can show a substitute for
// itself.
int BaseGetfenv(lua_State* L) {
  PushFunctionArg(L);
  if (!PushProtectedEnv(L)) lua_pop(L, 1);  // no __fenv: the real environment
  return 1;
}

int BaseSetfenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  PushFunctionArg(L);
  if (PushProtectedEnv(L)) luaL_error(L, "`setfenv' cannot change a protected environment");
  // Removes the environment and the nil field, which leaves the function on top; the new
  // environment then goes above it, where lua_setfenv at -2 expects the pair.
  lua_pop(L, 2);
  lua_pushvalue(L, 2);
  // Level 0 changes the global table of the running thread instead of the environment of one
  // function.
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0)
    lua_replace(L, LUA_GLOBALSINDEX);
  else if (lua_setfenv(L, -2) == 0)
    luaL_error(L, "`setfenv' cannot change environment of given function");
  return 0;
}

int BaseNext(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Makes a missing key nil, which starts the traversal, and drops extra arguments so that the key
  // is on top for lua_next.
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

// Returns the three values a generic for needs: iterator, table and a nil first key. The iterator
// is the global "next" at the time of the call, so a script's replacement is used.
int BasePairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "next");
  lua_rawget(L, LUA_GLOBALSINDEX);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

// Serves as both the starter and the iterator. Called with the table alone it returns itself, the
// table and 0; the loop then calls it with an index, which is present even when it is 0, so the
// second branch is taken.
int BaseIpairs(lua_State* L) {
  lua_Number i = lua_tonumber(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (i == 0 && lua_isnone(L, 2)) {  // the loop's start
    lua_pushliteral(L, "ipairs");
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 0);
    return 3;
  }
  i++;
  lua_pushnumber(L, i);
  lua_rawgeti(L, 1, SaturatedInt(i));
  // No results make the loop variable nil and end the loop, so the traversal stops before the
  // first nil element: {5, 6, nil, 8} gives 1 and 2.
  return lua_isnil(L, -1) ? 0 : 2;
}

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, unsigned cp) {
  // The ranges give one to four bytes, with six bits in each byte after the first. U+00E9 becomes
  // C3 A9 and U+20AC becomes E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Wide units as UTF-8; a surrogate without its partner becomes U+FFFD.
void AppendUnitsAsUtf8(std::string& out, const lua_WChar* u, size_t n) {
  constexpr unsigned kReplacement = 0xFFFD;
  for (size_t i = 0; i < n; i++) {
    unsigned c = u[i];
    // The test i + 1 < n comes before the read of the partner, so a high surrogate at the end of
    // the text falls to the replacement branch.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      // Each half carries ten bits above the base 0x10000: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600. The extra i++ skips the low half.
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00u));
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, c);
    }
  }
}

// Collects the whole line before writing, so an error in a conversion leaves nothing half printed.
// The conversion functions are looked up as globals for each argument, and scripts can thus
// replace them.
int BasePrint(lua_State* L) {
  int n = lua_gettop(L);
  std::string line;
  for (int i = 1; i <= n; i++) {
    bool wide = lua_type(L, i) == LUA_TWSTRING;
    lua_getglobal(L, wide ? "towstring" : "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (i > 1) line += '\t';
    if (wide) {
      if (lua_type(L, -1) != LUA_TWSTRING) luaL_error(L, "`tostring' must return a string to `print'");
      AppendUnitsAsUtf8(line, lua_towstring(L, -1), lua_strlen(L, -1));
    } else {
      const char* s = lua_tostring(L, -1);
      if (!s) luaL_error(L, "`tostring' must return a string to `print'");
      // The length is passed along so that zero bytes inside the text are kept. The copy is made
      // before the pop, while the stack still holds the string.
      line.append(s, lua_strlen(L, -1));
    }
    lua_pop(L, 1);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  return 0;
}

int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than the highest base, 36, so the digit loop in ParseInBase stops at such a character.
  return 99;
}

// Reads text as an integer in base 2..36 the way the runtime library's
// unsigned conversion reads it (leading blanks, a sign, "0x" for base 16),
// but without its overflow: the digits accumulate exactly (rounded beyond
// 2^53) and a minus sign negates. Trailing blanks are allowed. False when
// there is no digit or other text follows.
bool ParseInBase(const char* s, size_t len, int base, double& result) {
  size_t i = 0;
  while (i < len && std::isspace(static_cast<unsigned char>(s[i]))) i++;
  bool negative = false;
  if (i < len && (s[i] == '+' || s[i] == '-')) negative = (s[i++] == '-');
  // The prefix is skipped only when a hex digit follows it. For "0x" alone the zero is read as a
  // digit, the x stops the loop, and the text is refused as having something after the number.
  if (base == 16 && i + 2 < len && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      DigitValue(static_cast<unsigned char>(s[i + 2])) < 16)
    i += 2;
  size_t first = i;
  double value = 0;
  while (i < len && DigitValue(static_cast<unsigned char>(s[i])) < base) {
    // "1F" in base 16 goes 0, 1, 1 * 16 + 15 = 31. A double neither wraps nor traps here, so long
    // inputs lose precision instead of failing.
    value = value * base + DigitValue(static_cast<unsigned char>(s[i]));
    i++;
  }
  // Without this check a lone sign or a blank text would come out as 0.
  if (i == first) return false;
  while (i < len && std::isspace(static_cast<unsigned char>(s[i]))) i++;
  if (i != len) return false;
  result = negative ? -value : value;
  return true;
}

// Base 10 takes the runtime's own number conversion, which also accepts numbers and fractions;
// other bases go through ParseInBase, which reads whole numbers from text. Text that is not a
// number gives nil, while a bad base raises an error.
int BaseTonumber(lua_State* L) {
  int base = SaturatedInt(luaL_optnumber(L, 2, 10));
  if (base == 10) {
    luaL_checkany(L, 1);
    if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
    lua_pushnil(L);
    return 1;
  }
  std::string narrowed;
  const char* s;
  size_t len;
  if (lua_type(L, 1) == LUA_TWSTRING) {
    len = lua_strlen(L, 1);
    luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
    if (len >= kMaxWideBaseDigits) {
      lua_pushnil(L);
      return 1;
    }
    const lua_WChar* u = lua_towstring(L, 1);
    for (size_t i = 0; i < len; i++) narrowed += static_cast<char>(u[i] & 0xFF);
    // The pointer is into narrowed, which is declared outside the branch so that it lives until
    // ParseInBase has run.
    s = narrowed.c_str();
  } else {
    s = luaL_checklstring(L, 1, &len);
    luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
    len = std::strlen(s);  // the conversion reads up to the first zero byte
  }
  double value;
  if (ParseInBase(s, len, base, value))
    lua_pushnumber(L, value);
  else
    lua_pushnil(L);
  return 1;
}

// The "kind: %p" text of a collectable value.
std::string PointerText(lua_State* L, int i) {
  const char* kind = "";
  const void* p = nullptr;
  switch (lua_type(L, i)) {
    case LUA_TTABLE: kind = "table"; p = lua_topointer(L, i); break;
    case LUA_TFUNCTION: kind = "function"; p = lua_topointer(L, i); break;
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA: kind = "userdata"; p = lua_touserdata(L, i); break;
    case LUA_TTHREAD: kind = "thread"; p = lua_tothread(L, i); break;
    default: break;
  }
  char buf[kPointerTextSize];
  // The longest kind takes 10 characters with its colon and blank, which leaves 53 for the
  // pointer, so n is the full length and stays below the buffer size.
  int n = std::snprintf(buf, sizeof buf, "%s: %p", kind, p);
  return std::string(buf, static_cast<size_t>(n));
}

int BaseTostring(lua_State* L) {
  luaL_checkany(L, 1);
  // A __tostring metamethod goes before the built-in forms, and its result is returned as it is,
  // without a type check; BasePrint does its own.
  if (luaL_callmeta(L, 1, "__tostring")) return 1;
  switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
      lua_pushstring(L, lua_tostring(L, 1));
      return 1;
    case LUA_TSTRING:
      lua_pushvalue(L, 1);
      return 1;
    case LUA_TBOOLEAN:
      lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false");
      return 1;
    case LUA_TNIL:
      lua_pushliteral(L, "nil");
      return 1;
    case LUA_TWSTRING: {
      size_t n = lua_strlen(L, 1);
      const lua_WChar* u = lua_towstring(L, 1);
      std::string out(n, '\0');
      for (size_t i = 0; i < n; i++) out[i] = static_cast<char>(u[i] & 0xFF);
      lua_pushlstring(L, out.data(), n);
      return 1;
    }
    default: {
      std::string text = PointerText(L, 1);
      lua_pushlstring(L, text.data(), text.size());
      return 1;
    }
  }
}

// The text may contain zero bytes, since the length n and not a terminator ends it.
void PushWidened(lua_State* L, const char* s, size_t n) {
  std::u16string units(n, u'\0');
  // Bytes widen without sign extension, so 0xE9 stays U+00E9.
  for (size_t i = 0; i < n; i++) units[i] = static_cast<lua_WChar>(static_cast<unsigned char>(s[i]));
  lua_pushlwstring(L, units.data(), n);
}

int BaseTowstring(lua_State* L) {
  switch (lua_type(L, 1)) {
    case LUA_TNIL:
      lua_pushliteral(L, "nil");
      return 1;
    case LUA_TNUMBER:
      lua_pushvalue(L, 1);
      lua_towstring(L, -1);
      return 1;
    case LUA_TSTRING:
      PushWidened(L, lua_tostring(L, 1), lua_strlen(L, 1));
      return 1;
    case LUA_TWSTRING:
      lua_pushvalue(L, 1);
      return 1;
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TUSERDATA:
    case LUA_TTHREAD: {
      std::string text = PointerText(L, 1);
      PushWidened(L, text.data(), text.size());
      return 1;
    }
    default:
      return luaL_argerror(L, 1, "value expected");
  }
}

int BaseType(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
  return 1;
}

int BaseAssert(lua_State* L) {
  luaL_checkany(L, 1);
  // The message passes through "%s", so percent signs in it are not taken as format directives. A
  // false or nil first argument raises it.
  if (!lua_toboolean(L, 1)) return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
  // Only the tested value is returned; the message and further arguments are dropped.
  lua_settop(L, 1);
  return 1;
}

int BaseUnpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = luaL_getn(L, 1);
  // Reserves room for all n values before the first push, because lua_rawgeti does not grow the
  // stack itself.
  luaL_checkstack(L, n, "table too big to unpack");
  for (int i = 1; i <= n; i++) lua_rawgeti(L, 1, i);
  return n;
}

int BaseRawequal(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

int BaseRawget(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_rawget(L, 1);
  return 1;
}

int BaseRawset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  // lua_rawset pops the key and the value, so with three arguments the table is on top and becomes
  // the result.
  lua_rawset(L, 1);
  return 1;
}

// The arguments above the function go to the call, and the status is then put below whatever it
// left. Two results a, b come back as true, a, b; a failure comes back as false and the error
// value.
int BasePcall(lua_State* L) {
  luaL_checkany(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}

int BaseXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  // The called function gets no arguments; extra ones are dropped so that the swap below works on
  // exactly two values.
  lua_settop(L, 2);
  lua_insert(L, 1);  // the error function goes below the called one
  int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  // The status takes the slot of the error function, which is still at index 1 below the results,
  // so no value has to be moved.
  lua_replace(L, 1);
  return lua_gettop(L);
}

int BaseCollectgarbage(lua_State* L) {
  // Without an argument the threshold becomes 0, which any count of bytes reaches, so a collection
  // is due at the next check.
  lua_setgcthreshold(L, SaturatedInt(luaL_optnumber(L, 1, 0)));
  return 0;
}

int BaseGcinfo(lua_State* L) {
  lua_pushnumber(L, lua_getgccount(L));
  lua_pushnumber(L, lua_getgcthreshold(L));
  return 2;
}

// nil and the message under a failed load; the chunk itself otherwise.
int LoadResult(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int BaseLoadstring(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  // Without a name of its own the chunk is named by its source text, which error messages then
  // quote.
  const char* chunkname = luaL_optstring(L, 2, s);
  return LoadResult(L, luaL_loadbuffer(L, s, l, chunkname));
}

int BaseLoadfile(lua_State* L) {
  // A missing name reaches luaL_loadfile as null, which makes it read standard input.
  const char* fname = luaL_optstring(L, 1, nullptr);
  return LoadResult(L, luaL_loadfile(L, fname));
}

int BaseDofile(lua_State* L) {
  const char* fname = luaL_optstring(L, 1, nullptr);
  int n = lua_gettop(L);
  if (luaL_loadfile(L, fname) != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  // The call consumes the loaded chunk, so whatever lies above the old top n is a result of the
  // file.
  return lua_gettop(L) - n;
}

// Takes the script global when it is a string, then the environment variable, then the default. A
// global of another type is passed over without an error.
std::string RequirePath(lua_State* L) {
  lua_getglobal(L, kPathVariable);
  std::string path;
  if (lua_type(L, -1) == LUA_TSTRING) {
    path.assign(lua_tostring(L, -1), lua_strlen(L, -1));
    lua_pop(L, 1);
    return path;
  }
  lua_pop(L, 1);
  if (const char* env = std::getenv(kPathVariable)) return env;
  return kDefaultPath;
}

// Pushes the file name that one path template gives for the name at index 1.
void PushComposedName(lua_State* L, const std::string& templ) {
  // Counts the pieces to join: one for the tail after the last mark, plus two for each mark.
  // "?.lua" with the name "foo" gives "", "foo" and ".lua", so n is 3.
  int n = 1;
  size_t start = 0;
  for (size_t mark; (mark = templ.find(kPathMark, start)) != std::string::npos; start = mark + 1) {
    // Covers the two pushes of this round and the tail that follows the loop.
    luaL_checkstack(L, 3, "too many marks in a path component");
    lua_pushlstring(L, templ.data() + start, mark - start);
    lua_pushvalue(L, 1);
    n += 2;
  }
  lua_pushlstring(L, templ.data() + start, templ.size() - start);
  lua_concat(L, n);
}

int BaseRequire(lua_State* L) {
  luaL_checkstring(L, 1);
  // Fixes the layout used below: the name at 1, the table of loaded packages at 2 and the earlier
  // result at 3.
  lua_settop(L, 1);
  lua_getglobal(L, kRequireTable);
  if (!lua_istable(L, 2)) return luaL_error(L, "`%s' is not a table", kRequireTable);
  std::string path = RequirePath(L);
  lua_pushvalue(L, 1);
  lua_rawget(L, 2);
  if (lua_toboolean(L, -1)) return 1;  // already loaded: its result
  // Starting with the "cannot open" status lets the loop begin, and also makes an empty path end
  // in the "could not load" error.
  int status = LUA_ERRFILE;
  size_t pos = 0;
  // Only a file that cannot be opened leads on to the next template. One that is found but fails
  // to compile ends the search, and its own message is raised.
  while (status == LUA_ERRFILE && pos < path.size()) {
    // Drops the file name and the message of the previous try, so the stack does not grow with the
    // length of the path.
    lua_settop(L, 3);
    // pos stops on the separator after a template. For "?;?.lua" the first round takes "?" and
    // sets pos to 1; the second steps to 2, takes "?.lua" and sets pos to 7, the end.
    if (path[pos] == kPathSeparator) pos++;
    size_t next = path.find(kPathSeparator, pos);
    if (next == std::string::npos) next = path.size();
    PushComposedName(L, path.substr(pos, next - pos));
    pos = next;
    status = luaL_loadfile(L, lua_tostring(L, -1));
  }
  if (status == LUA_ERRFILE)
    return luaL_error(L, "could not load package `%s' from path `%s'", lua_tostring(L, 1), path.c_str());
  if (status != 0)
    return luaL_error(L, "error loading package `%s' (%s)", lua_tostring(L, 1), lua_tostring(L, -1));
  lua_getglobal(L, "_REQUIREDNAME");  // the previous name, restored afterwards
  // Puts the previous name below the chunk, where it survives the call. A nested require can
  // therefore set the global for itself and put this package's name back when it returns.
  lua_insert(L, -2);
  lua_pushvalue(L, 1);
  lua_setglobal(L, "_REQUIREDNAME");
  lua_call(L, 0, 1);
  lua_insert(L, -2);
  lua_setglobal(L, "_REQUIREDNAME");
  // A package that returns nothing is recorded as true, because a nil entry would make the next
  // require load it again.
  if (lua_isnil(L, -1)) {
    lua_pushboolean(L, 1);
    lua_replace(L, -2);
  }
  lua_pushvalue(L, 1);
  // Stores a copy, so the original result stays on top to be returned.
  lua_pushvalue(L, -2);
  lua_rawset(L, 2);
  return 1;
}

int BaseNewproxy(lua_State* L) {
  lua_settop(L, 1);
  // An empty block is enough, as a proxy serves through its identity and metatable. It lands at
  // index 2, on which the code below relies.
  lua_newuserdata(L, 0);
  if (lua_toboolean(L, 1) == 0) return 1;  // no metatable of its own
  // For true, makes a fresh metatable and records it as a key in the upvalue table, which is how a
  // later call recognises it.
  if (lua_isboolean(L, 1)) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, lua_upvalueindex(1));  // a valid proxy metatable
  } else {
    bool valid = false;
    // For another proxy, its metatable is shared, but only if it is in the upvalue table. This
    // keeps a script from using newproxy to take over the metatable of some other userdata.
    if (lua_getmetatable(L, 1)) {
      lua_rawget(L, lua_upvalueindex(1));
      valid = lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
    luaL_argcheck(L, valid, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1);
  }
  lua_setmetatable(L, 2);
  return 1;
}

// ---- coroutines ----

// Raises the errors of a resume that overflowed a frame (luaD_resumefrom); gives r otherwise.
int ResumeChecked(lua_State* L, int r) {
  if (r == kResumeArgsOverflow) luaL_error(L, "too many arguments to resume");
  if (r == kResumeResultsOverflow) luaL_error(L, "too many results to resume");
  return r;
}

// Moves narg arguments into co and resumes it; returns the result count, or -1
// with the error message on top of L.
inline int AuxResume(lua_State* L, lua_State* co, int narg) { return ResumeChecked(L, luaD_resumefrom(L, co, narg)); }

int CoResume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  int r = AuxResume(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  // The r results lie on top with the flag above them, so -(r + 1) is the place just below the
  // first result: with r = 2, a, b, true becomes true, a, b.
  lua_insert(L, -(r + 1));
  return r + 1;
}

// The function coroutine.wrap makes. Its calls from script code take the same way inline
// (luaD_callwrapped).
int CoWrapped(lua_State* L) {
  const TObject* up = &curr_func(L)->c.upvalue[0];  // the thread, read as lua_tothread would
  lua_State* co = ttisthread(up) ? thvalue(up) : NULL;
  // Every value in the frame is an argument for the coroutine. A failure is raised in the caller
  // here, whereas CoResume returns false and the message.
  int r = luaD_resumefrom(L, co, static_cast<int>(L->top - L->base));
  if (r < 0) luaD_wrappederror(L, r);
  return r;
}

int CoCreate(lua_State* L) {
  lua_State* nl = lua_newthread(L);
  // The new thread is already on the stack, so without an argument index 1 holds that thread; it
  // is no function, and the check still fails as it should.
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  // Moves the copy onto the new thread's own stack, where the first resume finds the function to
  // start.
  lua_xmove(L, nl, 1);
  return 1;
}

int CoWrap(lua_State* L) {
  CoCreate(L);
  // CoCreate left the thread on top, and the closure takes it as its single upvalue, the one
  // CoWrapped reads.
  lua_pushcclosure(L, CoWrapped, 1);
  // Marks the closure so that calls from script code can resume the coroutine without entering
  // CoWrapped.
  clvalue(L->top - 1)->c.coro = kCoroResume;
  return 1;
}

// The result of lua_yield must be returned directly, as it tells the runtime to suspend; the
// values in the frame go to the resumer.
int CoYield(lua_State* L) { return lua_yield(L, static_cast<int>(L->top - L->base)); }

int CoStatus(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  if (L == co) {
    lua_pushliteral(L, "running");
    return 1;
  }
  lua_Debug ar;
  // No active call and an empty stack mean the body has finished. A coroutine not yet started has
  // no call either, but its function still lies on its stack, so it counts as suspended.
  if (lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) == 0)
    lua_pushliteral(L, "dead");
  else
    lua_pushliteral(L, "suspended");
  return 1;
}

// Each entry goes through Guarded, as several of these functions build std::string values whose
// allocation may fail.
const luaL_reg kBaseFunctions[] = {
    {"error", Guarded<BaseError>},       {"getmetatable", Guarded<BaseGetmetatable>}, {"setmetatable", Guarded<BaseSetmetatable>},
    {"getfenv", Guarded<BaseGetfenv>},   {"setfenv", Guarded<BaseSetfenv>},           {"next", Guarded<BaseNext>},
    {"ipairs", Guarded<BaseIpairs>},     {"pairs", Guarded<BasePairs>},               {"print", Guarded<BasePrint>},
    {"tonumber", Guarded<BaseTonumber>}, {"tostring", Guarded<BaseTostring>},         {"towstring", Guarded<BaseTowstring>},
    {"type", Guarded<BaseType>},         {"assert", Guarded<BaseAssert>},             {"unpack", Guarded<BaseUnpack>},
    {"rawequal", Guarded<BaseRawequal>}, {"rawget", Guarded<BaseRawget>},             {"rawset", Guarded<BaseRawset>},
    {"pcall", Guarded<BasePcall>},       {"xpcall", Guarded<BaseXpcall>},             {"collectgarbage", Guarded<BaseCollectgarbage>},
    {"gcinfo", Guarded<BaseGcinfo>},     {"loadfile", Guarded<BaseLoadfile>},         {"dofile", Guarded<BaseDofile>},
    {"loadstring", Guarded<BaseLoadstring>}, {"require", Guarded<BaseRequire>},       {nullptr, nullptr}};

// Entered without Guarded, since these functions build no C++ containers themselves.
const luaL_reg kCoroutineFunctions[] = {{"create", CoCreate}, {"wrap", CoWrap}, {"resume", CoResume},
                                        {"yield", CoYield},   {"status", CoStatus}, {nullptr, nullptr}};

}  // namespace
}  // namespace qflua

// Raises the failure of a wrapped coroutine in its caller. Overflow codes raise their own message
// first; for the rest the error value is on top of L, and tables and other non-text values pass
// through unchanged.
void luaD_wrappederror(lua_State* L, int r) {
  qflua::ResumeChecked(L, r);
  int t = lua_type(L, -1);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {  // add the position to a text message
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  lua_error(L);
  __builtin_unreachable();  // lua_error raises
}

int luaopen_base(lua_State* L) {
  using namespace qflua;
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  // A null library name makes luaL_openlib register into the table on top, here the globals.
  luaL_openlib(L, nullptr, kBaseFunctions, 0);
  lua_pushliteral(L, "_G");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_rawset(L, -3);
  lua_pushliteral(L, "_VERSION");
  lua_pushliteral(L, LUA_VERSION);
  lua_rawset(L, -3);
  // newproxy keeps its valid metatables in a weak-keyed table
  lua_pushliteral(L, "newproxy");
  lua_newtable(L);
  lua_pushvalue(L, -1);
  // The table is its own metatable, so the __mode field set next applies to the table itself. Weak
  // keys let a proxy metatable be collected once no proxy uses it.
  lua_setmetatable(L, -2);
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "k");
  lua_rawset(L, -3);
  // The closure takes the weak table as upvalue 1, where BaseNewproxy looks for it.
  lua_pushcclosure(L, BaseNewproxy, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  luaL_openlib(L, LUA_COLIBNAME, kCoroutineFunctions, 0);
  lua_pushliteral(L, "yield");  // its calls from script code suspend without the native call
  lua_rawget(L, -2);
  // The mark belongs to this closure, not to the name "yield", so it holds wherever a script
  // stores the function.
  clvalue(L->top - 1)->c.coro = kCoroYield;
  lua_pop(L, 2);
  lua_newtable(L);
  lua_setglobal(L, kRequireTable);
  // The per-type tables as they are now; later replacements are not written back.
  for (int tag = 1; tag < LUA_NUMTAGS; tag++) {
    // Starts from tag 1 because entry 0 of the names is null. The name and the table form the key
    // and value that lua_rawset pops.
    lua_pushstring(L, kTypeTableNames[tag]);
    lua_gettypemetatable(L, tag);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  return 0;
}
