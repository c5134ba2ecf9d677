// Runs script text in a fresh state and reads the results through the native interface.
#ifndef QF_TESTS_LUA_SCRIPT_RUNNER_H
#define QF_TESTS_LUA_SCRIPT_RUNNER_H

#include <string>
#include <vector>

#include "lua.h"

namespace qftest {

// One value read back from the stack.
struct Value {
  int type = LUA_TNONE;
  double number = 0;
  bool boolean = false;
  std::string text;       // strings
  std::u16string wide;    // wide strings

  bool operator==(const Value& o) const;
};

Value Nil();
Value Num(double n);
Value Bool(bool b);
Value Str(const std::string& s);
Value WStr(const std::u16string& s);
std::string Describe(const Value& v);

struct RunResult {
  int status = 0;  // 0, or the failing status of load or call
  std::vector<Value> values;  // the results, or the error message
  std::string error;  // the error message when status != 0
};

// Opens the libraries and registers the helpers tostr(x) (a number as the interface converts
// it) and gc() (a full collection).
void InstallTestGlobals(lua_State* L);

// Loads and runs the text in a fresh state; returns every result.
RunResult RunScript(const std::string& source, const char* chunkname = "=test");

// Reads the value at the index.
Value Read(lua_State* L, int idx);

// Test expectations: the script returns exactly these values, or fails with this status and message.
void ExpectScript(const std::string& source, const std::vector<Value>& expected);
void ExpectScriptError(const std::string& source, int status, const std::string& message);

}  // namespace qftest

#endif
