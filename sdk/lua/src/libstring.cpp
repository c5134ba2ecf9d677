// The string library: lengths, substrings, case, repetition, bytes, dump,
// pattern matching (find, gfind, gsub), format and lualex. Its table becomes
// the per-type table of strings, so every string has these as methods.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "lapi.h"
#include "lgc.h"
#include "lauxlib.h"
#include "libguard.h"
#include "libstrformat.h"
#include "libstring.h"
#include "libstrmatch.h"
#include "libsupport.h"
#include "lstring.h"
#include "lua.h"
#include "lualib.h"

namespace qflua {
namespace {

constexpr int kMaxFormatSpec = 20;  // '%', flags, width, precision and the option
constexpr size_t kFloatBuffer = 512;  // %f of the largest double with 99 decimals fits

// 1-based position from a possibly negative one (counted from the end).
long RelativePosition(long pos, size_t len) {
  return pos >= 0 ? pos : static_cast<long>(len) + pos + 1;
}

// luaL_checklstring with a string argument read inline: every string method starts here.
inline const char* CheckText(lua_State* L, int arg, size_t* len) {
  const TObject* o = luaA_indexobject(L, arg);
  if (o != NULL && ttisstring(o)) {
    *len = tsvalue(o)->len;
    return svalue(o);
  }
  return luaL_checklstring(L, arg, len);
}

// luaL_checknumber with a number argument read inline.
inline lua_Number CheckNumber(lua_State* L, int arg) {
  const TObject* o = luaA_indexobject(L, arg);
  return (o != NULL && ttisnumber(o)) ? nvalue(o) : luaL_checknumber(L, arg);
}

long CheckLong(lua_State* L, int arg) { return SaturatedInt(CheckNumber(L, arg)); }
// An optional position: a number argument read inline, without asking for its type first.
inline long OptLong(lua_State* L, int arg, long def) {
  const TObject* o = luaA_indexobject(L, arg);
  if (o != NULL && ttisnumber(o)) return SaturatedInt(nvalue(o));
  return lua_isnoneornil(L, arg) ? def : CheckLong(L, arg);
}

void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

constexpr size_t kKeptScratchText = 4096;  // a longer scratch text gives its memory back after use

// The text a call builds before it becomes a string: one buffer per thread kept from call to call,
// so that a short result costs no heap block. A call made while the buffer is taken (from a
// finalizer run by the collector during the push) builds in a buffer of its own.
class TScratchText {
 public:
  TScratchText() : mShared(!sTaken), mText(mShared ? sText : mOwn) {
    sTaken = true;
    mText.clear();
  }
  ~TScratchText() {
    if (!mShared) return;
    sTaken = false;
    if (mText.capacity() > kKeptScratchText) std::string().swap(mText);
  }
  TScratchText(const TScratchText&) = delete;
  TScratchText& operator=(const TScratchText&) = delete;
  // The text being built.
  std::string& text() { return mText; }

 private:
  static thread_local std::string sText;
  static thread_local bool sTaken;
  bool mShared;
  std::string mOwn;
  std::string& mText;
};
thread_local std::string TScratchText::sText;
thread_local bool TScratchText::sTaken = false;

int StrLen(lua_State* L) {
  size_t l;
  CheckText(L, 1, &l);
  luaA_pushnumber(L, static_cast<lua_Number>(l));
  return 1;
}

// The bytes sub gives of a text of l bytes for positions start and end (1-based, negative from
// the end): their offset and count.
struct TSubRange {
  size_t from;
  size_t count;
};
TSubRange SubRange(long start, long end, size_t l) {
  start = RelativePosition(start, l);
  end = RelativePosition(end, l);
  if (start < 1) start = 1;
  if (end > static_cast<long>(l)) end = static_cast<long>(l);
  if (start > end) return {0, 0};
  return {static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)};
}

int StrSub(lua_State* L) {
  size_t l;
  const char* s = CheckText(L, 1, &l);
  TSubRange r = SubRange(CheckLong(L, 2), OptLong(L, 3, -1), l);
  lua_pushlstring(L, s + r.from, r.count);
  return 1;
}

// The byte maps of lower and upper: the C locale's, ASCII letters only, one load per byte.
struct TCaseMap {
  unsigned char map[256];
  unsigned char first, last;  // the letters that change: their 0x20 bit flips
  constexpr explicit TCaseMap(bool upper) : map(), first(upper ? 'a' : 'A'), last(upper ? 'z' : 'Z') {
    for (int c = 0; c < 256; c++) {
      bool change = upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z');
      map[c] = static_cast<unsigned char>(change ? c ^ 0x20 : c);
    }
  }
};
constexpr TCaseMap kLowerMap(false);
constexpr TCaseMap kUpperMap(true);
constexpr size_t kStackCaseText = 256;  // texts up to this long are converted on the stack

// Eight bytes through a case map at once: the ASCII bytes from first to last flip their 0x20 bit
// (each byte's test stays in its own byte: no sum passes 0xFF).
inline uint64_t CaseWord(uint64_t x, unsigned char first, unsigned char last) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  uint64_t low7 = x & ~kHigh;
  uint64_t atleastfirst = low7 + kOnes * static_cast<uint64_t>(0x80 - first);
  uint64_t pastlast = low7 + kOnes * static_cast<uint64_t>(0x7F - last);
  uint64_t change = atleastfirst & ~pastlast & ~x & kHigh;
  return x ^ (change >> 2);
}

