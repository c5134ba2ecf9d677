// Value helpers: number conversions, raw equality, formatted messages, chunk names.
#include "lobject.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ldo.h"
#include "lstate.h"
#include "lstring.h"
#include "lvm.h"

const TObject luaO_nilobject = {{NULL}, LUA_TNIL};

// Encodes x as a "floating byte" eeeeexxx meaning xxx * 2^eeeee, rounding up.
int luaO_int2fb(unsigned int x) {
  int m = 0;
  while (x >= (1 << 3)) {
    x = (x + 1) >> 1;
    m++;
  }
  return (m << 3) | static_cast<int>(x);
}

int luaO_rawequalObj(const TObject* t1, const TObject* t2) {
  if (ttype(t1) != ttype(t2)) return 0;
  switch (ttype(t1)) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2);
    case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
    default: return gcvalue(t1) == gcvalue(t2);
  }
}

// Decimal numerals only (no hexadecimal, infinity or NaN spellings), surrounded by blanks.
int luaO_str2d(const char* s, lua_Number* result) {
  const char* p = s;
  while (isspace(static_cast<unsigned char>(*p))) p++;
  const char* start = p;
  if (*p == '+' || *p == '-') p++;
  int digits = 0;
  while (isdigit(static_cast<unsigned char>(*p))) { p++; digits++; }
  if (*p == '.') {
    p++;
    while (isdigit(static_cast<unsigned char>(*p))) { p++; digits++; }
  }
  if (digits == 0) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') e++;
    if (isdigit(static_cast<unsigned char>(*e))) {
      while (isdigit(static_cast<unsigned char>(*e))) e++;
      p = e;
    }
  }
  const char* end = p;
  while (isspace(static_cast<unsigned char>(*p))) p++;
  if (*p != '\0') return 0;
  std::string text(start, end);
  *result = strtod(text.c_str(), NULL);
  return 1;
}

static bool isWideDigit(lua_WChar c) { return c >= '0' && c <= '9'; }

constexpr int kMaxExponentDigitsValue = 100000;  // exponents beyond this overflow a double anyway
constexpr lua_WChar kFirstWideOnly = 256;  // units from here on are never blanks

static bool isWideBlank(lua_WChar c) { return c < kFirstWideOnly && isspace(static_cast<int>(c)); }

// Reads decimal exponent digits, saturating so that long runs cannot overflow.
static const lua_WChar* readExponent(const lua_WChar* p, int* exponent) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  int e = 0;
  for (; isWideDigit(*p); p++) {
    if (e < kMaxExponentDigitsValue) e = e * 10 + (*p - '0');
  }
  *exponent = negative ? -e : e;
  return p;
}
static int wideHexValue(lua_WChar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int luaO_wstr2d(const lua_WChar* s, lua_Number* result) {
  const lua_WChar* p = s;
  double value = 0;
  double fraction = 0;
  int exponent = 0;
  double base = 10;
  bool negative = false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 2;
    p += 2;
    for (int d; (d = wideHexValue(*p)) >= 0; p++) value = value * 16 + d;
    if (*p == '.') {
      p++;
      double weight = 1.0 / 16;
      for (int d; (d = wideHexValue(*p)) >= 0; p++, weight /= 16) fraction += d * weight;
      if (*p == 'p' || *p == 'P') p = readExponent(p + 1, &exponent);
    }
  } else {
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    for (; isWideDigit(*p); p++) value = value * 10 + (*p - '0');
    if (*p == '.') {
      p++;
      double weight = 0.1;
      for (; isWideDigit(*p); p++, weight /= 10) fraction += (*p - '0') * weight;
    }
    if (*p == 'e' || *p == 'E') p = readExponent(p + 1, &exponent);
  }
  if (p == s) return 0;
  while (isWideBlank(*p)) p++;
  if (*p != 0) return 0;
  value += fraction;
  if (exponent > 0) value *= pow(base, exponent);
  else if (exponent < 0) value /= pow(base, -exponent);
  *result = negative ? -value : value;
  return 1;
}

// Whole numbers below 10^14 print the same under "%.14g" as plain integers; they are the
// common case (keys, counters) and are formatted here without the C library.
constexpr double kPlainIntegerLimit = 1e14;

