// The native interface and the auxiliary library.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "script_runner.h"

using namespace qftest;

namespace {

class LuaApi : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    InstallTestGlobals(L);
  }
  void TearDown() override { lua_close(L); }
  // Copies the characters with their length in 16-bit units. The value must be wide or convertible
  // to wide: lua_towstring gives null for a narrow string, which the constructor cannot take.
  std::u16string Wide(int idx) { return std::u16string(lua_towstring(L, idx), lua_strlen(L, idx)); }
  lua_State* L = nullptr;
};

// Pushes far more than a native function's guaranteed stack space without asking for room first.
int PushHundred(lua_State* L) {
  for (int i = 0; i < 100; i++) lua_pushnumber(L, i);
  return 100;
}

// Returns its argument as a wide string followed by the length, so a script can show whether the
// argument was converted.
int CheckWide(lua_State* L) {
  size_t n = 0;
  const lua_WChar* w = luaL_checklwstring(L, 1, &n);
  lua_pushlwstring(L, w, n);
  lua_pushnumber(L, static_cast<lua_Number>(n));
  return 2;
}

// Builds 300 units starting at 0x100, none of which fits in a byte, so a narrowing step would show
// in the result.
int WideBuffer(lua_State* L) {
  luaL_Buffer b;
  luaL_wbuffinit(L, &b);
  for (int i = 0; i < 300; i++) {
    lua_WChar u = static_cast<lua_WChar>(0x100 + i);
    luaL_addlwstring(&b, &u, 1);
  }
  // Read before luaL_pushresult, which joins the pieces: 256 units are on the stack as one piece
  // and 44 are still in the buffer.
  int levelsBeforePush = b.lvl;
  luaL_pushresult(&b);
  lua_pushnumber(L, levelsBeforePush);
  return 2;
}

int ByteBuffer(lua_State* L) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 0; i < 1000; i++) luaL_putchar(&b, 'a' + i % 26);
  luaL_addstring(&b, "!");
  // The buffer may keep finished pieces on the stack, so the value is pushed just before
  // luaL_addvalue, which takes it from the top.
  lua_pushstring(L, "+value");
  luaL_addvalue(&b);
  luaL_pushresult(&b);
  return 1;
}

std::string gAlert;
int Alert(lua_State* L) {
  // lua_tostring gives null for a value that is neither a string nor a number, and a std::string
  // cannot be assigned from null.
  gAlert = lua_tostring(L, 1) ? lua_tostring(L, 1) : "(none)";
  return 0;
}

}  // namespace

TEST_F(LuaApi, WideStringFunctions) {
  lua_pushnumber(L, 12.5);
  const lua_WChar* w = lua_towstring(L, 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Wide(1), u"12.5");
  EXPECT_EQ(lua_type(L, 1), LUA_TWSTRING);  // converted in place
  lua_pushstring(L, "text");
  // Only numbers are converted; a narrow string is not widened.
  EXPECT_EQ(lua_towstring(L, 2), nullptr);
  // A null pointer pushes nil, whereas a zero length below pushes an empty wide string.
  lua_pushwstring(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, 3));
  lua_pushlwstring(L, u"", 0);
  EXPECT_EQ(lua_type(L, 4), LUA_TWSTRING);
  EXPECT_EQ(lua_strlen(L, 4), 0u);
  lua_pushwstring(L, u"a\u263a");
  EXPECT_EQ(Wide(5), u"a\u263a");
  EXPECT_EQ(lua_strlen(L, 5), 2u);
  // Wide text converts to a number like narrow text, hexadecimal included: 1 * 16 + 15 is 31.
  lua_pushlwstring(L, u"0x1F", 4);
  EXPECT_TRUE(lua_isnumber(L, 6));
  EXPECT_EQ(lua_tonumber(L, 6), 31);
  lua_pushwstring(L, u"abc");
  // A failed conversion also gives 0, so only lua_isnumber tells it from a real zero.
  EXPECT_EQ(lua_tonumber(L, 7), 0);
  EXPECT_FALSE(lua_isnumber(L, 7));
}

TEST_F(LuaApi, PushingBeyondTheFrameReserveGrowsTheStack) {
  lua_pushcfunction(L, PushHundred);
  ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
  ASSERT_EQ(lua_gettop(L), 100);
  EXPECT_EQ(lua_tonumber(L, 100), 99);
  // Now the same at the base level, outside a native function, again without reserving space.
  for (int i = 0; i < 5000; i++) lua_pushnumber(L, i);
  EXPECT_EQ(lua_tonumber(L, -1), 4999);
  // The refusal is a return value of 0, not an error.
  EXPECT_EQ(lua_checkstack(L, 3000), 0);  // beyond the per-frame limit
}