// The l bytes at s through Map into out.
template <const TCaseMap& Map>
void CaseText(const char* s, size_t l, char* out) {
  auto caseword = [&](size_t at) {
    uint64_t word;
    memcpy(&word, s + at, sizeof word);
    word = CaseWord(word, Map.first, Map.last);
    memcpy(out + at, &word, sizeof word);
  };
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= l; i += sizeof(uint64_t)) caseword(i);
  if (i < l && l >= sizeof(uint64_t)) {
    caseword(l - sizeof(uint64_t));  // the rest as the last word: bytes already written get the same value again
  } else {
    for (; i < l; i++) out[i] = static_cast<char>(Map.map[static_cast<unsigned char>(s[i])]);
  }
}

template <const TCaseMap& Map>
int StrCase(lua_State* L) {
  size_t l;
  const char* s = CheckText(L, 1, &l);
  char small[kStackCaseText];
  std::string large;
  char* out = small;
  if (l > sizeof small) {
    large.resize(l);
    out = large.data();
  }
  CaseText<Map>(s, l, out);
  lua_pushlstring(L, out, l);
  return 1;
}

int StrRep(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  long n = CheckLong(L, 2);
  std::string out;
  if (n > 0 && l > 0) {
    if (l > kMaxResultSize / static_cast<size_t>(n)) CheckResultSize(L, kMaxResultSize + 1);
    out.reserve(l * static_cast<size_t>(n));
  }
  for (; n > 0; n--) out.append(s, l);
  PushString(L, out);
  return 1;
}

// The byte of a text of l bytes at position pos (negative from the end), or -1 for none.
int ByteAt(const char* s, size_t l, long pos) {
  pos = RelativePosition(pos, l);
  if (pos <= 0 || static_cast<size_t>(pos) > l) return -1;
  return static_cast<unsigned char>(s[pos - 1]);
}

int StrByte(lua_State* L) {
  size_t l;
  const char* s = CheckText(L, 1, &l);
  int c = ByteAt(s, l, OptLong(L, 2, 1));
  if (c < 0) return 0;
  luaA_pushnumber(L, c);
  return 1;
}

int StrChar(lua_State* L) {
  int n = lua_gettop(L);
  std::string out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; i++) {
    int c = SaturatedInt(luaL_checknumber(L, i));
    luaL_argcheck(L, static_cast<unsigned char>(c) == c, i, "invalid value");
    out += static_cast<char>(c);
  }
  PushString(L, out);
  return 1;
}

int DumpWriter(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 1;
}

int StrDump(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1);
  std::string out;
  if (!lua_dump(L, DumpWriter, &out)) luaL_error(L, "unable to dump given function");
  PushString(L, out);
  return 1;
}

// ---- pattern matching ----

[[noreturn]] void MatchFail(void* context, const char* message) {
  luaL_error(static_cast<lua_State*>(context), "%s", message);
  throw message;  // not reached: the runtime unwinds
}

