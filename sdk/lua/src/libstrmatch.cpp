// Pattern matching for find, gfind and gsub: a backtracking matcher over
// character classes, sets, captures, balanced pairs and back references.
#include "libstrmatch.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace qflua {
namespace {

constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";

inline int Byte(char c) { return static_cast<unsigned char>(c); }

// Character classes of every byte, read once from the runtime library's
// default locale (the program never changes it).
enum : uint16_t {
  kAlpha = 1 << 0, kCntrl = 1 << 1, kDigit = 1 << 2, kLower = 1 << 3, kPunct = 1 << 4,
  kSpace = 1 << 5, kUpper = 1 << 6, kAlnum = 1 << 7, kXdigit = 1 << 8, kZero = 1 << 9,
};

struct TClassTable {
  uint16_t bits[256];
  uint16_t byLetter[256];  // class letter (lower case) -> its bit, 0 for none
  TClassTable() {
    for (int c = 0; c < 256; c++) {
      bits[c] = static_cast<uint16_t>((std::isalpha(c) ? kAlpha : 0) | (std::iscntrl(c) ? kCntrl : 0) |
                                      (std::isdigit(c) ? kDigit : 0) | (std::islower(c) ? kLower : 0) |
                                      (std::ispunct(c) ? kPunct : 0) | (std::isspace(c) ? kSpace : 0) |
                                      (std::isupper(c) ? kUpper : 0) | (std::isalnum(c) ? kAlnum : 0) |
                                      (std::isxdigit(c) ? kXdigit : 0) | (c == 0 ? kZero : 0));
      byLetter[c] = 0;
    }
    const char* letters = "acdlpsuwxz";
    const uint16_t masks[] = {kAlpha, kCntrl, kDigit, kLower, kPunct, kSpace, kUpper, kAlnum, kXdigit, kZero};
    for (int i = 0; letters[i]; i++) {
      byLetter[static_cast<unsigned char>(letters[i])] = masks[i];
      byLetter[std::toupper(static_cast<unsigned char>(letters[i]))] = masks[i];
    }
  }
};

const TClassTable kClasses;

inline bool MatchClass(int c, int cl) {
  uint16_t mask = kClasses.byLetter[cl];
  if (!mask) return cl == c;
  bool res = (kClasses.bits[c] & mask) != 0;
  return (cl >= 'a' && cl <= 'z') ? res : !res;
}

}  // namespace

TPatternMatch::TPatternMatch(const char* src, size_t len, TMatchFail fail, void* context)
    : mSrcInit(src), mSrcEnd(src + len), mFail(fail), mContext(context) {}

void TPatternMatch::Fail(const char* message) {
  mFail(mContext, message);
  // The callback never returns; keep the contract if one does.
  throw message;
}

void TPatternMatch::Prepare(const char* pattern, const char* patternEnd) {
  mPatEnd = patternEnd;
  mFirstItem = nullptr;
  mFirstLiteral = -1;
  const char* p = pattern;
  if (p >= patternEnd) return;
  // Only a plain single-character item needs a character at the start of a match.
  if (*p == '(' || *p == ')') return;
  if (*p == '$' && p + 1 == patternEnd) return;
  if (*p == kEsc && (p + 1 >= patternEnd || *(p + 1) == 'b' || std::isdigit(Byte(*(p + 1))))) return;
  const char* ep = ClassEnd(p);
  if (ep < patternEnd && (*ep == '*' || *ep == '?' || *ep == '-')) return;
  mFirstItem = p;
  mFirstItemEnd = ep;
  if (ep == p + 1 && *p != '.' && *p != '[') mFirstLiteral = Byte(*p);
}

const char* TPatternMatch::NextCandidate(const char* s) const {
  if (!mFirstItem) return s;
  if (mFirstLiteral >= 0) {
    if (s >= mSrcEnd) return nullptr;
    return static_cast<const char*>(std::memchr(s, mFirstLiteral, static_cast<size_t>(mSrcEnd - s)));
  }
  for (; s < mSrcEnd; s++)
    if (SingleMatch(Byte(*s), mFirstItem, mFirstItemEnd)) return s;
  return nullptr;
}

const char* TPatternMatch::MatchAt(const char* s, const char* pattern, const char* patternEnd) {
  mPatEnd = patternEnd;
  mLevel = 0;
  mDepth = 0;
  return Match(s, pattern);
}

const char* TPatternMatch::ClassEnd(const char* p) {
  char c = *p++;
  if (c == kEsc) {
    if (p >= mPatEnd) Fail("malformed pattern (ends with `%')");
    return p + 1;
  }
  if (c == '[') {
    if (p < mPatEnd && *p == '^') p++;
    do {  // look for the closing bracket; the first one may be part of the set
      if (p >= mPatEnd) Fail("malformed pattern (missing `]')");
      if (*(p++) == kEsc && p < mPatEnd) p++;
    } while (p >= mPatEnd || *p != ']');
    return p + 1;
  }
  return p;
}

