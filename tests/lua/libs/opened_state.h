// A fresh script state with the base, string and table libraries open, for each test.
#ifndef QFLUA_TESTS_OPENED_STATE_H
#define QFLUA_TESTS_OPENED_STATE_H

#include <gtest/gtest.h>

#include "lua.h"
#include "lualib.h"

class OpenedState : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    ASSERT_NE(L, nullptr);
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    lua_settop(L, 0);
  }
  void TearDown() override { lua_close(L); }

  lua_State* L = nullptr;
};

#endif
