/*
 * Checks the metatables that belong to whole types, reached both through the registry names and
 * through lua_gettypemetatable, and how scripts see them. The outcome depends on the fixture
 * opening the base library before the string library.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "opened_state.h"

namespace {

class RegistryTest : public OpenedState {
 protected:
  // Pushes registry[name].
  void PushRegistry(const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
  }
};

TEST_F(RegistryTest, RegistryNamesThePerTypeTablesAsTheyWereWhenBaseOpened) {
  // Indexed by type tag, so the order must follow the tag numbers and a new type needs a name
  // here. Tag 0 is nil, which the loop skips.
  const char* names[] = {nullptr, "_boolean", "_lightuserdata", "_number", "_string",
                         "_table", "_function", "_userdata", "_thread", "_wstring"};
  for (int tag = 1; tag < LUA_NUMTAGS; tag++) {
    SCOPED_TRACE(names[tag]);
    PushRegistry(names[tag]);
    ASSERT_EQ(lua_type(L, -1), LUA_TTABLE);
    lua_gettypemetatable(L, tag);
    // Opening the string library replaced the string type's table afterwards.
    EXPECT_EQ(lua_rawequal(L, -1, -2), tag == LUA_TSTRING ? 0 : 1);
    lua_settop(L, 0);
  }
  lua_gettypemetatable(L, LUA_TSTRING);
  lua_getglobal(L, "string");
  // The string type's metatable is the global string table itself, which is how ('ab'):upper()
  // finds its function.
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

TEST_F(RegistryTest, StringMethodsWorkThroughThePerTypeTable) {
  const char* script = "return ('ab'):upper(), getmetatable('') == string, string.pack ~= nil";
  ASSERT_EQ(luaL_loadbuffer(L, script, std::char_traits<char>::length(script), "=m"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 3, 0), 0) << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, 1), "AB");
  EXPECT_TRUE(lua_toboolean(L, 2));
  EXPECT_TRUE(lua_toboolean(L, 3));
}

TEST_F(RegistryTest, TostringOfABoxedPointerShowsThePointerItHolds) {
  static int target;
  lua_getglobal(L, "tostring");
  lua_pushboxedpointer(L, &target);
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
  char expected[64];
  // The expected address is that of target, the pointer stored in the userdata, and not that of
  // the userdata block holding it.
  std::snprintf(expected, sizeof expected, "userdata: %p", static_cast<void*>(&target));
  EXPECT_STREQ(lua_tostring(L, -1), expected);
}

}  // namespace