void PushOneCapture(lua_State* L, TPatternMatch& ms, int i) {
  ptrdiff_t l = ms.CaptureLength(i);
  if (l == kCapUnfinished) luaL_error(L, "unfinished capture");
  if (l == kCapPosition)
    lua_pushnumber(L, static_cast<lua_Number>(ms.CaptureStart(i) - ms.SubjectStart() + 1));
  else
    lua_pushlstring(L, ms.CaptureStart(i), static_cast<size_t>(l));
}

// Pushes the captures, or the whole match [s, e) when there are none.
int PushCaptures(lua_State* L, TPatternMatch& ms, const char* s, const char* e) {
  int level = ms.Level();
  luaL_checkstack(L, level, "too many captures");
  if (level == 0 && s) {
    lua_pushlstring(L, s, static_cast<size_t>(e - s));
    return 1;
  }
  for (int i = 0; i < level; i++) PushOneCapture(L, ms, i);
  return level;
}

int StrFind(lua_State* L) {
  size_t l1, l2;
  const char* s = luaL_checklstring(L, 1, &l1);
  const char* p = luaL_checklstring(L, 2, &l2);
  long init = RelativePosition(OptLong(L, 3, 1), l1) - 1;
  if (init < 0)
    init = 0;
  else if (static_cast<size_t>(init) > l1)
    init = static_cast<long>(l1);
  if (lua_toboolean(L, 4) || PatternIsPlain(p, l2)) {
    const char* found = FindPlain(s + init, l1 - static_cast<size_t>(init), p, l2);
    if (found) {
      lua_pushnumber(L, static_cast<lua_Number>(found - s + 1));
      lua_pushnumber(L, static_cast<lua_Number>(found - s + l2));
      return 2;
    }
  } else {
    const char* pend = p + std::strlen(p);
    bool anchor = (*p == '^');
    if (anchor) p++;
    TPatternMatch ms(s, l1, MatchFail, L);
    ms.Prepare(p, pend);
    const char* s1 = s + init;
    do {
      if (!anchor) {
        s1 = ms.NextCandidate(s1);
        if (!s1) break;
      }
      const char* e = ms.MatchAt(s1, p, pend);
      if (e) {
        lua_pushnumber(L, static_cast<lua_Number>(s1 - s + 1));
        lua_pushnumber(L, static_cast<lua_Number>(e - s));
        return PushCaptures(L, ms, nullptr, nullptr) + 2;
      }
    } while (s1++ < ms.SubjectEnd() && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

int GfindStep(lua_State* L) {
  const char* s = lua_tostring(L, lua_upvalueindex(1));
  size_t ls = lua_strlen(L, lua_upvalueindex(1));
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  const char* pend = p + std::strlen(p);  // a pattern ends at its first zero byte
  TPatternMatch ms(s, ls, MatchFail, L);
  ms.Prepare(p, pend);
  double start = lua_tonumber(L, lua_upvalueindex(3));
  for (const char* src = s + static_cast<size_t>(start); src <= ms.SubjectEnd(); src++) {
    src = ms.NextCandidate(src);
    if (!src) break;
    const char* e = ms.MatchAt(src, p, pend);
    if (e) {
      ptrdiff_t next = e - s;
      if (e == src) next++;  // an empty match moves on by one
      lua_pushnumber(L, static_cast<lua_Number>(next));
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(L, ms, src, e);
    }
  }
  return 0;
}

int StrGfind(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, GfindStep, 3);
  return 1;
}

// Appends the replacement of one match [s, e) to out.
void AddReplacement(lua_State* L, TPatternMatch& ms, std::string& out, const char* s, const char* e) {
  int type = lua_type(L, 3);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    size_t l;
    const char* news = lua_tostring(L, 3);
    l = lua_strlen(L, 3);
    for (size_t i = 0; i < l; i++) {
      if (news[i] != '%') {
        out += news[i];
        continue;
      }
      i++;  // skip the escape; at the end this reads the terminating zero, as the text always has one
      unsigned char c = static_cast<unsigned char>(news[i]);
      if (!std::isdigit(c)) {
        if (i < l) out += news[i];
        continue;
      }
      int level = ms.CheckCapture(c);
      PushOneCapture(L, ms, level);
      size_t cl;
      const char* cs = lua_tostring(L, -1);
      cl = lua_strlen(L, -1);
      out.append(cs, cl);
      lua_pop(L, 1);
    }
    return;
  }
  lua_pushvalue(L, 3);
  int n = PushCaptures(L, ms, s, e);
  lua_call(L, n, 1);
  int rtype = lua_type(L, -1);
  if (rtype == LUA_TSTRING || rtype == LUA_TNUMBER) {
    size_t rl;
    const char* r = lua_tostring(L, -1);
    rl = lua_strlen(L, -1);
    out.append(r, rl);
  }
  lua_pop(L, 1);  // a result that is not a string replaces the match by nothing
}

int StrGsub(lua_State* L) {
  size_t srcl, lp;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  int rtype = lua_type(L, 3);
  luaL_argcheck(L, rtype == LUA_TSTRING || rtype == LUA_TNUMBER || rtype == LUA_TFUNCTION, 3,
                "string or function expected");
  long maxN = OptLong(L, 4, static_cast<long>(srcl) + 1);
  const char* pend = p + std::strlen(p);
  bool anchor = (*p == '^');
  if (anchor) p++;
  TPatternMatch ms(src, srcl, MatchFail, L);
  ms.Prepare(p, pend);
  TScratchText scratch;  // (replacement functions may call gsub again: they build apart)
  std::string& out = scratch.text();
  out.reserve(srcl);  // the result is usually about as long as the subject
  long n = 0;
  while (n < maxN) {
    if (!anchor) {  // copy the text where no match can start in one piece
      const char* next = ms.NextCandidate(src);
      const char* until = next ? next : ms.SubjectEnd();
      out.append(src, static_cast<size_t>(until - src));
      src = until;
      if (!next) break;
    }
    const char* e = ms.MatchAt(src, p, pend);
    if (e) {
      n++;
      AddReplacement(L, ms, out, src, e);
      CheckResultSize(L, out.size());
    }
    if (e && e > src)
      src = e;
    else if (src < ms.SubjectEnd())
      out += *src++;
    else
      break;
    if (anchor) break;
  }
  out.append(src, static_cast<size_t>(ms.SubjectEnd() - src));
  PushString(L, out);
  lua_pushnumber(L, static_cast<lua_Number>(n));
  return 2;
}

// ---- format ----

// A C conversion spec: '%', flags, width, precision, the option and a zero.
struct TFormatSpec {
  char text[kMaxFormatSpec + 1];
  size_t length;
  void SetOption(char option) {
    text[length] = option;
    text[length + 1] = '\0';
  }
};

// The C locale's digits, told without the library's table.
constexpr bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Whether c is a flag of a conversion (one of "-+ #0").
constexpr bool IsFormatFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Reads flags, width and precision after '%' into spec and returns the
// position of the option.
const char* ScanFormat(lua_State* L, const char* p, const char* end, TFormatSpec& spec, bool& hasPrecision) {
  const char* start = p;
  while (p < end && IsFormatFlag(*p)) p++;
  auto digit = [&](const char* q) { return q < end && IsDecimalDigit(*q); };
  if (digit(p)) p++;
  if (digit(p)) p++;
  if (p < end && *p == '.') {
    p++;
    hasPrecision = true;
    if (digit(p)) p++;
    if (digit(p)) p++;
  }
  if (digit(p)) luaL_error(L, "invalid format (width or precision too long)");
  size_t n = static_cast<size_t>(p - start);
  if (n + 2 > static_cast<size_t>(kMaxFormatSpec)) luaL_error(L, "invalid format (too long)");
  spec.text[0] = '%';
  for (size_t i = 0; i < n; i++) spec.text[i + 1] = start[i];  // a few bytes: no library call
  spec.length = n + 1;
  return p;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void AppendFormatted(std::string& out, TFormatSpec& spec, char option, T value) {
  spec.SetOption(option);
  const char* form = spec.text;
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, form, value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buf) {
    out.append(buf, static_cast<size_t>(n));  // by length: %c of 0 is one byte
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), form, value);
  out.append(big.data(), static_cast<size_t>(n));
}
#pragma GCC diagnostic pop

