// Scripts run in fresh states; results are read through the native interface.
#include <gtest/gtest.h>

#include <vector>

#include "lauxlib.h"
#include "script_runner.h"

using namespace qftest;

namespace {

// A script and the values it must return, in order. The number of results has to match as well as
// their contents.
struct ScriptCase {
  const char* source;
  std::vector<Value> expected;
};

// A script that must fail at load or while running. The expected status is passed beside the case,
// because the cases of one table share it.
struct ErrorCase {
  const char* source;
  const char* message;  // the whole message, with the chunk name "test"
};

// Each call opens a state of its own, so a global set by one case, such as __pow, is gone in the
// next. A wrong number of results ends only that case, and a loop over a table still reaches the
// others.
void ExpectResults(const ScriptCase& c) { ExpectScript(c.source, c.expected); }

// The message is compared whole, including the "test:1:" prefix, so a changed chunk name or line
// number fails the case as surely as a changed text.
void ExpectError(const ErrorCase& c, int status) { ExpectScriptError(c.source, status, c.message); }

}  // namespace

// The caret is exclusive or on numbers, not a power. In -2 ^ 2 it binds tighter than the minus: 2
// ^ 2 is 0, and its negation is -0.0. 2 ^ 3 ^ 2 is 3 however it groups, since 2 ^ 3 is 1 and 1 ^ 2
// is 3.
TEST(LuaLanguage, CoreOfThePublishedLanguage) {
  // A call in the middle of a list gives one value and a call at its end gives all of them, so
  // {f(), f()} holds 1, 1, 2, 3 and u[4] is 3. The 100000 nested tail calls pass only if a tail
  // call reuses its caller's frame.
  const ScriptCase cases[] = {
      {"local a, b = 1, 2 return a + b, a - b, a * b, a / b", {Num(3), Num(-1), Num(2), Num(0.5)}},
      {"return 'x' .. 'y' .. 1 .. 2.5", {Str("xy12.5")}},
      {"local function fib(n) if n < 2 then return n end return fib(n-1) + fib(n-2) end return fib(20)", {Num(6765)}},
      {"local t = {10, 20, 30, x = 'a', ['y'] = 'b'} return t[1], t[3], t.x, t.y", {Num(10), Num(30), Str("a"), Str("b")}},
      {"local function f() return 1, 2, 3 end local t = {f()} local u = {f(), f()} return t[3], u[4]", {Num(3), Num(3)}},
      {"local function v(a, ...) return a, arg.n, arg[2] end return v(1, 2, 3)", {Num(1), Num(2), Num(3)}},
      {"local s = 0 for i = 10, 1, -3 do s = s + i end return s", {Num(22)}},
      {"local n = 0 local i = 0 while i < 10 do i = i + 1 n = n + i end return n", {Num(55)}},
      {"local i = 0 repeat i = i + 1 until i >= 7 return i", {Num(7)}},
      {"return 1 and 2, nil and 1, false or 'x', nil or false, not nil, not 0", {Num(2), Nil(), Str("x"), Bool(false), Bool(true), Bool(false)}},
      {"return 1 < 2, 2 <= 1, 'a' < 'b', 3 > 2, 3 >= 4, 1 == 1, 1 ~= 1", {Bool(true), Bool(false), Bool(true), Bool(true), Bool(false), Bool(true), Bool(false)}},
      {"local function mk() local n = 0 return function() n = n + 1 return n end end local c = mk() c() return c(), mk()()", {Num(2), Num(1)}},
      {"local t = {} function t:m(x) return self.v + x end t.v = 5 return t:m(2)", {Num(7)}},
      {"local a = {} a.b = {} a.b.c = 3 local x, y = a.b.c, a['b'].c return x + y", {Num(6)}},
      {"local a, b, c = (function() return 1, 2, 3 end)() return c, b, a", {Num(3), Num(2), Num(1)}},
      {"local t = {1, 2} t[1], t[2] = t[2], t[1] return t[1], t[2]", {Num(2), Num(1)}},
      {"local function tail(n) if n == 0 then return 'done' end return tail(n - 1) end return tail(100000)", {Str("done")}},
      {"return -2 ^ 2, 2 ^ 3 ^ 2, 10 .. 20", {Num(-0.0), Num(3), Str("1020")}},
      {"local x = 0 for i = 1, 3 do local j = i x = x + j end return x", {Num(6)}},
  };
  for (const auto& c : cases) ExpectResults(c);
}