int luaO_number2str(char* buf, lua_Number n) {
  // Whole numbers below 10^8 in magnitude, the usual counters and keys, take the fewest tests: the
  // test on the magnitude also sends a NaN on, and a negative zero, whose text shows its sign, is
  // told from zero by its sign bit.
  if (std::fabs(n) < static_cast<lua_Number>(kEightDigits)) {
    int32_t v = static_cast<int32_t>(n);
    if (static_cast<lua_Number>(v) == n && (v != 0 || !std::signbit(n))) {
      buf[0] = '-';  // kept only when v is negative
      char* out = buf + (v < 0);
      int ndigits = luaO_eightdigitstext(out, v < 0 ? static_cast<uint32_t>(-v) : static_cast<uint32_t>(v));
      out[ndigits] = '\0';
      return ndigits + (v < 0);
    }
  }
  if (n > -kPlainIntegerLimit && n < kPlainIntegerLimit && n == static_cast<lua_Number>(static_cast<int64_t>(n)) &&
      !(n == 0 && std::signbit(n))) {
    int64_t v = static_cast<int64_t>(n);
    uint64_t u = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
    char* out = buf;
    if (v < 0) *out++ = '-';
    // whole words are stored, the leading zeros shifted out: the buffer has room for them
    int ndigits;
    if (u < kEightDigits) {
      ndigits = luaO_eightdigitstext(out, static_cast<uint32_t>(u));
    } else {  // the digits above the last eight, then those eight
      uint64_t high = luaO_eightdigits(static_cast<uint32_t>(u / kEightDigits));
      int lead = luaO_leadingzeros(high);
      ndigits = 16 - lead;
      uint64_t hightext = (high | kZeroDigits) >> (8 * lead);
      uint64_t lowtext = luaO_eightdigits(static_cast<uint32_t>(u % kEightDigits)) | kZeroDigits;
      memcpy(out, &hightext, sizeof hightext);
      memcpy(out + ndigits - 8, &lowtext, sizeof lowtext);
    }
    out[ndigits] = '\0';
    return ndigits + (v < 0);
  }
  return snprintf(buf, 32, LUA_NUMBER_FMT, n);
}

static void pushstr(lua_State* L, const char* str, size_t len) {
  setsvalue2s(L->top, luaS_newlstr(L, str, len));
  incr_top(L);
}

// Formats %d, %c, %f, %p, %s and %% into a new string pushed on the stack.
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  std::string out;
  for (;;) {
    const char* e = strchr(fmt, '%');
    if (e == NULL) break;
    out.append(fmt, e);
    char buff[64];
    switch (e[1]) {
      case 's': {
        const char* s = va_arg(argp, char*);
        out.append(s ? s : "(null)");
        break;
      }
      case 'c': out.push_back(static_cast<char>(va_arg(argp, int))); break;
      case 'd': snprintf(buff, sizeof(buff), "%d", va_arg(argp, int)); out.append(buff); break;
      case 'f': luaO_number2str(buff, static_cast<lua_Number>(va_arg(argp, double))); out.append(buff); break;
      case 'p': snprintf(buff, sizeof(buff), "%p", va_arg(argp, void*)); out.append(buff); break;
      case '%': out.push_back('%'); break;
      default: out.push_back('%'); out.push_back(e[1]); break;
    }
    fmt = e + 2;
  }
  out.append(fmt);
  pushstr(L, out.data(), out.size());
  return svalue(L->top - 1);
}

const char* luaO_pushfstring(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* msg = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return msg;
}

void luaO_chunkid(char* out, const char* source, int bufflen) {
  if (*source == '=') {
    strncpy(out, source + 1, bufflen);  // remove first char
    out[bufflen - 1] = '\0';
    return;
  }
  if (*source == '@') {
    source++;  // skip the `@'
    bufflen -= static_cast<int>(sizeof(" `...' "));
    int l = static_cast<int>(strlen(source));
    out[0] = '\0';
    if (l > bufflen) {
      source += (l - bufflen);  // get last part of file name
      strcat(out, "...");
    }
    strcat(out, source);
    return;
  }
  int len = static_cast<int>(strcspn(source, "\n"));  // stop at first newline
  bufflen -= static_cast<int>(sizeof(" [string \"...\"] "));
  if (len > bufflen) len = bufflen;
  strcpy(out, "[string \"");
  if (source[len] != '\0') {  // must truncate?
    strncat(out, source, len);
    strcat(out, "...");
  } else {
    strcat(out, source);
  }
  strcat(out, "\"]");
}