void AppendInteger(std::string& out, int value) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// %e, %f and %g of a finite number with at most a precision: the same digits as
// the C conversion (both round the exact value), without parsing a format.
constexpr int kMaxExactDecimals = 9;  // 10^9 times a 53-bit mantissa stays within 128 bits
constexpr double kTwoTo53 = 9007199254740992.0;

// %.Nf of a finite number below 2^53 in magnitude with at most kMaxExactDecimals decimals: the
// exact value times 10^N rounded half to even, as the C conversion does; false when out of range.
bool AppendFixedExact(std::string& out, double value, int precision) {
  static constexpr uint64_t kScale[kMaxExactDecimals + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000,
                                                              10000000, 100000000, 1000000000};
  if (precision > kMaxExactDecimals || !(std::fabs(value) < kTwoTo53)) return false;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  int shift = 1075 - (biased != 0 ? biased : 1);  // value = mantissa / 2^shift, shift >= 0 below 2^53
  uint64_t scaled = 0;  // value * 10^precision, rounded
  if (shift < 120) {  // beyond, the value is far below half a unit of the last decimal
    unsigned __int128 n = static_cast<unsigned __int128>(mantissa) * kScale[precision];
    unsigned __int128 q = n >> shift;
    if (shift > 0) {
      unsigned __int128 rest = n - (q << shift);
      unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
      if (rest > half || (rest == half && (q & 1) != 0)) q++;
    }
    if (q >> 64) return false;
    scaled = static_cast<uint64_t>(q);
  }
  char buf[48];
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  p = std::to_chars(p, buf + sizeof buf, scaled / kScale[precision]).ptr;
  if (precision > 0) {
    *p++ = '.';
    uint64_t fraction = scaled % kScale[precision];
    for (int i = precision - 1; i >= 0; i--, fraction /= 10) p[i] = static_cast<char>('0' + fraction % 10);
    p += precision;
  }
  out.append(buf, static_cast<size_t>(p - buf));
  return true;
}

