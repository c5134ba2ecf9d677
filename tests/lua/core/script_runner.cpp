/*
 * Runs a script and turns what it leaves on the stack into plain C++ values that a test can
 * compare and print. The expectation functions go through RunScript, which opens a state, installs
 * the libraries and helpers, loads and calls the text, and copies the stack out with Read. Copying
 * comes before lua_close, since strings inside the state die with it.
 */
#include "script_runner.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "lauxlib.h"
#include "lualib.h"

namespace qftest {

// Only the field that belongs to the type is compared. Nil, tables, functions and other types are
// equal by type alone, -0.0 equals 0, and NaN equals nothing.
bool Value::operator==(const Value& o) const {
  if (type != o.type) return false;
  switch (type) {
    case LUA_TNUMBER: return number == o.number;
    case LUA_TBOOLEAN: return boolean == o.boolean;
    case LUA_TSTRING: return text == o.text;
    case LUA_TWSTRING: return wide == o.wide;
    default: return true;
  }
}

Value Nil() {
  Value v;
  v.type = LUA_TNIL;
  return v;
}
Value Num(double n) {
  Value v;
  v.type = LUA_TNUMBER;
  v.number = n;
  return v;
}
Value Bool(bool b) {
  Value v;
  v.type = LUA_TBOOLEAN;
  v.boolean = b;
  return v;
}
Value Str(const std::string& s) {
  Value v;
  v.type = LUA_TSTRING;
  v.text = s;
  return v;
}
Value WStr(const std::u16string& s) {
  Value v;
  v.type = LUA_TWSTRING;
  v.wide = s;
  return v;
}

std::string Describe(const Value& v) {
  char buf[64];
  switch (v.type) {
    // Seventeen digits tell any two different doubles apart.
    case LUA_TNUMBER: snprintf(buf, sizeof(buf), "%.17g", v.number); return buf;
    case LUA_TBOOLEAN: return v.boolean ? "true" : "false";
    case LUA_TSTRING: return "\"" + v.text + "\"";
    case LUA_TWSTRING: {
      std::string s = "L\"";
      for (char16_t c : v.wide) {
        if (c < 128) s += static_cast<char>(c);
        else {
          snprintf(buf, sizeof(buf), "\\x%04x", static_cast<unsigned>(c));
          s += buf;
        }
      }
      return s + "\"";
    }
    case LUA_TNIL: return "nil";
    case LUA_TNONE: return "none";
    default: return lua_typename(nullptr, v.type);
  }
}

// The type is asked first, so a number is never read as a string. The explicit lengths keep zeros
// inside a string.
Value Read(lua_State* L, int idx) {
  Value v;
  v.type = lua_type(L, idx);
  switch (v.type) {
    case LUA_TNUMBER: v.number = lua_tonumber(L, idx); break;
    case LUA_TBOOLEAN: v.boolean = lua_toboolean(L, idx) != 0; break;
    case LUA_TSTRING: v.text.assign(lua_tostring(L, idx), lua_strlen(L, idx)); break;
    case LUA_TWSTRING: v.wide.assign(lua_towstring(L, idx), lua_strlen(L, idx)); break;
    default: break;
  }
  return v;
}

static int tostr(lua_State* L) {
  if (lua_type(L, 1) == LUA_TNUMBER) {
    lua_pushvalue(L, 1);
    // lua_tostring converts the stack slot in place, so the copy on top becomes the string that is
    // returned.
    lua_tostring(L, -1);
    return 1;
  }
  lua_pushvalue(L, 1);
  return 1;
}

static int gc(lua_State* L) {
  // A threshold of 0 is already passed, so the collector runs at once.
  lua_setgcthreshold(L, 0);
  return 0;
}

void InstallTestGlobals(lua_State* L) {
  lua_register(L, "tostr", tostr);
  lua_register(L, "gc", gc);
  luaopen_base(L);
  luaopen_string(L);
  luaopen_table(L);
  // Drops whatever the libraries left, so that RunScript counts only the script's results.
  lua_settop(L, 0);
}

RunResult RunScript(const std::string& source, const char* chunkname) {
  RunResult r;
  lua_State* L = lua_open();
  InstallTestGlobals(L);
  r.status = luaL_loadbuffer(L, source.data(), source.size(), chunkname);
  if (r.status == 0) r.status = lua_pcall(L, 0, LUA_MULTRET, 0);
  // After a failure the message is the only value on the stack.
  int n = lua_gettop(L);
  for (int i = 1; i <= n; i++) r.values.push_back(Read(L, i));
  if (r.status != 0 && n > 0 && lua_type(L, -1) == LUA_TSTRING) r.error = lua_tostring(L, -1);
  lua_close(L);
  return r;
}

void ExpectScript(const std::string& source, const std::vector<Value>& expected) {
  SCOPED_TRACE(source);
  RunResult r = RunScript(source);
  ASSERT_EQ(r.status, 0) << r.error;
  // Stops here on a different count, since the loop indexes both lists.
  ASSERT_EQ(r.values.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(r.values[i], expected[i]) << "result " << i + 1 << ": " << Describe(r.values[i]);
  }
}

void ExpectScriptError(const std::string& source, int status, const std::string& message) {
  SCOPED_TRACE(source);
  RunResult r = RunScript(source);
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.error, message);
}

}  // namespace qftest