bool TPatternMatch::MatchBracketClass(int c, const char* p, const char* ec) const {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    if (*p == kEsc) {
      p++;
      if (MatchClass(c, Byte(*p))) return sig;
    } else if (p + 2 < ec && *(p + 1) == '-') {
      p += 2;
      if (Byte(*(p - 2)) <= c && c <= Byte(*p)) return sig;
    } else if (Byte(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool TPatternMatch::SingleMatch(int c, const char* p, const char* ep) const {
  switch (*p) {
    case '.': return true;
    case kEsc: return MatchClass(c, Byte(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return Byte(*p) == c;
  }
}

const char* TPatternMatch::MatchBalance(const char* s, const char* p) {
  if (p + 1 >= mPatEnd) Fail("unbalanced pattern");
  if (s >= mSrcEnd || *s != *p) return nullptr;
  char open = *p;
  char close = *(p + 1);
  int depth = 1;
  while (++s < mSrcEnd) {
    if (*s == close) {
      if (--depth == 0) return s + 1;
    } else if (*s == open) {
      depth++;
    }
  }
  return nullptr;
}

const char* TPatternMatch::MaxExpand(const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (s + i < mSrcEnd && SingleMatch(Byte(s[i]), p, ep)) i++;
  for (; i >= 0; i--) {
    const char* res = Match(s + i, ep + 1);
    if (res) return res;
  }
  return nullptr;
}

const char* TPatternMatch::MinExpand(const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* res = Match(s, ep + 1);
    if (res) return res;
    if (s < mSrcEnd && SingleMatch(Byte(*s), p, ep))
      s++;
    else
      return nullptr;
  }
}

const char* TPatternMatch::StartCapture(const char* s, const char* p, ptrdiff_t what) {
  int level = mLevel;
  if (level >= kMaxCaptures) Fail("too many captures");
  mCapture[level].init = s;
  mCapture[level].len = what;
  mLevel = level + 1;
  const char* res = Match(s, p);
  if (!res) mLevel--;
  return res;
}

int TPatternMatch::CaptureToClose() {
  for (int level = mLevel - 1; level >= 0; level--)
    if (mCapture[level].len == kCapUnfinished) return level;
  Fail("invalid pattern capture");
}

const char* TPatternMatch::EndCapture(const char* s, const char* p) {
  int l = CaptureToClose();
  mCapture[l].len = s - mCapture[l].init;
  const char* res = Match(s, p);
  if (!res) mCapture[l].len = kCapUnfinished;
  return res;
}

int TPatternMatch::CheckCapture(int digit) {
  int l = digit - '1';
  if (l < 0 || l >= mLevel || mCapture[l].len == kCapUnfinished) Fail("invalid capture index");
  return l;
}

const char* TPatternMatch::MatchCapture(const char* s, int digit) {
  int l = CheckCapture(digit);
  ptrdiff_t len = mCapture[l].len;
  if (len < 0) return nullptr;  // a position capture matches nothing
  if (mSrcEnd - s >= len && std::memcmp(mCapture[l].init, s, static_cast<size_t>(len)) == 0)
    return s + len;
  return nullptr;
}

const char* TPatternMatch::Match(const char* s, const char* p) {
  struct TDepthGuard {
    int& depth;
    ~TDepthGuard() { depth--; }
  } guard{++mDepth};
  if (mDepth > kMaxMatchDepth) Fail("pattern too complex");
  for (;;) {
    if (p >= mPatEnd) return s;  // end of pattern: success
    switch (*p) {
      case '(':
        if (p + 1 < mPatEnd && *(p + 1) == ')') return StartCapture(s, p + 2, kCapPosition);
        return StartCapture(s, p + 1, kCapUnfinished);
      case ')':
        return EndCapture(s, p + 1);
      case '$':
        if (p + 1 == mPatEnd) return (s == mSrcEnd) ? s : nullptr;
        break;
      case kEsc:
        if (p + 1 < mPatEnd && *(p + 1) == 'b') {
          s = MatchBalance(s, p + 2);
          if (!s) return nullptr;
          p += 4;
          continue;
        }
        if (p + 1 < mPatEnd && std::isdigit(Byte(*(p + 1)))) {
          s = MatchCapture(s, Byte(*(p + 1)));
          if (!s) return nullptr;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    // A single-character item, possibly followed by a repetition suffix.
    const char* ep = ClassEnd(p);
    bool m = s < mSrcEnd && SingleMatch(Byte(*s), p, ep);
    char suffix = ep < mPatEnd ? *ep : '\0';
    switch (suffix) {
      case '?': {
        if (m) {
          const char* res = Match(s + 1, ep + 1);
          if (res) return res;
        }
        p = ep + 1;
        continue;
      }
      case '*':
        return MaxExpand(s, p, ep);
      case '+':
        return m ? MaxExpand(s + 1, p, ep) : nullptr;
      case '-':
        return MinExpand(s, p, ep);
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

bool PatternIsPlain(const char* p, size_t len) {
  // Like the published test, the scan ends at the first zero byte.
  for (size_t i = 0; i < len && p[i] != '\0'; i++)
    if (std::strchr(kSpecials, p[i])) return false;
  return true;
}

const char* FindPlain(const char* haystack, size_t hlen, const char* needle, size_t nlen) {
  if (nlen == 0) return haystack;
  if (nlen > hlen) return nullptr;
  const char* last = haystack + (hlen - nlen);
  for (const char* s = haystack; s <= last; s++) {
    s = static_cast<const char*>(std::memchr(s, needle[0], static_cast<size_t>(last - s) + 1));
    if (!s) return nullptr;
    if (std::memcmp(s + 1, needle + 1, nlen - 1) == 0) return s;
  }
  return nullptr;
}

}  // namespace qflua