bool AppendFloatFast(std::string& out, const TFormatSpec& spec, char option, double value) {
  if (!std::isfinite(value)) return false;
  int precision = 6;
  if (spec.length > 1) {
    if (spec.text[1] != '.') return false;  // flags or a width
    precision = 0;
    for (size_t i = 2; i < spec.length; i++) precision = precision * 10 + (spec.text[i] - '0');
  }
  if (option == 'f' && AppendFixedExact(out, value, precision)) return true;
  std::chars_format style = std::chars_format::general;
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(option)));
  if (lower == 'e') style = std::chars_format::scientific;
  if (lower == 'f') style = std::chars_format::fixed;
  char buf[kFloatBuffer];
  auto r = std::to_chars(buf, buf + sizeof buf, value, style, precision);
  if (r.ec != std::errc()) return false;
  if (option == 'E' || option == 'G')
    for (char* c = buf; c < r.ptr; c++) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  out.append(buf, static_cast<size_t>(r.ptr - buf));
  return true;
}

template <typename T>
void AppendLittleEndian(std::string& out, T value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if (!kLittleEndianHost) {
    for (size_t i = 0; i < sizeof(T) / 2; i++) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
}

void AppendBinary(lua_State* L, std::string& out, int arg, char sub) {
  double value = luaL_checknumber(L, arg);
  switch (sub) {
    case 'F': AppendLittleEndian(out, value); break;
    case 'f': AppendLittleEndian(out, static_cast<float>(value)); break;
    case 'd': AppendLittleEndian(out, IntegerView(value)); break;
    case 'w': AppendLittleEndian(out, static_cast<uint16_t>(IntegerView(value))); break;
    case 'b': out += static_cast<char>(IntegerView(value) & 0xFF); break;
    default: break;  // unknown sub-options consume the argument and write nothing
  }
}

void AppendQuotedArg(lua_State* L, std::string& out, int arg) {
  if (lua_type(L, arg) == LUA_TWSTRING) {
    const lua_WChar* units = lua_towstring(L, arg);
    AppendQuotedUnits(out, units, lua_strlen(L, arg));
    return;
  }
  size_t l;
  const char* s = luaL_checklstring(L, arg, &l);
  AppendQuotedBytes(out, s, l);
}

void AppendPublishedQuoted(lua_State* L, std::string& out, int arg) {
  size_t l;
  const char* s = luaL_checklstring(L, arg, &l);
  out += '"';
  for (size_t i = 0; i < l; i++) {
    switch (s[i]) {
      case '"': case '\\': case '\n':
        out += '\\';
        out += s[i];
        break;
      case '\0':
        out.append("\\000", 4);
        break;
      default:
        out += s[i];
    }
  }
  out += '"';
}

int StrFormat(lua_State* L) {
  size_t sfl;
  const char* fmt = CheckText(L, 1, &sfl);
  const char* end = fmt + sfl;
  int arg = 1;
  TScratchText scratch;
  std::string& out = scratch.text();
  TFormatSpec spec;
  while (fmt < end) {
    if (*fmt != '%') {  // the text up to the next conversion in one piece
      const char* next = fmt + 1;  // formats are short: a plain scan beats a library call
      while (next < end && *next != '%') next++;
      out.append(fmt, static_cast<size_t>(next - fmt));
      fmt = next;
      continue;
    }
    if (++fmt < end && *fmt == '%') {
      out += *fmt++;
      continue;
    }
    bool hasPrecision = false;
    if (fmt < end && !IsFormatFlag(*fmt) && !IsDecimalDigit(*fmt) && *fmt != '.') {
      spec.text[0] = '%';  // a bare option, the usual case: what ScanFormat would make of it
      spec.length = 1;
    } else {
      if (fmt + 1 < end && IsDecimalDigit(*fmt) && fmt[1] == '$')
        luaL_error(L, "obsolete option (d$) to `format'");
      fmt = ScanFormat(L, fmt, end, spec, hasPrecision);
    }
    arg++;
    if (fmt >= end) luaL_error(L, "invalid option to `format'");
    char option = *fmt++;
    switch (option) {
      case 'd': case 'i': {
        int value = static_cast<int32_t>(IntegerView(CheckNumber(L, arg)));
        if (spec.length == 1)
          AppendInteger(out, value);
        else
          AppendFormatted(out, spec, option, value);
        break;
      }
      case 'c':
        AppendFormatted(out, spec, option, static_cast<int>(static_cast<int32_t>(IntegerView(CheckNumber(L, arg)))));
        break;
      case 'o': case 'u': case 'x': case 'X':
        AppendFormatted(out, spec, option, static_cast<unsigned>(IntegerView(CheckNumber(L, arg))));
        break;
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        double value = CheckNumber(L, arg);
        if (!AppendFloatFast(out, spec, option, value)) AppendFormatted(out, spec, option, value);
        break;
      }
      case 'q':
        AppendPublishedQuoted(L, out, arg);
        break;
      case 'Q':
        AppendQuotedArg(L, out, arg);
        break;
      case 'B': {
        int t = lua_type(L, arg);
        if (t != LUA_TBOOLEAN && t != LUA_TNIL) luaL_typerror(L, arg, "boolean");
        out += lua_toboolean(L, arg) ? "true" : "false";
        break;
      }
      case 'b':
        if (fmt >= end) luaL_error(L, "invalid option to `format'");
        AppendBinary(L, out, arg, *fmt++);
        break;
      case 's': {
        size_t l;
        const char* s = CheckText(L, arg, &l);
        if (!hasPrecision && l >= 100)
          out.append(s, l);  // too long to format: kept whole
        else if (spec.length == 1)
          out.append(s, strnlen(s, l));  // as the C conversion: up to a zero byte
        else
          AppendFormatted(out, spec, option, s);
        break;
      }
      default:
        luaL_error(L, "invalid option to `format'");
    }
  }
  PushString(L, out);
  return 1;
}

