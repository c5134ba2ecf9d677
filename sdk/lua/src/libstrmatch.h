// The pattern matcher of the string library, independent of the runtime so
// that it can be driven from native tests. A pattern ends at its first zero
// byte (use %z to match a zero byte); nothing is read outside the subject or
// the pattern.
#ifndef QFLUA_LIBSTRMATCH_H
#define QFLUA_LIBSTRMATCH_H

#include <cstddef>

namespace qflua {

constexpr int kMaxCaptures = 32;       // captures in one pattern
constexpr int kMaxMatchDepth = 2000;   // nested pattern items before "pattern too complex"
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;

// Raises a pattern error; must not return (the runtime throws).
using TMatchFail = void (*)(void* context, const char* message);

class TPatternMatch {
 public:
  // Matches inside subject [src, src + len); fail reports malformed patterns.
  TPatternMatch(const char* src, size_t len, TMatchFail fail, void* context);

  // Notes what a match must start with (call before NextCandidate); checks the first item.
  void Prepare(const char* pattern, const char* patternEnd);

  // The first position from s where a match can start, or null when none can;
  // a pattern that may match the empty text can start anywhere (s itself).
  const char* NextCandidate(const char* s) const;

  // Tries the pattern at s; returns the end of the match or null. Resets captures.
  const char* MatchAt(const char* s, const char* pattern, const char* patternEnd);

  // Capture i (0-based) after a successful match: start and length or kCapPosition.
  const char* CaptureStart(int i) const { return mCapture[i].init; }
  ptrdiff_t CaptureLength(int i) const { return mCapture[i].len; }
  int Level() const { return mLevel; }
  const char* SubjectStart() const { return mSrcInit; }
  const char* SubjectEnd() const { return mSrcEnd; }

  // Checks a capture reference ('1'..'9' as in %1) and returns its 0-based index.
  int CheckCapture(int digit);

  [[noreturn]] void Fail(const char* message);

 private:
  struct TCapture {
    const char* init;
    ptrdiff_t len;
  };

  const char* Match(const char* s, const char* p);
  const char* ClassEnd(const char* p);
  bool SingleMatch(int c, const char* p, const char* ep) const;
  bool MatchBracketClass(int c, const char* p, const char* ec) const;
  const char* MatchBalance(const char* s, const char* p);
  const char* MaxExpand(const char* s, const char* p, const char* ep);
  const char* MinExpand(const char* s, const char* p, const char* ep);
  const char* StartCapture(const char* s, const char* p, ptrdiff_t what);
  const char* EndCapture(const char* s, const char* p);
  const char* MatchCapture(const char* s, int digit);
  int CaptureToClose();

  const char* mSrcInit;
  const char* mSrcEnd;
  const char* mPatEnd = nullptr;
  const char* mFirstItem = nullptr;     // a single-character item that every match starts with
  const char* mFirstItemEnd = nullptr;
  int mFirstLiteral = -1;               // its byte when it is a plain character
  TMatchFail mFail;
  void* mContext;
  int mLevel = 0;
  int mDepth = 0;
  TCapture mCapture[kMaxCaptures];
};

// True when the pattern holds none of the special characters (plain search will do).
bool PatternIsPlain(const char* p, size_t len);

// First occurrence of needle in haystack, or null (an empty needle matches at once).
const char* FindPlain(const char* haystack, size_t hlen, const char* needle, size_t nlen);

}  // namespace qflua

#endif
