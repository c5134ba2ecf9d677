// Pattern matching for find, gfind and gsub: a backtracking matcher over
// character classes, sets, captures, balanced pairs and back references.
#include "libstrmatch.h"

#include <cctype>
#include <cstring>

namespace qflua {
namespace {

constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";

inline int Byte(char c) { return static_cast<unsigned char>(c); }

bool MatchClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
  }
  return std::islower(cl) ? res : !res;
}

}  // namespace

TPatternMatch::TPatternMatch(const char* src, size_t len, TMatchFail fail, void* context)
    : mSrcInit(src), mSrcEnd(src + len), mFail(fail), mContext(context) {}

void TPatternMatch::Fail(const char* message) {
  mFail(mContext, message);
  // The callback never returns; keep the contract if one does.
  throw message;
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