// Operands are cut toward zero and taken modulo 2^32, and results are unsigned: -2.9 becomes -2,
// whose low byte is 254, and -1 & -1 is 4294967295. 1e300, the infinity and NaN count as 0. Shifts
// to the right bring in zeros, so -1 >> 28 is 15.
TEST(LuaLanguage, BitwiseOperatorsUseTheIntegerView) {
  // Shift counts are taken modulo 32: 1 << 32 is 1, 256 >> 36 shifts by 4 and gives 16, and 1 <<
  // -1 shifts by 31. For the priorities, with a, b, c = 6, 3, 2, a + b & c is 6 + (3 & 2) = 8, and
  // a & b * c is (6 & 3) * 2 = 4.
  const ScriptCase cases[] = {
      {"return 6 & 3, 6 | 3, 1 << 31, 1 << 32, -1 >> 28", {Num(2), Num(7), Num(2147483648.0), Num(1), Num(15)}},
      {"return -1 & -1, 5 ^ 1, 5 ^ 3, 2 ^ 3, 2.5 & 3, -2.9 & 0xFF", {Num(4294967295.0), Num(4), Num(6), Num(1), Num(2), Num(254)}},
      {"return 4294967296 | 0, 1e300 | 0, (1/0) | 0, (0/0) | 0, 4294967295 & 1", {Num(0), Num(0), Num(0), Num(0), Num(1)}},
      {"return 1 << 33, 256 >> 36, 1 << -1", {Num(2), Num(16), Num(2147483648.0)}},
      // priorities: unary minus binds tighter than &; & | << >> share one level above * and /
      {"local a, b, c = 6, 3, 2 return -a & b, a + b & c, a & b * c, a & b | c", {Num(2), Num(8), Num(4), Num(2)}},
      {"return 1 << 2 < 5, 3 | 4 .. ''", {Bool(true), Str("7")}},
      {"return tostr(1 << 31 | 1), tostr(-1 & -1)", {Str("2147483649"), Str("4294967295")}},
  };
  for (const auto& c : cases) ExpectResults(c);
}

// Exclusive or applies only when both operands are numbers already. Otherwise a handler is called,
// even for strings that could be converted.
TEST(LuaLanguage, CaretOnNonNumbersCallsTheGlobalPow) {
  // The handler receives the strings converted: both types read "number", and the joined text ends
  // in 23.
  ExpectResults({"__pow = function(a, b) return type(a) .. type(b) .. a .. b end return '2' ^ '3'", {Str("numbernumber23")}});
  // A wide string is converted too, so the handler computes 2 * 10 + 3 = 23.
  ExpectResults({"__pow = function(a, b) return a * 10 + b end return L\"2\" ^ 3", {Num(23)}});
  // The global is looked up when the operator runs, so a handler that is not a function is a
  // runtime error, not a syntax error.
  ExpectError({"__pow = 1 return '2' ^ 3", "test:1: `__pow' (`^' operator) is not a function"}, LUA_ERRRUN);
  // No global __pow exists here, so the result can come only from the operand's own metatable.
  ExpectResults({"local t = setmetatable({}, {__pow = function() return 'tm' end}) return t ^ 1", {Str("tm")}});
}

// A literal takes at most eight digits and is read as a signed 32-bit number, unlike the unsigned
// results of the bitwise operators: 0xFFFFFFFF is -1 here, while -1 & -1 gives 4294967295.
TEST(LuaLanguage, HexadecimalLiterals) {
  ExpectResults({"return 0x10, 0xff, 0xFF, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000",
                 {Num(16), Num(255), Num(255), Num(2147483647), Num(-1), Num(-2147483648.0)}});
  // the ninth digit starts the next token: a number right after a number is a syntax error
  ExpectError({"return 0x123456789", "test:1: <eof> expected near `9'"}, LUA_ERRSYNTAX);
  // Leading zeros use up the eight digits as well, so ff is left over as a name.
  ExpectError({"return 0x00000000ff", "test:1: <eof> expected near `ff'"}, LUA_ERRSYNTAX);
  // Only a small x starts a hexadecimal literal. Here the number ends after 0 and X10 is read as a
  // name.
  ExpectError({"return 0X10", "test:1: <eof> expected near `X10'"}, LUA_ERRSYNTAX);
  // With no digit after the prefix the literal itself is at fault, so the error names it and not
  // the token that follows.
  ExpectError({"return 0x", "test:1: malformed number near `0x'"}, LUA_ERRSYNTAX);
}

