-- Coroutine library: create, resume, yield, status, wrap and their errors.
require "harness"

do
  local co = coroutine.create(function(a, b)
    local c = coroutine.yield(a + b)
    local d, e = coroutine.yield(c * 2)
    return d + e, "done"
  end)
  eq(coroutine.status(co), "suspended", "status before the first resume")
  eqall(pack(coroutine.resume(co, 1, 2)), {true, 3}, "first resume")
  eqall(pack(coroutine.resume(co, 10)), {true, 20}, "second resume")
  eqall(pack(coroutine.resume(co, 3, 4)), {true, 7, "done"}, "last resume")
  eq(coroutine.status(co), "dead", "status at the end")
  eqall(pack(coroutine.resume(co)), {false, "cannot resume dead coroutine"}, "resume of a dead coroutine")
end

do
  local inner
  inner = coroutine.create(function()
    eq(coroutine.status(inner), "running", "status inside")
    coroutine.yield()
  end)
  coroutine.resume(inner)
  eq(coroutine.status(inner), "suspended", "status after a yield")
end

do
  local co = coroutine.create(function() error("inside", 0) end)
  eqall(pack(coroutine.resume(co)), {false, "inside"}, "an error ends the coroutine")
  eq(coroutine.status(co), "dead", "dead after an error")
end

do
  local gen = coroutine.wrap(function(n)
    for i = 1, n do coroutine.yield(i) end
    return "end"
  end)
  eq(gen(3), 1, "wrap first")
  eq(gen(), 2, "wrap second")
  eq(gen(), 3, "wrap third")
  eq(gen(), "end", "wrap return")
  fails(gen, "cannot resume dead coroutine", "wrap of a dead coroutine")
  local bad = coroutine.wrap(function() error("oops") end)
  local ok, msg = pcall(bad)
  check(not ok and string.find(msg, "oops"), "wrap propagates errors")
  local wide = coroutine.wrap(function() error(L"wide", 0) end)
  ok, msg = pcall(wide)
  check(not ok and msg == L"wide", "wrap keeps a wide error whole")
end

do
  local function self_resume()
    local co
    co = coroutine.create(function() return coroutine.resume(co) end)
    return coroutine.resume(co)
  end
  eqall(pack(self_resume()), {true, false, "cannot resume non-suspended coroutine"}, "resume of a running coroutine")
end

-- yields and wrapped functions called from script code: values each way, as many as wanted
do
  local gen = coroutine.wrap(function(a, b)
    local c, d = coroutine.yield(a, b, a + b)
    coroutine.yield()
    local e = coroutine.yield(c .. d)
    return e, e
  end)
  eqall(pack(gen(1, 2)), {1, 2, 3}, "three values yielded")
  eqall(pack(gen("x", "y", "z")), {}, "none yielded")
  local one = gen()
  eq(one, "xy", "the first of what was resumed with")
  gen(5)  -- a call that wants no results: the coroutine returns
  local ok, msg = pcall(function() return gen() end)
  check(not ok and string.find(msg, "^[^:]+:%d+: cannot resume dead coroutine$"), "the caller's position: " .. tostring(msg))
  local bad = coroutine.wrap(function() local x = nil; return x.y end)
  ok, msg = pcall(function() return bad() end)
  check(not ok and string.find(msg, "^[^:]+:%d+: [^:]+:%d+: attempt to index") ~= nil, "both positions: " .. tostring(msg))
  local across = coroutine.wrap(function() return pcall(coroutine.yield, 1) end)
  eqall(pack(across()), {false, "attempt to yield across metamethod/C-call boundary"}, "a yield under pcall")
  local inmeta = coroutine.wrap(function()
    local t = setmetatable({}, {__index = function() return coroutine.yield(2) end})
    return t.x
  end)
  fails(inmeta, "attempt to yield across metamethod/C-call boundary", "a yield in a metamethod")
  local yield = coroutine.yield
  local nested = coroutine.wrap(function()
    local inner = coroutine.wrap(function() yield(1) yield(2) end)
    yield(inner() + 10)
    yield(inner() + 20)
  end)
  eq(nested(), 11, "a wrapped function inside another")
  eq(nested(), 22, "and its second value")
end

fails(function() coroutine.create(print) end, "Lua function expected")
fails(function() coroutine.resume(1) end, "coroutine expected")
fails(function() coroutine.status({}) end, "coroutine expected")

-- a producer and a consumer
do
  local producer = coroutine.create(function()
    for _, w in ipairs({"a", "b", "c"}) do coroutine.yield(w) end
  end)
  local got = ""
  while true do
    local ok, w = coroutine.resume(producer)
    if not w then break end
    got = got .. w
  end
  eq(got, "abc", "producer and consumer")
end