TEST_F(LuaApi, IndicesAndRegistrySlots) {
  EXPECT_EQ(lua_type(L, 1), LUA_TNONE);
  EXPECT_STREQ(lua_typename(L, LUA_TNONE), "no value");
  // No native function is running here, so there are no upvalues to reach.
  EXPECT_EQ(lua_type(L, lua_upvalueindex(1)), LUA_TNONE);
  lua_pushnil(L);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);  // nil: the fixed reference
  EXPECT_EQ(ref, LUA_REFNIL);
  lua_pushstring(L, "first");
  lua_rawseti(L, LUA_REGISTRYINDEX, 1);
  // The pseudo-index reads a registry slot in place, without pushing it first; an empty slot reads
  // as nil.
  EXPECT_STREQ(lua_tostring(L, lua_refindex(1)), "first");
  EXPECT_TRUE(lua_isnil(L, lua_refindex(77)));
  lua_pushstring(L, "replaced");
  // Writes through the pseudo-index, then reads the slot the ordinary way to show that both reach
  // the same storage.
  lua_replace(L, lua_refindex(1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, 1);
  EXPECT_STREQ(lua_tostring(L, -1), "replaced");
  lua_settop(L, 0);
  // writing through an empty registry slot is an error
  lua_pushcfunction(L, [](lua_State* L) -> int {
    lua_pushnumber(L, 1);
    lua_replace(L, lua_refindex(77));
    return 0;
  });
  // The failing write runs in a protected call, because an error outside one would end in the
  // panic handler.
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "no value to replace in registry slot 77");
}

TEST_F(LuaApi, AuxiliaryChecksAndBuffers) {
  lua_register(L, "checkwide", CheckWide);
  lua_register(L, "widebuffer", WideBuffer);
  lua_register(L, "bytebuffer", ByteBuffer);
  ASSERT_EQ(luaL_loadbuffer(L, "return checkwide(3)", 19, "=t"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  // The number 3 is accepted and arrives as wide text of one unit, whereas the narrow string 's'
  // below is rejected.
  EXPECT_EQ(Wide(1), u"3");
  EXPECT_EQ(lua_tonumber(L, 2), 1);
  lua_settop(L, 0);
  ExpectScriptError("", 0, "");
  RunResult r = RunScript("return checkwide('s')");
  EXPECT_EQ(r.status, LUA_ERRRUN);
  ASSERT_EQ(luaL_loadbuffer(L, "return checkwide('s')", 21, "=t"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "t:1: bad argument #1 to `checkwide' (wstring expected, got string)");
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, "return widebuffer()", 19, "=t"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  ASSERT_EQ(lua_type(L, 1), LUA_TWSTRING);
  std::u16string w = Wide(1);
  ASSERT_EQ(w.size(), 300u);
  EXPECT_EQ(w[0], 0x100);
  EXPECT_EQ(w[299], 0x100 + 299);
  EXPECT_EQ(lua_tonumber(L, 2), 1);  // one partial flush, at 256 units
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, "return bytebuffer()", 19, "=t"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  std::string text(lua_tostring(L, 1), lua_strlen(L, 1));
  // 1000 letters, one exclamation mark and the six characters of "+value".
  EXPECT_EQ(text.size(), 1007u);
  EXPECT_EQ(text.substr(1000), "!+value");
}

TEST_F(LuaApi, DoBufferReportsThroughAlert) {
  lua_register(L, "_ALERT", Alert);
  gAlert.clear();
  EXPECT_EQ(lua_dobuffer(L, "x = = 1", 7, "=chunk"), LUA_ERRSYNTAX);
  EXPECT_EQ(gAlert, "chunk:1: unexpected symbol near `='");
  // An error object that is not a string is reported by a text naming its type.
  EXPECT_EQ(lua_dostring(L, "error({})"), LUA_ERRRUN);
  EXPECT_EQ(gAlert, "(error object is a table value)");
  EXPECT_EQ(lua_dostring(L, "return 1"), 0);
  // an _ALERT that fails does not escape
  lua_settop(L, 0);
  // The chunk replaces _ALERT before failing, so reporting 'first' raises a second error; the
  // caller still gets a status and a clean stack.
  EXPECT_EQ(lua_dostring(L, "_ALERT = function() error('again') end error('first')"), LUA_ERRRUN);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaApi, LoadingFilesIncludingUtf16Sources) {
  const std::string dir = testing::TempDir();
  const std::string narrow = dir + "/narrow.lua";
  const std::string wide = dir + "/wide.lua";
  // The same text is written once as single bytes and once as 16-bit units, and both files must
  // give equal values. The byte 0xE9 stays one byte in the narrow literal and becomes U+00E9 in
  // the wide one.
  const char* text = "local s = 'caf\xe9' return s, L\"\xe9\", 0x10 .. ''";
  FILE* f = fopen(narrow.c_str(), "wb");
  fputs(text, f);
  fclose(f);
  f = fopen(wide.c_str(), "wb");
  // The little-endian mark comes first; after it each byte is followed by a zero high byte.
  fputc(0xFF, f);
  fputc(0xFE, f);
  for (const char* p = text; *p; p++) {
    fputc(static_cast<unsigned char>(*p), f);
    fputc(0, f);
  }
  fclose(f);
  for (const std::string& path : {narrow, wide}) {
    lua_settop(L, 0);
    ASSERT_EQ(luaL_loadfile(L, path.c_str()), 0) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
    EXPECT_EQ(Read(L, 1), Str("caf\xe9"));
    EXPECT_EQ(Read(L, 2), WStr(u"\u00e9"));
    EXPECT_EQ(Read(L, 3), Str("16"));
  }
  // text files read as Windows text mode reads them: CR LF is LF, Ctrl-Z ends the text
  const std::string crlf = dir + "/crlf.lua";
  f = fopen(crlf.c_str(), "wb");
  // Only a CR directly before LF is dropped, so the lone one stays in its string. The words after
  // the Ctrl-Z would not compile if they were read.
  fputs("local s = [[a\r\nb]]\r\nreturn s, 'cr\rkept'\x1a garbage after the end", f);
  fclose(f);
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadfile(L, crlf.c_str()), 0) << lua_tostring(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
  EXPECT_EQ(Read(L, 1), Str("a\nb"));
  EXPECT_EQ(Read(L, 2), Str("cr\rkept"));
  lua_settop(L, 0);
  EXPECT_EQ(luaL_loadfile(L, (dir + "/missing.lua").c_str()), LUA_ERRFILE);
  // Only the start is compared, as the rest of the message depends on the system.
  EXPECT_EQ(std::string(lua_tostring(L, -1)).rfind("cannot read " + dir + "/missing.lua: ", 0), 0u);
}

TEST_F(LuaApi, Utf16SourcesKeepWideCharactersOnlyInWideLiterals) {
  // Encodes the source as little-endian units behind their mark, then runs it only if it compiled;
  // the status is that of whichever step failed.
  auto load16 = [&](const std::u16string& src) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : src) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    lua_settop(L, 0);
    int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), "=w");
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    return status;
  };
  // A wide character is accepted inside the wide literal, directly or as an escape, and skipped in
  // the comment.
  ASSERT_EQ(load16(u"return L\"\u263a\\x263b\", 'a' -- \u263a comment"), 0);
  EXPECT_EQ(Read(L, 1), WStr(u"\u263a\u263b"));
  EXPECT_EQ(Read(L, 2), Str("a"));
  // Outside a literal it is a syntax error that gives the code in decimal: 0x263A is 9786.
  EXPECT_EQ(load16(u"return 1 \u263a"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "w:1: invalid wide char near `char(9786)'");
  EXPECT_EQ(load16(u"return '\u263a'"), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "w:1: invalid wide char near `''");
  // a big-endian mark is not recognised: the text is read byte by byte
  lua_settop(L, 0);
  EXPECT_EQ(luaL_loadbuffer(L, "\xFE\xFFx", 3, "=b"), LUA_ERRSYNTAX);
}