// The number after break or continue counts enclosing loops from the innermost, which is 1. A
// repeat that runs once still counts: break 3 inside repeat, for and while leaves all three, at n
// = 5.
TEST(LuaLanguage, ContinueAndNumberedBreakInEveryLoopKind) {
  // Trace of "112131": for each i the inner loop appends i and 1 at j = 1, then continue 2 at j =
  // 2 drops the rest of that loop and moves on to the next i, giving 11, 21, 31.
  const ScriptCase cases[] = {
      // while: continue tests the condition again
      {"local i, s = 0, '' while i < 5 do i = i + 1 if i == 2 or i == 4 then continue end s = s .. i end return s", {Str("135")}},
      // repeat: continue evaluates the until condition, and leaves when it holds
      {"local i, s = 0, '' repeat i = i + 1 if i < 3 then continue end s = s .. i until i >= 4 return s, i", {Str("34"), Num(4)}},
      {"local i = 0 repeat i = i + 1 continue until true return i", {Num(1)}},
      // numeric and generic for: continue takes the next step
      {"local s = '' for i = 1, 4 do if i == 3 then continue end s = s .. i end return s", {Str("124")}},
      {"local function it(t, i) i = i + 1 if t[i] then return i, t[i] end end "
       "local s = '' for i, v in it, {'a', 'b', 'c'}, 0 do if v == 'b' then continue end s = s .. v end return s",
       {Str("ac")}},
      // break 2 leaves both loops; continue 2 goes to the next step of the outer loop
      {"local s = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then break 2 end s = s .. i .. j end end return s", {Str("11")}},
      {"local s = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end s = s .. i .. j end end return s", {Str("112131")}},
      {"local s = '' local i = 0 while i < 3 do i = i + 1 repeat if i == 2 then continue 2 end s = s .. i until true end return s", {Str("13")}},
      {"local n = 0 while true do for i = 1, 10 do repeat n = n + 1 if n == 5 then break 3 end until true end end return n", {Num(5)}},
  };
  for (const auto& c : cases) ExpectResults(c);
}

// A closure shares the stack slot of a captured local until the local is closed. A jump that left
// the scope without closing it would let later iterations or later locals change what the closure
// sees.
TEST(LuaLanguage, LoopJumpsCloseCapturedLocals) {
  // In the last case x is 14 when n is 2, and break 2 leaves both loops. The locals y and z
  // declared afterwards can take over the freed slots, so f() still returning 14 shows that x was
  // closed by the jump.
  const ScriptCase cases[] = {
      // each closure keeps the value of its own iteration, in every loop kind
      {"local fs = {} for i = 1, 3 do local j = i * 10 fs[i] = function() return j end if i < 9 then continue end end "
       "return fs[1](), fs[2](), fs[3]()",
       {Num(10), Num(20), Num(30)}},
      {"local fs, i = {}, 0 while i < 3 do i = i + 1 local j = i fs[i] = function() return j end continue end "
       "return fs[1](), fs[2](), fs[3]()",
       {Num(1), Num(2), Num(3)}},
      {"local fs, i = {}, 0 repeat i = i + 1 local j = i fs[i] = function() return j end if true then continue end until i == 3 "
       "return fs[1](), fs[3]()",
       {Num(1), Num(3)}},
      // continue 2 and break 2 close the locals of the inner loop's body as well
      {"local fs = {} for i = 1, 3 do for k = 1, 2 do local j = i fs[i] = function() return j end continue 2 end end "
       "return fs[1](), fs[2](), fs[3]()",
       {Num(1), Num(2), Num(3)}},
      // a local captured only after the inner loop is closed by break 2 all the same
      {"local f for i = 1, 2 do local x = i while true do break 2 end f = function() return x end end local y = 99 "
       "return f",
       {Nil()}},
      {"local f local n = 0 while n < 3 do n = n + 1 local x = n * 7 "
       "if n == 2 then for k = 1, 1 do f = function() return x end break 2 end end end local y, z = 1, 2 return f()",
       {Num(14)}},
  };
  for (const auto& c : cases) ExpectResults(c);
}

// These are all found while compiling, so the loops never run, even those without an end
// condition. A do block is not a loop, and break and continue must be the last statement of their
// block, which is why a following x gives "`end' expected".
TEST(LuaLanguage, LoopJumpErrors) {
  const ErrorCase cases[] = {
      {"while true do break 0 end", "test:1: loop block number out of range near `0'"},
      {"while true do break 101 end", "test:1: loop block number out of range near `101'"},
      {"while true do break 1.5 end", "test:1: loop block number must be integer near `1.5'"},
      {"continue", "test:1: no loop to continue near `<eof>'"},
      {"while 1 do while 1 do continue 3 end end", "test:1: no loop to continue near `end'"},
      {"do break end", "test:1: no loop to break near `end'"},
      {"for i = 1, 2 do continue x = 1 end", "test:1: `end' expected near `x'"},
      {"while 1 do break; x = 1 end", "test:1: `end' expected near `x'"},
  };
  for (const auto& c : cases) ExpectError(c, LUA_ERRSYNTAX);
}

