// Code layout of the compiler, read back through the internal listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lauxlib.h"
#include "ldisasm.h"
#include "lobject.h"
#include "lua.h"

namespace {

// The listing of the main function of the source, or of its nested function `child'.
std::vector<std::string> Listing(const std::string& source, int child = -1) {
  lua_State* L = lua_open();
  std::vector<std::string> lines;
  if (luaL_loadbuffer(L, source.data(), source.size(), "=code") == 0) {
    const Proto* p = luaP_toproto(L, -1);
    if (child >= 0) p = p->p[child];
    lines = luaP_listing(p);
  } else {
    lines.push_back(lua_tostring(L, -1));
  }
  lua_close(L);
  return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LuaCodegen, WhileMovesItsConditionAndContinueReachesIt) {
  EXPECT_EQ(Listing("local i = 0 while i < 3 do i = i + 1 if i == 2 then continue end end"),
            (Lines{"LOADK 0 0", "JMP 0 4",  // to the moved condition
                   "ADD 0 0 252", "EQ 0 0 253", "JMP 0 1", "JMP 0 0",  // the continue jump
                   "LT 1 0 251", "JMP 0 -6", "RETURN 0 1 0"}));
}

TEST(LuaCodegen, RepeatContinueReachesTheUntilCondition) {
  EXPECT_EQ(Listing("local k = 0 repeat local z = k continue until z"),
            (Lines{"LOADK 0 0", "MOVE 1 0 0", "JMP 0 0", "GETGLOBAL 1 1", "TEST 1 1 0", "JMP 0 -5", "RETURN 0 1 0"}));
}

TEST(LuaCodegen, ContinueOverACapturedLocalClosesBeforeJumpingToForloop) {
  EXPECT_EQ(Listing("for i = 1, 3 do local j = i f = function() return j end if j then continue end end"),
            (Lines{"LOADK 0 0", "LOADK 1 1", "LOADK 2 0", "SUB 0 0 2", "JMP 0 9", "MOVE 3 0 0", "CLOSURE 4 0",
                   "MOVE 0 3 0", "SETGLOBAL 4 2", "TEST 3 3 0", "JMP 0 2",
                   "CLOSE 3 0 0", "JMP 0 1",  // continue: close the body's locals, then the next step
                   "CLOSE 3 0 0", "FORLOOP 0 -10", "RETURN 0 1 0"}));
}

TEST(LuaCodegen, GenericForContinueReachesTforloop) {
  Lines code = Listing("for k, v in f do if v then continue end g() end");
  ASSERT_EQ(code.size(), 11u);
  EXPECT_EQ(code[2], "TFORPREP 0 5");  // to TFORLOOP
  EXPECT_EQ(code[5], "JMP 0 2");  // continue, to TFORLOOP as well
  EXPECT_EQ(code[8], "TFORLOOP 0 0 1");
  EXPECT_EQ(code[9], "JMP 0 -7");  // back to the body
}

TEST(LuaCodegen, BreakTwoClosesAtTheTargetLoopLevel) {
  EXPECT_EQ(Listing("while a do for i = 1, 2 do local x = i break 2 end end"),
            (Lines{"JMP 0 9", "LOADK 0 1", "LOADK 1 2", "LOADK 2 1", "SUB 0 0 2", "JMP 0 3", "MOVE 3 0 0",
                   "CLOSE 0 0 0", "JMP 0 4",  // leaves both loops
                   "FORLOOP 0 -4", "GETGLOBAL 0 0", "TEST 0 0 1", "JMP 0 -12", "RETURN 0 1 0"}));
  // a single break over uncaptured locals needs no CLOSE
  Lines single = Listing("while a do local x = 1 break end");
  for (const auto& line : single) EXPECT_EQ(line.rfind("CLOSE", 0), std::string::npos) << line;
}

TEST(LuaCodegen, ConstructorSizes) {
  const struct {
    const char* source;
    const char* newtable;
  } cases[] = {
      {"local t = {&5 &10, 1, 2}", "NEWTABLE 0 13 3"},  // B encodes 10, C = floor(log2 5) + 1
      {"local t = {x = 1, y = 2, 3}", "NEWTABLE 0 1 2"},
      {"local t = {}", "NEWTABLE 0 0 0"},
      {"local t = {&1 &1, 1, 2, 3}", "NEWTABLE 0 3 1"},  // hints never shrink what the items need
      {"local t = {&0 &100}", "NEWTABLE 0 39 0"},  // 100 rounds up to 7 * 2^4 = 112
      {"local t = {[1] = 1, [2] = 2}", "NEWTABLE 0 0 0"},  // bracketed keys are not counted
  };
  for (const auto& c : cases) {
    Lines code = Listing(c.source);
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(code[0], c.newtable) << c.source;
  }
}

TEST(LuaCodegen, OperatorsMapOntoTheirInstructions) {
  EXPECT_EQ(Listing("local a, b = 1, 2 local c = a & b | a << b >> a ^ b"),
            (Lines{"LOADK 0 0", "LOADK 1 1", "BAND 2 0 1", "BOR 2 2 0", "SHL 2 2 1", "POW 3 0 1", "SHR 2 2 3",
                   "RETURN 0 1 0"}));
  // the wide constant is one entry of the constant table, shared by equal literals
  EXPECT_EQ(Listing("local a, b = L\"w\", L\"w\" f L\"w\""),
            (Lines{"LOADK 0 0", "LOADK 1 0", "GETGLOBAL 2 1", "LOADK 3 0", "CALL 2 2 1", "RETURN 0 1 0"}));
}
