// require: the search path, _REQUIREDNAME, the _LOADED cache and the load messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "opened_state.h"

namespace {

namespace fs = std::filesystem;

class RequireTest : public OpenedState {
 protected:
  void SetUp() override {
    // Has to come first, because it creates the state in which LUA_PATH is set below.
    OpenedState::SetUp();
    // The test's name is part of the folder name, so tests of this fixture do not share files.
    mFolder = fs::temp_directory_path() / ("qflua_require_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(mFolder);
    Write("answer.lua", "seen = _REQUIREDNAME loads = (loads or 0) + 1 return 42");
    Write("silent.lua", "silentLoads = (silentLoads or 0) + 1");
    Write("broken.lua", "x = = 1");
    // The first template names no file, so the search must go on to the second.
    mPath = (mFolder / "missing" / "?.x").string() + ";" + (mFolder / "?.lua").string();
    lua_pushstring(L, mPath.c_str());
    lua_setglobal(L, "LUA_PATH");
  }
  void TearDown() override {
    // The error_code overload below reports a failed removal without throwing, so leftover files
    // cannot fail a test.
    OpenedState::TearDown();
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
  }

  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // script asks for it.
  void Write(const char* name, const char* text) { std::ofstream(mFolder / name) << text; }

  // Runs the text and returns its one result as text, or the error message.
  std::string Run(const std::string& text) {
    // Only the stack is cleared. Globals such as loads and _LOADED stay in the state from one Run
    // to the next within a test.
    lua_settop(L, 0);
    // The call is made only if loading succeeded; either failure leaves its message on top.
    if (luaL_loadbuffer(L, text.data(), text.size(), "=r") != 0 || lua_pcall(L, 0, 1, 0) != 0)
      return std::string("error: ") + lua_tostring(L, -1);
    // lua_isstring also accepts numbers, so a result of 42 comes back as "42". Other values give
    // their type name, such as "boolean".
    return lua_isstring(L, -1) ? lua_tostring(L, -1) : lua_typename(L, lua_type(L, -1));
  }

  fs::path mFolder;
  std::string mPath;
};

TEST_F(RequireTest, LoadsOnceThroughThePathAndCachesTheResult) {
  EXPECT_EQ(Run("return require('answer')"), "42");
  // The package already ran in the Run above, so loads is still 1 here: the 42 comes from the
  // cache.
  EXPECT_EQ(Run("return require('answer') .. ',' .. loads .. ',' .. seen .. ',' .. _LOADED.answer"), "42,1,answer,42");
  // A chunk that returns nothing is recorded as true.
  EXPECT_EQ(Run("require('silent') require('silent') return tostring(_LOADED.silent) .. silentLoads"), "true1");
}

TEST_F(RequireTest, FailuresGiveTheirMessages) {
  const struct {
    const char* script;
    // Built at run time, because the messages quote the temporary folder and the whole search
    // path.
    std::string message;
  } cases[] = {
      {"return require('nosuch')", "error: r:1: could not load package `nosuch' from path `" + mPath + "'"},
      {"return require('broken')",
       "error: r:1: error loading package `broken' (" + (mFolder / "broken.lua").string() + ":1: unexpected symbol near `=')"},
      {"_LOADED = 1 return require('answer')", "error: r:1: `_LOADED' is not a table"},
      {"return require()", "error: r:1: bad argument #1 to `require' (string expected, got no value)"},
  };
  // The order of the cases matters, as they share one state: once _LOADED is 1 no package can be
  // loaded. The last case still gets its argument error, which shows that require checks its
  // argument before the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.message);
  }
}

}  // namespace