// A number after & in a table constructor is a size hint, not an element: the items still start at
// index 1, and a table with only a hint behaves as an empty one.
TEST(LuaLanguage, ConstructorSizeHints) {
  ExpectResults({"local t = {&5 &10, 1, 2} return t[1], t[2]", {Num(1), Num(2)}});
  ExpectResults({"local t = {&3} t.a = 1 return t.a", {Num(1)}});
  const ErrorCase cases[] = {
      {"local t = {&}", "test:1: size expected following & (line 1) near `}'"},
      {"local t = {\n&'x'}", "test:2: size expected following & (line 2) near `'x''"},
      {"local t = {&99999999}", "test:1: size hint too large near `99999999'"},
  };
  for (const auto& c : cases) ExpectError(c, LUA_ERRSYNTAX);
}

// The keys are i * 7.5 - 20, so they run -12.5, -5, 2.5 and so on, plus two large ones. For 300
// keys the order is checked by a sum of position times key, which changes when two neighbours
// trade places; the large keys add only their position.
TEST(LuaLanguage, PairsVisitsNumberKeysOfTheHashPartInItsFixedOrder) {
  // the order follows the hash of each number and the node count: scripts may depend on it
  const char* source =
      "local out = {}\n"
      "for _, n in ipairs({1, 3, 13, 300}) do\n"
      "  local t = {}\n"
      "  for i = 1, n do t[i * 7.5 - 20] = true end\n"
      "  t[2147483653] = true\n"
      "  t[-1099511627776] = true\n"
      "  local s, pos, sum = '', 0, 0\n"
      "  for k in pairs(t) do\n"
      "    pos = pos + 1\n"
      "    if k < 3000 and k > -3000 then sum = sum + pos * k else sum = sum + pos end\n"
      "    s = s .. k .. ' '\n"
      "  end\n"
      "  table.insert(out, n < 20 and s or sum)\n"
      "end\n"
      "return unpack(out)";
  // The first three strings are the orders for 1, 3 and 13 small keys. The fourth result is the
  // sum for 300, exact because these keys and products fit a double without rounding.
  ExpectResults({source,
                 {Str("-12.5 2147483653 -1099511627776 "), Str("-5 2147483653 -1099511627776 2.5 -12.5 "),
                  Str("2.5 25 -1099511627776 2147483653 40 -12.5 70 77.5 62.5 55 47.5 10 -5 32.5 17.5 "),
                  Num(51729262.5)}});
}

// Where a value is stored, in the array part or the hash part, must not show in what a read
// returns, and a failed lookup of __index must not be remembered once the field is set.
TEST(LuaLanguage, TableReadsAndStoresAcrossTheParts) {
  // In the resize case the indices 61 to 64 survive beside 40 string keys: 44 entries, whose sum
  // is 250 + 820 = 1070.
  const ScriptCase cases[] = {
      // an __index set after a miss, on tables without a hash part and with one
      {"local mt = {} local t, u = setmetatable({}, mt), setmetatable({x = 1}, mt) local a, b = t[1], u[2]\n"
       "mt.__index = function(_, k) return k * 2 end return a, b, t[1], u[2], t[2.5], u.x",
       {Nil(), Nil(), Num(2), Num(4), Num(5), Num(1)}},
      {"local t = setmetatable({}, {__index = {[3] = 'c', [0.5] = 'h'}}) return t[3], t[0.5], t[4]",
       {Str("c"), Str("h"), Nil()}},
      // keys move from the array part to the hash part and back as the table is resized
      {"local t = {} for i = 1, 64 do t[i] = i end for i = 1, 60 do t[i] = nil end\n"
       "for i = 1, 40 do t['k' .. i] = i end local n, s = 0, 0 for _, v in pairs(t) do n = n + 1 s = s + v end\n"
       "return n, s, t[61], t[64], t.k40, t[1]",
       {Num(44), Num(1070), Num(61), Num(64), Num(40), Nil()}},
      {"local t = {} for i = 12, 1, -1 do t[i] = i * 10 end t[2.5] = 'f' local s = 0 for i = 1, 12 do s = s + t[i] end\n"
       "return s, t[12], t[2.5], t[13]",
       {Num(780), Num(120), Str("f"), Nil()}},
  };
  for (const auto& c : cases) ExpectResults(c);
}

