// string.pack and string.unpack: binary records described by a format of
// one-letter codes with counts, byte-order marks and fixed-width fields.
#include <cstring>
#include <string>
#include <vector>

#include "lauxlib.h"
#include "libguard.h"
#include "libstring.h"
#include "libsupport.h"
#include "lua.h"

namespace qflua {
namespace {

constexpr size_t kMaxPackCount = 0x7FFFFFFF;  // counts saturate here; data or arguments run out first
constexpr size_t kMaxShortLength = 0xFF;      // length field of 'p'
constexpr size_t kMaxMediumLength = 0xFFFF;   // length field of 'P'
constexpr size_t kMaxLongLength = 0xFFFFFFFF; // length field of 'a'

// One parsed format item. Numeric codes ignore the wide flag; only the text codes look at it.
struct TPackItem {
  bool wide = false;
  char code = 0;
  size_t count = 0;  // as written; 0 when absent
  // Kept to 0..255 by masking, so "@5:300" fills with byte 44.
  unsigned fill = 0; // fill byte of an '@' field
};

// Walks the items of a format string.
class TPackFormat {
 public:
  TPackFormat(const char* p, size_t len) : mP(p), mEnd(p + len) {}

  // Reads the next item; false at the end of the format.
  bool Next(TPackItem& item) {
    if (mP >= mEnd) return false;
    // Start from defaults so that a wide marker or fill byte from the previous item cannot carry
    // over.
    item = TPackItem{};
    if (*mP == 'w') {
      item.wide = true;
      mP++;
      // Reported as an item with code 'w', which neither packing nor unpacking has a case for, so
      // it ends in BadCode rather than being silently dropped.
      if (mP >= mEnd) {  // a dangling wide marker
        item.code = 'w';
        return true;
      }
    }
    item.code = *mP++;
    // Digits are read after every code, marks included. A written 0 and a missing count both give
    // 0, which the callers turn into 1.
    item.count = ReadNumber();
    // The colon belongs to '@' alone: "@10:32" gives width 10 and fill byte 32. After any other
    // code it is left in place and becomes the next item.
    if (item.code == '@' && mP < mEnd && *mP == ':') {
      mP++;
      item.fill = static_cast<unsigned>(ReadNumber() & 0xFF);
    }
    return true;
  }

 private:
  size_t ReadNumber() {
    size_t n = 0;
    while (mP < mEnd && *mP >= '0' && *mP <= '9') {
      n = n * 10 + static_cast<size_t>(*mP++ - '0');
      // Clamping after each digit keeps n bounded however long the digit run is, and the remaining
      // digits are still consumed.
      if (n > kMaxPackCount) n = kMaxPackCount;
    }
    return n;
  }

  const char* mP;
  const char* mEnd;
};

[[noreturn]] void BadCode(lua_State* L, char code) {
  char reason[] = "bad code `?'";
  // Index 10 is the '?' in the template, so the text and this index must change together.
  reason[10] = code;
  luaL_argerror(L, 1, reason);
  throw reason;  // not reached
}

// ---- writing ----

class TPackWriter {
 public:
  void SetLittle(bool little) { mLittle = little; }

  // Appends the low size bytes of value in the current byte order. For 0x0102 and size 2,
  // little-endian shifts by 0 then 8 and writes 02 01; big-endian shifts by 8 then 0 and writes 01
  // 02.
  void PutUnsigned(uint32_t value, int size) {
    for (int i = 0; i < size; i++) {
      int shift = mLittle ? 8 * i : 8 * (size - 1 - i);
      mOut += static_cast<char>((value >> shift) & 0xFF);
    }
  }

