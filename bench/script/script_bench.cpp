// The script host's hot paths: a script loop calling a bound member (argument checks and
// conversions included), and the field readers walking a window table and a style chain.
#include <benchmark/benchmark.h>

#include <cstring>

#include "lauxlib.h"
#include "script.h"
#include "scriptbinding.h"

namespace {

// Measures two crossings between Lua and C++, each benchmark with its own TScript. One binds
// Counter::Add and lets a Lua loop call it, so that the total proves the calls had an effect. The
// other puts a table on the Lua stack and reads fields by name from C++. Script text is compiled
// by RunText before the timed loops start.
class Counter {
public:
    void Add(int amount, const TString& name) { mTotal += amount + name.Length(); }
    long mTotal = 0;
};

void RunText(lua_State* L, const char* text)
{
    luaL_loadbuffer(L, text, std::strlen(text), "bench");
    lua_pcall(L, 0, 0, 0);
}

void BoundMemberCalls(benchmark::State& state)
{
    TScript script;
    Counter counter;
    lua_State* L = script.GetState();
    LuaBindMember(L, "Add", &counter, &Counter::Add);
    // Kept as a global so that the timed loop only looks it up and calls it, with no parsing.
    RunText(L, "function Loop(n) for i = 1, n do Add(i, 'name') end end");
    // Many calls per entry spread the cost of lua_getglobal and lua_pcall thinly; the item count
    // below makes the result a time per Add call.
    constexpr int kCallsPerRun = 1000;
    for (auto _ : state) {
        lua_getglobal(L, "Loop");
        lua_pushnumber(L, kCallsPerRun);
        lua_pcall(L, 1, 0, 0);
    }
    benchmark::DoNotOptimize(counter.mTotal);
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BoundMemberCalls);

void FieldReadsThroughAStyleChain(benchmark::State& state)
{
    TScript script;
    lua_State* L = script.GetState();
    RunText(L, "base = {font = {'font.mvec', 16}, scale = 1}; gCurrentDefaultStyle = {parent = {parent = base}};"
               "t = {name = 'ok', x = 10, y = 20, w = 100, h = 30}");
    // The table stays on the stack for the whole loop. "name" and "x" are in it, "scale" exists
    // only in base, two parents up the style chain, and "close" is in none of the tables.
    lua_getglobal(L, "t");
    for (auto _ : state) {
        benchmark::DoNotOptimize(script.GetStringField("name", TString("")));
        benchmark::DoNotOptimize(script.GetNumberField("x", 0));
        benchmark::DoNotOptimize(script.GetNumberField("scale", 1));
        benchmark::DoNotOptimize(script.GetBoolField("close", false));
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(FieldReadsThroughAStyleChain);

}  // namespace

BENCHMARK_MAIN();