TEST(LuaLexer, EscapesAndWideLiterals) {
  // Hex escapes take at most four digits in wide literals and two in narrow ones: the b after 1234
  // is a hex digit but stays a letter. With no digit after it, \x is just x.
  ExpectScript("return L\"a\\x1234b\", '\\x41\\x4', '\\xq', L\"\\xg\", '\\65\\066', L\"\\n\"",
               {WStr(u"a\u1234b"), Str("A\x04"), Str("xq"), WStr(u"xg"), Str("AB"), WStr(u"\n")});
  // L starts a wide literal only directly before a double quote; elsewhere it is an ordinary name,
  // and before a single quote it is a call with a string argument.
  ExpectScript("local L = 2 Lx = 3 return L, Lx, L .. 'x'", {Num(2), Num(3), Str("2x")});
  ExpectScript("local function L(s) return s .. '!' end return L'single'", {Str("single!")});
  ExpectScript("return 1 << 2, 1 < 2", {Num(4), Bool(true)});
  // The shift operator must be written without a space.
  ExpectScriptError("return 1 < < 2", LUA_ERRSYNTAX, "test:1: unexpected symbol near `<'");
  ExpectScriptError("return L\"\\256\"", LUA_ERRSYNTAX, "test:1: escape sequence too large near `L\"'");
  ExpectScriptError("return L\"abc", LUA_ERRSYNTAX, "test:1: unfinished string near `<eof>'");
  ExpectScript("# a first line that starts with a hash\nreturn 5", {Num(5)});
}

TEST(LuaAuxiliary, ArgumentErrorsNameTheFunction) {
  // The colon call passes the table itself as the first argument, so the message speaks of self
  // instead of a position.
  ExpectScriptError("local t = {f = string.upper} return t:f()", LUA_ERRRUN,
                    "test:1: calling `f' on bad self (string expected, got table)");
  // The name in the message comes from the call, so string.rep appears as f.
  ExpectScriptError("local t = {f = string.rep} return t.f('x', {})", LUA_ERRRUN,
                    "test:1: bad argument #2 to `f' (number expected, got table)");
  ExpectScriptError("return string.upper()", LUA_ERRRUN, "test:1: bad argument #1 to `upper' (string expected, got no value)");
  ExpectScriptError("return tostring()", LUA_ERRRUN, "test:1: bad argument #1 to `tostring' (value expected)");
}
