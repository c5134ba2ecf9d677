/*
 * Tests the pattern matcher directly, without a script state. Find supplies the scan over start
 * positions that string.find would do, and turns pointers into 1-based positions and text. Errors
 * reach the tests as exceptions, because the matcher is given ThrowFail as its failure callback.
 * The remaining tests cover limits, reads at the subject's end, the search for possible starts and
 * the plain search.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "libstrmatch.h"

namespace {

using qflua::TPatternMatch;

// Throwing leaves the matcher at once, and runtime_error keeps its own copy of the message.
[[noreturn]] void ThrowFail(void*, const char* message) { throw std::runtime_error(message); }

struct TFound {
  bool matched = false;
  size_t start = 0, end = 0;  // 1-based, inclusive end
  std::vector<std::string> captures;
};

// Finds the first match like string.find (captures as text, positions as "@n").
TFound Find(const std::string& s, const std::string& pattern) {
  TPatternMatch ms(s.data(), s.size(), ThrowFail, nullptr);
  const char* p = pattern.c_str();
  const char* pend = p + pattern.size();
  // An empty pattern is fine here, as c_str() ends in a zero that can be read. The '^' is handled
  // by this loop and not passed to MatchAt.
  bool anchor = *p == '^';
  if (anchor) p++;
  const char* s1 = s.data();
  do {
    if (const char* e = ms.MatchAt(s1, p, pend)) {
      // e points just past the match, so its offset is already the 1-based inclusive end. An empty
      // match at the start gives 1 and 0.
      TFound f{true, static_cast<size_t>(s1 - s.data()) + 1, static_cast<size_t>(e - s.data()), {}};
      for (int i = 0; i < ms.Level(); i++) {
        // A position capture has a marker in place of a length, so it must be recognised before
        // the length is used as a size.
        if (ms.CaptureLength(i) == qflua::kCapPosition)
          f.captures.push_back("@" + std::to_string(ms.CaptureStart(i) - s.data() + 1));
        else
          f.captures.emplace_back(ms.CaptureStart(i), static_cast<size_t>(ms.CaptureLength(i)));
      }
      return f;
    }
  } while (s1++ < s.data() + s.size() && !anchor);
  return {};
}

struct TMatchCase {
  // A std::string, because one subject contains a zero byte.
  std::string subject;
  const char* pattern;
  size_t start, end;  // 0, 0 for no match
  std::vector<std::string> captures;
};

TEST(PatternMatch, FindsWhatThePatternDescribes) {
  const TMatchCase cases[] = {
      {"hello world", "o w", 5, 7, {}},
      {"hello", "l+", 3, 4, {}},
      {"hello", "x*", 1, 0, {}},  // empty match at the start
      {"aaab", "a-b", 1, 4, {}},
      {"aaa", "^a-$", 1, 3, {}},
      {"key = value", "(%w+)%s*=%s*(%w+)", 1, 11, {"key", "value"}},
      {"abc", "()b()", 2, 2, {"@2", "@3"}},
      {"f(a(b)c)d", "%b()", 2, 8, {}},
      {"x = [[y]]", "%[(.-)%]", 5, 8, {"[y"}},
      {"abcabc", "(abc)%1", 1, 6, {"abc"}},
      {"a.b", "%.", 2, 2, {}},
      {"a1B2", "[%d]", 2, 2, {}},
      {"a1B2", "[^%l%d]", 3, 3, {}},
      {"zebra", "[a-c]", 3, 3, {}},
      {"]x", "[]]", 1, 1, {}},
      {std::string("ab\0cd", 5), "%z", 3, 3, {}},
      {"end$", "d$", 0, 0, {}},  // '$' anchors only at the pattern's end
      {"end$", "d%$", 3, 4, {}},
      {"test", "^es", 0, 0, {}},
      {"a+b", "a+b", 0, 0, {}},  // '+' repeats the a
      {"aab", "a+b", 1, 3, {}},
  };
  for (const TMatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.subject);
    TFound f = Find(c.subject, c.pattern);
    // Real positions start at 1, so 0 is free to mean no match.
    if (c.start == 0) {
      EXPECT_FALSE(f.matched);
      continue;
    }
    ASSERT_TRUE(f.matched);
    EXPECT_EQ(f.start, c.start);
    EXPECT_EQ(f.end, c.end);
    EXPECT_EQ(f.captures, c.captures);
  }
}

TEST(PatternMatch, MalformedPatternsRaiseThePublishedErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc%", "malformed pattern (ends with `%')"},
      {"[abc", "malformed pattern (missing `]')"},
      {"[a%", "malformed pattern (missing `]')"},
      {"%b(", "unbalanced pattern"},
      {"a)", "invalid pattern capture"},
      {"(a)%2", "invalid capture index"},
  };
  for (const auto& [pattern, message] : cases) {
    SCOPED_TRACE(pattern);
    try {
      // The subject matters: faults are found as matching reaches them, so "abc%" needs a, b and c
      // to match first, and "(a)%2" needs the a.
      Find("abc", pattern);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST(PatternMatch, TooManyCapturesAndDeepPatternsAreRefused) {
  std::string many;
  // The <= makes one capture more than the limit.
  for (int i = 0; i <= qflua::kMaxCaptures; i++) many += "()";
  EXPECT_THROW(Find("x", many), std::runtime_error);
  std::string deep;
  // Each "x*" matches nothing in "y" and hands over to the next item, so the depth grows with the
  // pattern while no subject is consumed.
  for (int i = 0; i < qflua::kMaxMatchDepth + 10; i++) deep += "x*";
  try {
    Find("y", deep);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "pattern too complex");
  }
}

TEST(PatternMatch, NeverReadsPastTheSubject) {
  // A balanced item and a set at the very end of a subject that is not zero-terminated.
  std::string buffer = "(((x";
  // The subject is only "(((", the first three bytes of the buffer.
  TPatternMatch ms(buffer.data(), 3, ThrowFail, nullptr);
  const char* p = "%b()";
  EXPECT_EQ(ms.MatchAt(buffer.data(), p, p + 4), nullptr);
  // "%(+" takes all three brackets, and a match would then need the x at index 3, outside the
  // subject. Giving brackets back does not help, as none of them is an x.
  const char* q = "%(+x";  // the byte after the subject is an x
  EXPECT_EQ(ms.MatchAt(buffer.data(), q, q + 4), nullptr);
}

TEST(PatternMatch, CandidatesAreWhereAMatchCanStart) {
  const std::string s = "ab1 c2";
  // A candidate is a place a match cannot be ruled out, not a match. "c+" needs a c and so skips
  // to 4, while "a*" and "c?" can match nothing and must stay at 0. "()c" and "%b()" also give 0,
  // so nothing is skipped for them.
  struct TCase {
    const char* pattern;
    int candidate;  // index into s, -1 for none
  } cases[] = {
      {"c", 4},  {"%d", 2},   {"[%s]", 3}, {".", 0},   {"x", -1},
      {"a*", 0}, {"()c", 0},  {"c?", 0},   {"%b()", 0}, {"c+", 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    TPatternMatch ms(s.data(), s.size(), ThrowFail, nullptr);
    // Prepare has to see the pattern before NextCandidate can be asked about it.
    ms.Prepare(c.pattern, c.pattern + std::strlen(c.pattern));
    const char* at = ms.NextCandidate(s.data());
    EXPECT_EQ(at ? at - s.data() : -1, c.candidate);
  }
}

TEST(PlainFind, HandlesEdgesOfTheHaystack) {
  const std::string h = "abcabd";
  // "abc" at the start agrees in two characters before failing, so the search has to go on to
  // offset 3.
  EXPECT_EQ(qflua::FindPlain(h.data(), h.size(), "abd", 3), h.data() + 3);
  EXPECT_EQ(qflua::FindPlain(h.data(), h.size(), "", 0), h.data());
  EXPECT_EQ(qflua::FindPlain(h.data(), h.size(), "abcabdx", 7), nullptr);
  // With a length of 5 the haystack ends in "ab"; the d that would complete the match lies beyond
  // it.
  EXPECT_EQ(qflua::FindPlain(h.data(), 5, "abd", 3), nullptr);
  EXPECT_TRUE(qflua::PatternIsPlain("a\0(", 3));  // the test stops at a zero byte
  EXPECT_FALSE(qflua::PatternIsPlain("a.b", 3));
}

}  // namespace