  template <typename T>
  void PutRaw(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // The bytes are in host order here, so they are reversed only when the requested order
    // differs.
    if (mLittle != kLittleEndianHost) {
      for (size_t i = 0; i < sizeof(T) / 2; i++) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    mOut.append(reinterpret_cast<const char*>(bytes), sizeof(T));
  }

  void PutBytes(const char* s, size_t n) { mOut.append(s, n); }
  void PutUnits(const lua_WChar* u, size_t n) {
    // Going through PutUnsigned makes each 16-bit unit follow the current byte order.
    for (size_t i = 0; i < n; i++) PutUnsigned(u[i], 2);
  }
  size_t Size() const { return mOut.size(); }
  void Pad(size_t to, unsigned fill) {
    // Only ever lengthens the output: content already past the target is kept whole, not cut.
    if (mOut.size() < to) mOut.append(to - mOut.size(), static_cast<char>(fill));
  }
  const std::string& Result() const { return mOut; }

 private:
  std::string mOut;
  bool mLittle = true;
};

// The string or wide-string payload of a text item.
struct TText {
  const char* bytes = nullptr;
  const lua_WChar* units = nullptr;
  size_t length = 0;  // bytes or units
};

// Exactly one of the two pointers is filled, and PutText chooses by it. The pointers borrow the
// argument's own storage, so the string has to stay on the Lua stack until it is copied.
TText CheckText(lua_State* L, int arg, bool wide) {
  TText t;
  if (wide)
    t.units = luaL_checklwstring(L, arg, &t.length);
  else
    t.bytes = luaL_checklstring(L, arg, &t.length);
  return t;
}

void PutText(TPackWriter& w, const TText& t) {
  if (t.units)
    w.PutUnits(t.units, t.length);
  else
    w.PutBytes(t.bytes, t.length);
}

void PackOne(lua_State* L, TPackWriter& w, const TPackItem& item, int arg) {
  switch (item.code) {
    case 'b': case 'c':
      // Out-of-range values wrap instead of failing: 300 is stored as 44, and -1 as 0xFF. Signed
      // and unsigned codes therefore share one case, and the sign matters only when reading.
      w.PutUnsigned(IntegerView(luaL_checknumber(L, arg)) & 0xFF, 1);
      break;
    case 'h': case 'H':
      w.PutUnsigned(IntegerView(luaL_checknumber(L, arg)) & 0xFFFF, 2);
      break;
    case 'i': case 'l': case 'I': case 'L':
      w.PutUnsigned(IntegerView(luaL_checknumber(L, arg)), 4);
      break;
    case 'f':
      w.PutRaw(static_cast<float>(luaL_checknumber(L, arg)));
      break;
    case 'd': case 'n':
      w.PutRaw(static_cast<double>(luaL_checknumber(L, arg)));
      break;
    case 'B':
      if (lua_type(L, arg) != LUA_TBOOLEAN) luaL_argerror(L, arg, "expected a boolean");
      w.PutUnsigned(lua_toboolean(L, arg) ? 1 : 0, 1);
      break;
    case 'A':
      PutText(w, CheckText(L, arg, item.wide));
      break;
    case 'z': {
      TText t = CheckText(L, arg, item.wide);
      PutText(w, t);
      // The terminator is as wide as the text's units. A zero inside the text is written as it is,
      // and unpacking with 'z' stops at that one.
      w.PutUnsigned(0, item.wide ? 2 : 1);
      break;
    }
    case 'p': case 'P': case 'a': {
      TText t = CheckText(L, arg, item.wide);
      int size = item.code == 'p' ? 1 : item.code == 'P' ? 2 : 4;
      size_t limit = item.code == 'p' ? kMaxShortLength : item.code == 'P' ? kMaxMediumLength : kMaxLongLength;
      // Checked before anything is written, since the cast below would drop the high bits. For
      // wide text both the limit and the stored length count units, not bytes.
      if (t.length > limit) luaL_argerror(L, arg, "string too long for its length field");
      w.PutUnsigned(static_cast<uint32_t>(t.length), size);
      PutText(w, t);
      break;
    }
    default:
      BadCode(L, item.code);
  }
}

// ---- reading ----

class TUnpackReader {
 public:
  TUnpackReader(const char* data, size_t len, size_t pos) : mData(data), mLen(len), mPos(pos) {}
  void SetLittle(bool little) { mLittle = little; }
  // Relies on mPos never passing mLen; the unsigned subtraction would otherwise wrap to a huge
  // value and every size check would succeed.
  size_t Remaining() const { return mLen - mPos; }
  size_t Position() const { return mPos; }
  const char* Here() const { return mData + mPos; }
  void Skip(size_t n) { mPos += n; }

  // The caller has checked that size bytes remain.
  uint32_t GetUnsigned(int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; i++) {
      // Going through unsigned char avoids sign extension: a plain negative char would set all the
      // higher bits of value.
      uint32_t byte = static_cast<unsigned char>(mData[mPos + i]);
      int shift = mLittle ? 8 * i : 8 * (size - 1 - i);
      value |= byte << shift;
    }
    mPos += size;
    return value;
  }