// The kind and name of a variable (local, global, field, method) appear when the failing value can
// be traced to one. A temporary such as {} is described by its type alone.
TEST(LuaLanguage, RuntimeErrorsNameTheVariable) {
  // The gettable loop comes from a table whose metatable names the table itself as __index, so the
  // lookup of x never ends by itself. In the last case f() + 1 is no tail call, so each level
  // keeps its frame until the stack runs out.
  const ErrorCase cases[] = {
      {"local x x.y = 1", "test:1: attempt to index local `x' (a nil value)"},
      {"return undefinedglobal.field", "test:1: attempt to index global `undefinedglobal' (a nil value)"},
      {"local t = {} return t.a.b", "test:1: attempt to index field `a' (a nil value)"},
      {"missing()", "test:1: attempt to call global `missing' (a nil value)"},
      {"local t = {} t:nomethod()", "test:1: attempt to call method `nomethod' (a nil value)"},
      {"local t = {} return t + 1", "test:1: attempt to perform arithmetic on local `t' (a table value)"},
      {"return {} .. 'x'", "test:1: attempt to concatenate a table value"},
      {"local s = 'x' return s .. {}", "test:1: attempt to concatenate a table value"},
      {"return 1 < 'x'", "test:1: attempt to compare number with string"},
      {"return {} < {}", "test:1: attempt to compare two table values"},
      {"return true < false", "test:1: attempt to compare two boolean values"},
      {"return L\"a\" < L\"b\"", "test:1: attempt to compare two wstring values"},
      {"return '6' & 3", "test:1: attempt to perform arithmetic on a number value"},
      {"local t = {} return t & 1", "test:1: attempt to perform arithmetic on local `t' (a table value)"},
      {"for i = 1, 'x' do end", "test:1: `for' limit must be a number"},
      {"for i = 1, 2, {} do end", "test:1: attempt to perform arithmetic on a table value"},
      {"local t = {} t[nil] = 1", "test:1: table index is nil"},
      {"local t = {} t[0/0] = 1", "test:1: table index is NaN"},
      {"local t = setmetatable({}, {}) getmetatable(t).__index = t return t.x", "test:1: loop in gettable"},
      {"local f f = function() return f() + 1 end return f()", "test:1: stack overflow"},
  };
  for (const auto& c : cases) ExpectError(c, LUA_ERRRUN);
}

// The part after "near" is the token where reading stopped, in its source form, so the cases also
// fix how the lexer cuts tokens.
TEST(LuaLanguage, SyntaxErrorsUseThePublishedForm) {
  // An unclosed block names its opening line only if that differs from the line of the error: `if
  // x then' alone gives the short form, and two more newlines give the long one. Likewise, the
  // parenthesis after f is ambiguous because it starts a new line.
  const ErrorCase cases[] = {
      {"x = ", "test:1: unexpected symbol near `<eof>'"},
      {"x = 'abc", "test:1: unfinished string near `<eof>'"},
      {"x = 'a\nb'", "test:1: unfinished string near `'a'"},
      {"x = [[abc", "test:1: unfinished long string near `<eof>'"},
      {"x = '\\256'", "test:1: escape sequence too large near `''"},
      {"x = L\"\\300\"", "test:1: escape sequence too large near `L\"'"},
      {"x = 3..2", "test:1: ambiguous syntax (decimal point x string concatenation) near `3..'"},
      {"x = 1e", "test:1: malformed number near `1e'"},
      {"x = \x01", "test:1: invalid control char near `char(1)'"},
      {"x = \xff", "test:1: invalid wide char near `char(255)'"},
      {"if x then", "test:1: `end' expected near `<eof>'"},
      {"if x then\n\n", "test:3: `end' expected (to close `if' at line 1) near `<eof>'"},
      {"f\n(1)", "test:2: ambiguous syntax (function call x new statement) near `('"},
      {"x = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1",
       "test:1: too many syntax levels near `('"},
  };
  for (const auto& c : cases) ExpectError(c, LUA_ERRSYNTAX);
}

// The script checks itself and returns "ALL OK" at its end; an error on the way makes the call
// fail, and its message is printed.
TEST(LuaLanguage, LanguageScriptPasses) {
  // This state is opened by hand because RunScript takes text, while this test loads a file.
  lua_State* L = lua_open();
  InstallTestGlobals(L);
  const std::string path = std::string(QF_LUA_TEST_DATA_DIR) + "/language.lua";
  ASSERT_EQ(luaL_loadfile(L, path.c_str()), 0) << lua_tostring(L, -1);
  // Exactly one result is asked for, so the top of the stack is the script's answer, or nil if it
  // returned nothing.
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  // The text belongs to the state, so it is compared before lua_close.
  EXPECT_STREQ(lua_tostring(L, -1), "ALL OK");
  lua_close(L);
}
