/*
 * Checks that precompiled Lua chunks are written with the expected bytes, and that the loader
 * accepts sound chunks and refuses damaged ones. The expected bytes come from a hex listing,
 * compared with the writer's output, and from a builder that lays out the same fields one by one
 * in either byte order. Append gathers dumped bytes into a string that can go back through the
 * loader, so writer and loader are also tested against each other. Results and error messages are
 * both read from the top of the Lua stack.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lauxlib.h"
#include "lfunc.h"
#include "lmem.h"
#include "lopcodes.h"
#include "lstring.h"
#include "lua.h"
#include "lualib.h"
#include "lundump.h"
#include "opened_state.h"

namespace {

std::string Hex(const std::string& s) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  // The byte has to be unsigned: as a negative signed char, 0xb6 would make c >> 4 an index before
  // the start of kDigits.
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  // Comparing i + 1 keeps a full pair of digits available to substr, and also ends at once on an
  // empty string, where size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ' || hex[i] == '\n') {
      i++;
      continue;
    }
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

// Writer callback for the dump functions. Each call adds one piece to the string behind ud, and
// the explicit length keeps the zero bytes that chunks are full of.
int Append(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 1;
}

class ChunkTest : public OpenedState {
 protected:
  // Loads a chunk and returns the status; the function or the message is left on top.
  int Load(const std::string& chunk, const char* name = "=test") {
    return luaL_loadbuffer(L, chunk.data(), chunk.size(), name);
  }
  // The length is taken from lua_strlen, so text after an embedded zero byte is kept. The fallback
  // text stands in for a null pointer, from which a std::string must not be built.
  std::string Top() {
    const char* s = lua_tostring(L, -1);
    return s ? std::string(s, lua_strlen(L, -1)) : std::string("(not a string)");
  }
  // Here the length counts 16-bit units, not bytes.
  std::u16string TopWide() {
    const lua_WChar* u = lua_towstring(L, -1);
    return u ? std::u16string(u, lua_strlen(L, -1)) : std::u16string(u"(not wide)");
  }
};

// The header and the function `return L"hi"` as this writer must lay them out.
const char* kGoldenHex =
    "1b 4c 75 61 50 01 04 04 04 06 08 09 09 08 b6 09 93 68 e7 f5 7d 41"  // header
    " 03 00 00 00 3d 67 00"                                                // source "=g"
    " 00 00 00 00 00 00 00 02"                                             // line, upvalues, params, vararg, stack
    " 03 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00"                     // three lines
    " 00 00 00 00 00 00 00 00"                                             // no locals, no upvalue names
    " 01 00 00 00 09 03 00 00 00 68 00 69 00 00 00"                        // one constant: wide "hi"
    " 00 00 00 00"                                                         // no nested functions
    " 03 00 00 00 01 00 00 00 1f 00 01 00 1f 80 00 00";                    // LOADK 0 0; RETURN 0 2; RETURN 0 1

TEST_F(ChunkTest, WriterMatchesTheGoldenChunkByteForByte) {
  Proto* f = luaF_newproto(L);
  f->source = luaS_newliteral(L, "=g");
  f->maxstacksize = 2;
  // A raw vector carries no count, so each size field has to be set to the length allocated beside
  // it.
  f->lineinfo = luaM_newvector(L, 3, int);
  f->sizelineinfo = 3;
  for (int i = 0; i < 3; i++) f->lineinfo[i] = 1;
  f->k = luaM_newvector(L, 1, TObject);
  f->sizek = 1;
  setwsvalue(&f->k[0], luaS_newlwstr(L, u"hi", 2));
  f->code = luaM_newvector(L, 3, Instruction);
  f->sizecode = 3;
  f->code[0] = CREATE_ABx(OP_LOADK, 0, 0);
  f->code[1] = CREATE_ABC(OP_RETURN, 0, 2, 0);
  f->code[2] = CREATE_ABC(OP_RETURN, 0, 1, 0);
  std::string out;
  luaU_dump(L, f, Append, &out);
  EXPECT_EQ(Hex(out), Hex(FromHex(kGoldenHex)));

  std::string stripped;
  luaU_dumpstrip(L, f, Append, &stripped, 1);
  // The header takes 22 bytes, so the source starts there: a 4-byte count of 3, two characters and
  // a zero. "=?" is as long as "=g", so later offsets stay the same.
  EXPECT_EQ(Hex(stripped.substr(22, 7)), "03 00 00 00 3d 3f 00");  // source "=?"
  // 22 + 7 for the source + 4 for the line + 4 single bytes = 37, where the three debug counts
  // begin. Stripping leaves each of them zero with no entries after it.
  EXPECT_EQ(Hex(stripped.substr(37, 12)), "00 00 00 00 00 00 00 00 00 00 00 00");  // no lines, locals, names
}

TEST_F(ChunkTest, GoldenChunkLoadsAndRuns) {
  ASSERT_EQ(Load(FromHex(kGoldenHex)), 0) << Top();
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << Top();
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_EQ(TopWide(), u"hi");
}

// Builds chunks field by field in either byte order.
class TChunkBuilder {
 public:
  // Writes the header, so a new builder is ready for the main function's source name. The closing
  // number goes through Field like any other, so its eight bytes are reversed in a big-endian
  // chunk.
  explicit TChunkBuilder(bool big) : mBig(big) {
    mOut = std::string("\x1bLua\x50", 5);
    mOut += static_cast<char>(big ? 0 : 1);
    mOut += std::string("\x04\x04\x04\x06\x08\x09\x09\x08", 8);
    Number(31415926.535897933);
  }
  TChunkBuilder& Byte(int b) {
    mOut += static_cast<char>(b);
    return *this;
  }
  TChunkBuilder& Word(uint32_t w) { return Field(&w, 4); }
  TChunkBuilder& Number(double d) { return Field(&d, 8); }
  TChunkBuilder& String(const std::string& s) {
    // The count includes the closing zero: "s" is written as 2, 's', 0, and an empty string still
    // has a count of 1.
    Word(static_cast<uint32_t>(s.size() + 1));
    mOut += s;
    mOut += '\0';
    return *this;
  }
  TChunkBuilder& Wide(const std::u16string& s) {
    Word(static_cast<uint32_t>(s.size() + 1));
    for (char16_t u : s) Unit(u);
    return Unit(0);
  }
  const std::string& Bytes() const { return mOut; }

 private:
  TChunkBuilder& Unit(char16_t u) { return Field(&u, 2); }
  TChunkBuilder& Field(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);  // the host is little-endian
    // For a big-endian chunk the bytes are taken from the last to the first: Word(3) becomes 00 00
    // 00 03 instead of 03 00 00 00.
    for (size_t i = 0; i < n; i++) mOut += static_cast<char>(b[mBig ? n - 1 - i : i]);
    return *this;
  }
  bool mBig;
  std::string mOut;
};

// `return L"\x263a!", 2.5, "s"` with three constants, no debug information.
std::string ThreeConstants(bool big) {
  TChunkBuilder b(big);
  // The last byte is the stack size: three registers, one for each LOADK below.
  b.String("=built").Word(0).Byte(0).Byte(0).Byte(0).Byte(3);
  b.Word(0).Word(0).Word(0);  // lines, locals, upvalue names
  b.Word(3).Byte(9).Wide(u"\u263a!").Byte(3).Number(2.5).Byte(4).String("s");
  b.Word(0);
  b.Word(5);
  b.Word(CREATE_ABx(OP_LOADK, 0, 0)).Word(CREATE_ABx(OP_LOADK, 1, 1)).Word(CREATE_ABx(OP_LOADK, 2, 2));
  // RETURN holds the number of values plus one, so 4 returns registers 0 to 2 and 1 returns
  // nothing.
  b.Word(CREATE_ABC(OP_RETURN, 0, 4, 0)).Word(CREATE_ABC(OP_RETURN, 0, 1, 0));
  return b.Bytes();
}

TEST_F(ChunkTest, ChunksOfEitherByteOrderLoad) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    ASSERT_EQ(Load(ThreeConstants(big)), 0) << Top();
    ASSERT_EQ(lua_pcall(L, 0, 3, 0), 0) << Top();
    EXPECT_EQ(Top(), "s");
    EXPECT_EQ(lua_tonumber(L, -2), 2.5);
    // TopWide reads only the top slot, so the first of the three results is copied up to it.
    lua_pushvalue(L, -3);
    EXPECT_EQ(TopWide(), u"\u263a!");
    lua_settop(L, 0);
  }
}

TEST_F(ChunkTest, EveryConstantKindSurvivesARoundTrip) {
  const char* source =
      "local f = function(x) return x .. L\"\\x263a\" end\n"
      "return nil, 1.5, -0.25, 'text', '', L\"\", L\"wide\\xffff\", f(L\"a\"), true\n";
  ASSERT_EQ(luaL_loadbuffer(L, source, std::strlen(source), "=kinds"), 0) << Top();
  std::string chunk;
  ASSERT_EQ(lua_dump(L, Append, &chunk), 1);
  // Drops the compiled original, so the function that runs next comes from the dumped bytes and
  // its nine results sit at indices 1 to 9. The call to f among them shows that a nested function
  // survives too.
  lua_settop(L, 0);
  ASSERT_EQ(Load(chunk), 0) << Top();
  ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << Top();
  ASSERT_EQ(lua_gettop(L), 9);
  EXPECT_EQ(lua_type(L, 1), LUA_TNIL);
  EXPECT_EQ(lua_tonumber(L, 2), 1.5);
  EXPECT_EQ(lua_tonumber(L, 3), -0.25);
  EXPECT_STREQ(lua_tostring(L, 4), "text");
  EXPECT_STREQ(lua_tostring(L, 5), "");
  EXPECT_EQ(lua_type(L, 6), LUA_TWSTRING);
  EXPECT_EQ(lua_strlen(L, 6), 0u);
  EXPECT_EQ(std::u16string(lua_towstring(L, 7), lua_strlen(L, 7)), u"wide\xffff");
  EXPECT_EQ(std::u16string(lua_towstring(L, 8), lua_strlen(L, 8)), u"a\u263a");
  EXPECT_EQ(lua_toboolean(L, 9), 1);
}

TEST_F(ChunkTest, FormatErrorsGiveTheirMessages) {
  const std::string good = ThreeConstants(false);
  // A negative count, a bad tag and a bad instruction, each placed in an otherwise good chunk.
  TChunkBuilder negative(false);
  // The word after the stack size is the line count; with all bits set it reads as -1.
  negative.String("=x").Word(0).Byte(0).Byte(0).Byte(0).Byte(2).Word(0xFFFFFFFF);
  TChunkBuilder badTag(false);
  badTag.String("=x").Word(0).Byte(0).Byte(0).Byte(0).Byte(2).Word(0).Word(0).Word(0).Word(1).Byte(5);
  TChunkBuilder badCode(false);
  badCode.String("=x").Word(0).Byte(0).Byte(0).Byte(0).Byte(2).Word(0).Word(0).Word(0).Word(0).Word(0);
  badCode.Word(1).Word(CREATE_ABx(OP_LOADK, 0, 7));  // constant 7 does not exist, and no RETURN
  TChunkBuilder badNames(false);
  // Declares one upvalue but gives a count of two upvalue names, which must agree unless the names
  // are left out.
  badNames.String("=x").Word(0).Byte(1).Byte(0).Byte(0).Byte(2).Word(0).Word(0).Word(2);
  TChunkBuilder shortLines(false);
  // One line entry for two instructions: line information has to be absent or cover every
  // instruction.
  shortLines.String("=x").Word(0).Byte(0).Byte(0).Byte(0).Byte(2).Word(1).Word(1).Word(0).Word(0).Word(0).Word(0);
  shortLines.Word(2).Word(CREATE_ABC(OP_RETURN, 0, 1, 0)).Word(CREATE_ABC(OP_RETURN, 0, 1, 0));
  // the main function runs without upvalues: one that claims one would read past its closure
  TChunkBuilder mainUpvalue(false);
  // The name count of zero is accepted beside one upvalue, as in a stripped chunk, so the refusal
  // comes from the later code check.
  mainUpvalue.String("=x").Word(0).Byte(1).Byte(0).Byte(0).Byte(2).Word(0).Word(0).Word(0).Word(0).Word(0);
  mainUpvalue.Word(2).Word(CREATE_ABC(OP_SETUPVAL, 0, 0, 0)).Word(CREATE_ABC(OP_RETURN, 0, 1, 0));
  // The cut at 40 falls inside the fixed fields: 22 header bytes, 11 of source and 4 of line make
  // 37, then three of the four single bytes, leaving out the stack size. The altered signature
  // keeps its first byte, by which the loader tells a binary chunk from source text.
  const std::pair<std::string, const char*> table[] = {
      {good.substr(0, 40), "unexpected end of file in binary string"},
      {std::string("\x1bLuq", 4) + good.substr(4), "bad signature in binary string"},
      {negative.Bytes(), "bad integer in binary string"},
      {badTag.Bytes(), "bad constant type (5) in binary string"},
      {badCode.Bytes(), "bad code in binary string"},
      {badNames.Bytes(), "bad nupvalues in binary string: read 2; expected 1"},
      {shortLines.Bytes(), "bad code in binary string"},
      {mainUpvalue.Bytes(), "bad code in binary string"},
  };
  for (const auto& [chunk, message] : table) {
    SCOPED_TRACE(message);
    lua_settop(L, 0);
    // The chunk serves as its own name. A name that begins with the signature's first byte is
    // reported as "binary string", which is why the messages above end that way.
    ASSERT_NE(luaL_loadbuffer(L, chunk.data(), chunk.size(), chunk.data()), 0);
    EXPECT_EQ(Top(), message);
  }
}

TEST_F(ChunkTest, EveryPrefixOfAChunkIsRefused) {
  const std::string good = ThreeConstants(true);
  // Starts at 1 because an empty buffer is a valid, empty source text and would load.
  for (size_t n = 1; n < good.size(); n++) {
    lua_settop(L, 0);
    std::string prefix = good.substr(0, n);
    ASSERT_NE(luaL_loadbuffer(L, prefix.data(), prefix.size(), "=cut"), 0) << n;
    EXPECT_NE(Top().find("in cut"), std::string::npos) << n << ": " << Top();
  }
}

}  // namespace