  template <typename T>
  T GetRaw() {
    unsigned char bytes[sizeof(T)];
    // Copied rather than read through a cast pointer because the position may have any alignment.
    std::memcpy(bytes, mData + mPos, sizeof(T));
    if (mLittle != kLittleEndianHost) {
      for (size_t i = 0; i < sizeof(T) / 2; i++) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    }
    mPos += sizeof(T);
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  // Reads n units (the caller has checked 2n bytes remain).
  std::vector<lua_WChar> GetUnits(size_t n) {
    std::vector<lua_WChar> units(n);
    for (size_t i = 0; i < n; i++) units[i] = static_cast<lua_WChar>(GetUnsigned(2));
    return units;
  }

 private:
  const char* mData;
  size_t mLen;
  size_t mPos;
  bool mLittle = true;
};

void PushUnits(lua_State* L, const std::vector<lua_WChar>& units) {
  lua_pushlwstring(L, units.data(), units.size());
}

// Reads n bytes (or units) of text and pushes it; false when too short.
bool UnpackText(lua_State* L, TUnpackReader& r, size_t n, bool wide) {
  size_t bytes = wide ? 2 * n : n;
  // Comparing with half the remainder avoids relying on 2 * n, which could wrap for a large n
  // where size_t is 32 bits.
  if (wide && n > r.Remaining() / 2) return false;
  if (bytes > r.Remaining()) return false;
  if (wide) {
    PushUnits(L, r.GetUnits(n));
  } else {
    lua_pushlstring(L, r.Here(), n);
    r.Skip(n);
  }
  return true;
}

// Reads one item and pushes its value; false when the data is too short.
bool UnpackOne(lua_State* L, TUnpackReader& r, const TPackItem& item) {
  // One slot is for this item's value and the other for the position that StrUnpack pushes after
  // the last item.
  luaL_checkstack(L, 2, "too many results to unpack");
  auto need = [&](size_t n) { return r.Remaining() >= n; };
  switch (item.code) {
    case 'b':
      if (!need(1)) return false;
      lua_pushnumber(L, r.GetUnsigned(1));
      return true;
    case 'c':
      if (!need(1)) return false;
      // The narrowing cast restores the sign: byte 0xFE gives -2 here and 254 under 'b'.
      lua_pushnumber(L, static_cast<int8_t>(r.GetUnsigned(1)));
      return true;
    case 'h':
      if (!need(2)) return false;
      lua_pushnumber(L, static_cast<int16_t>(r.GetUnsigned(2)));
      return true;
    case 'H':
      if (!need(2)) return false;
      lua_pushnumber(L, r.GetUnsigned(2));
      return true;
    case 'i': case 'l':
      if (!need(4)) return false;
      lua_pushnumber(L, static_cast<int32_t>(r.GetUnsigned(4)));
      return true;
    case 'I': case 'L':
      if (!need(4)) return false;
      lua_pushnumber(L, r.GetUnsigned(4));
      return true;
    case 'f':
      if (!need(4)) return false;
      lua_pushnumber(L, r.GetRaw<float>());
      return true;
    case 'd': case 'n':
      if (!need(8)) return false;
      lua_pushnumber(L, r.GetRaw<double>());
      return true;
    case 'B':
      if (!need(1)) return false;
      lua_pushboolean(L, r.GetUnsigned(1) != 0);
      return true;
    case 'z': {
      size_t step = item.wide ? 2 : 1;
      size_t n = 0;
      for (;; n++) {
        // Tested before each look at the data, so the scan cannot run past the end. Wide text
        // advances two bytes at a time, so a zero pair straddling two units is not taken for the
        // terminator.
        if (r.Remaining() < (n + 1) * step) return false;  // no terminator
        const char* at = r.Here() + n * step;
        if (at[0] == 0 && (!item.wide || at[1] == 0)) break;
      }
      if (!UnpackText(L, r, n, item.wide)) return false;
      // UnpackText stops just before the terminator; stepping over it lets the next item start
      // after it.
      r.Skip(step);
      return true;
    }
    case 'p': case 'P': case 'a': {
      int size = item.code == 'p' ? 1 : item.code == 'P' ? 2 : 4;
      // This covers the length field only; UnpackText checks the text itself. If that fails the
      // field has already been consumed, which is why StrUnpack notes the position beforehand.
      if (!need(static_cast<size_t>(size))) return false;
      size_t n = r.GetUnsigned(size);
      return UnpackText(L, r, n, item.wide);
    }
    default:
      BadCode(L, item.code);
  }
}

}  // namespace

// Marks and separators are handled here without using an argument; every other item goes to
// PackOne. A count repeats the item over successive arguments, also for text: "A3" takes three
// strings.
int StrPack(lua_State* L) {
  size_t flen;
  const char* fmt = luaL_checklstring(L, 1, &flen);
  TPackFormat format(fmt, flen);
  TPackWriter w;
  TPackItem item;
  int arg = 2;
  bool fieldOpen = false;
  size_t fieldStart = 0, fieldWidth = 0;
  unsigned fieldFill = 0;
  while (format.Next(item)) {
    switch (item.code) {
      // A byte order stays in force until the next mark. '=' means little-endian here, whatever
      // the host.
      case '<': case '=': w.SetLittle(true); continue;
      case '>': w.SetLittle(false); continue;
      case ' ': case ',': continue;
      case '@':
        // '@' alternates between opening and closing a field, so fields cannot nest. The closing
        // one's own count and fill are ignored. A field opened at size 3 with width 8 is padded up
        // to size 11.
        if (fieldOpen) {
          // The width comes straight from the format and may be as large as kMaxPackCount, so the
          // size is checked before the padding is allocated.
          CheckResultSize(L, fieldStart + fieldWidth);
          w.Pad(fieldStart + fieldWidth, fieldFill);
          fieldOpen = false;
        } else {
          fieldOpen = true;
          fieldStart = w.Size();
          fieldWidth = item.count;
          fieldFill = item.fill;
        }
        continue;
      default:
        break;
    }
    size_t n = item.count ? item.count : 1;
    for (size_t k = 0; k < n; k++) PackOne(L, w, item, arg++);
  }
  if (fieldOpen) {  // an unclosed field ends with the format
    CheckResultSize(L, fieldStart + fieldWidth);
    w.Pad(fieldStart + fieldWidth, fieldFill);
  }
  lua_pushlstring(L, w.Result().data(), w.Result().size());
  return 1;
}

// Returns the next read position, 1-based, followed by the values. Data that runs out is not an
// error: the values read so far are returned, with the position where the incomplete item starts.
int StrUnpack(lua_State* L) {
  size_t len, flen;
  const char* data = luaL_checklstring(L, 1, &len);
  const char* fmt = luaL_checklstring(L, 2, &flen);
  double init = luaL_optnumber(L, 3, 1);
  // len + 1 is allowed and leaves nothing to read. NaN fails both comparisons and is rejected, so
  // the cast below gets a value in range.
  luaL_argcheck(L, init >= 1 && init <= static_cast<double>(len) + 1, 3, "initial position out of string");
  TUnpackReader r(data, len, static_cast<size_t>(init) - 1);
  TPackFormat format(fmt, flen);
  TPackItem item;
  // Everything above this index is a result; it is taken before the first push.
  int base = lua_gettop(L);
  bool complete = true;
  size_t end = 0;  // position after the last complete item, once one is incomplete
  while (complete && format.Next(item)) {
    switch (item.code) {
      case '<': case '=': r.SetLittle(true); continue;
      case '>': r.SetLittle(false); continue;
      case ' ': case ',': continue;
      default: break;
    }
    size_t n = item.count ? item.count : 1;
    // Here the count is a text length, not a repetition: "A3" reads one string of three bytes, or
    // three units when wide, and a bare "A" reads one.
    if (item.code == 'A') {
      luaL_checkstack(L, 2, "too many results to unpack");
      end = r.Position();
      complete = UnpackText(L, r, n, item.wide);
      continue;
    }
    // Stopping at the first short read also bounds a huge count by the data available.
    for (size_t k = 0; k < n && complete; k++) {
      end = r.Position();
      complete = UnpackOne(L, r, item);
    }
  }
  // With three bytes and the format "hh", the first item moves to offset 2 and the second fails
  // there, so the position returned is 3.
  lua_pushnumber(L, static_cast<lua_Number>((complete ? r.Position() : end) + 1));
  // The position is known only after the values are pushed, so it is moved beneath them to come
  // first.
  lua_insert(L, base + 1);
  return lua_gettop(L) - base;
}

}  // namespace qflua