int StrLualex(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  bool wide = luaL_checknumber(L, 2) != 0;
  PushString(L, DecodeEscapes(s, l, wide));
  return 1;
}

// Quick entries (ldo.h) of the methods scripts call most, for arguments of the usual types: the
// text a string, positions numbers; an optional position may also be absent or nil.
bool OptionalPosition(StkId arg, StkId top, long def, long* pos) {
  if (arg >= top || ttisnil(arg)) {
    *pos = def;
    return true;
  }
  if (!ttisnumber(arg)) return false;
  *pos = SaturatedInt(nvalue(arg));
  return true;
}

bool QuickLen(lua_State*, StkId func, StkId top) {
  StkId s = func + 1;
  if (s >= top || !ttisstring(s)) return false;
  setnvalue(func, static_cast<lua_Number>(tsvalue(s)->len));
  return true;
}

bool QuickSub(lua_State* L, StkId func, StkId top) {
  StkId s = func + 1;
  long end;
  if (s + 1 >= top || !ttisstring(s) || !ttisnumber(s + 1) || !OptionalPosition(s + 2, top, -1, &end)) return false;
  if (luaC_due(L)) return false;
  TSubRange r = SubRange(SaturatedInt(nvalue(s + 1)), end, tsvalue(s)->len);
  setsvalue2s(func, luaS_newlstr(L, svalue(s) + r.from, r.count));
  return true;
}

bool QuickByte(lua_State*, StkId func, StkId top) {
  StkId s = func + 1;
  long pos;
  if (s >= top || !ttisstring(s) || !OptionalPosition(s + 1, top, 1, &pos)) return false;
  int c = ByteAt(svalue(s), tsvalue(s)->len, pos);
  if (c < 0) return false;  // no result
  setnvalue(func, c);
  return true;
}

template <const TCaseMap& Map>
bool QuickCase(lua_State* L, StkId func, StkId top) {
  StkId s = func + 1;
  if (s >= top || !ttisstring(s) || tsvalue(s)->len > kStackCaseText || luaC_due(L)) return false;
  size_t l = tsvalue(s)->len;
  char out[kStackCaseText];
  CaseText<Map>(svalue(s), l, out);
  setsvalue2s(func, luaS_newlstr(L, out, l));
  return true;
}

// The numbers of the quick entries in luaD_quicknatives.
enum : lu_byte { kQuickLen = 1, kQuickSub, kQuickByte, kQuickLower, kQuickUpper };

// Gives the functions with quick entries in the library table at the top of the stack theirs.
void MarkQuickEntries(lua_State* L) {
  static const struct {
    const char* name;
    lu_byte quick;
  } kQuick[] = {{"len", kQuickLen}, {"sub", kQuickSub}, {"byte", kQuickByte}, {"lower", kQuickLower}, {"upper", kQuickUpper}};
  for (const auto& q : kQuick) {
    lua_pushstring(L, q.name);
    lua_rawget(L, -2);
    clvalue(L->top - 1)->c.quick = q.quick;
    lua_pop(L, 1);
  }
}

// len, sub and byte build nothing in C++ containers, so they run without the guard's frame.
const luaL_reg kStringFunctions[] = {
    {"len", StrLen},                {"sub", StrSub},              {"lower", Guarded<StrCase<kLowerMap>>},
    {"upper", Guarded<StrCase<kUpperMap>>},                       {"char", Guarded<StrChar>},
    {"rep", Guarded<StrRep>},       {"byte", StrByte},            {"format", Guarded<StrFormat>},
    {"dump", Guarded<StrDump>},     {"find", Guarded<StrFind>},   {"gfind", Guarded<StrGfind>},
    {"gsub", Guarded<StrGsub>},     {"lualex", Guarded<StrLualex>}, {nullptr, nullptr}};

const luaL_reg kPackFunctions[] = {{"pack", Guarded<StrPack>}, {"unpack", Guarded<StrUnpack>}, {nullptr, nullptr}};

}  // namespace
}  // namespace qflua

const QuickNative luaD_quicknatives[] = {nullptr, qflua::QuickLen, qflua::QuickSub, qflua::QuickByte,
                                          qflua::QuickCase<qflua::kLowerMap>, qflua::QuickCase<qflua::kUpperMap>};

int luaopen_string(lua_State* L) {
  luaL_openlib(L, LUA_STRLIBNAME, qflua::kStringFunctions, 0);
  qflua::MarkQuickEntries(L);
  lua_pushvalue(L, -1);
  lua_settypemetatable(L, LUA_TSTRING);
  lua_pop(L, 1);
  luaL_openlib(L, LUA_STRLIBNAME, qflua::kPackFunctions, 0);
  return 1;
}
