local function check(c, m) if not c then error("FAILED: " .. m, 2) end end
-- and/or value semantics
local a, b = nil, 5
check((a and 1 or 2) == 2, "andor1")
check((b and a or 3) == 3, "andor2")
check((a or b and 7) == 7, "andor3")
local x = a or false
check(x == false, "or false")
check(not (1 == 2) == true, "not eq")
local t = {}
t.x, t.y = 1, 2
local i = 1
i, t[i] = i + 1, 20
check(i == 2 and t[1] == 20, "multiple assignment order")
-- nested closures
local function outer()
  local v = 0
  local function mid()
    local function inner() v = v + 1 return v end
    return inner
  end
  return mid(), function() return v end
end
local inc, get = outer()
inc() inc()
check(get() == 2, "upvalue of upvalue")
-- varargs
local function count(...) return arg.n end
check(count() == 0 and count(nil, nil) == 2, "arg.n")
local function pass(...) return unpack(arg) end
local p1, p2, p3 = pass(1, nil, 3)
check(p1 == 1 and p2 == nil and p3 == 3, "unpack arg")
-- tail call into C
local function tc(s) return string.upper(s) end
check(tc("ab") == "AB", "tail C")
-- float for
local n = 0 for v = 0, 1, 0.25 do n = n + 1 end check(n == 5, "float for")
for v = 3, 1 do error("no iterations") end
-- string compare
check("a" < "b" and "abc" < "abd" and "" < "a" and not ("b" < "a"), "strcmp")
check("a\0b" < "a\0c", "strcmp with zero")
-- numbers to strings
check(10 .. "" == "10" and 1.5 .. "" == "1.5" and (2^53) .. "" == "55", "num2str")
check(1e15 .. "" == "1e+15" and 123456789012345 .. "" == "1.2345678901234e+14", "num2str big")
-- comparisons with metamethods
local mt = {__lt = function(a, b) return a.v < b.v end, __le = function(a, b) return a.v <= b.v end, __eq = function(a, b) return a.v == b.v end}
local o1, o2 = setmetatable({v = 1}, mt), setmetatable({v = 2}, mt)
check(o1 < o2 and o1 <= o2 and not (o2 < o1) and o1 ~= o2 and o2 > o1, "compare tm")
check(setmetatable({v = 1}, mt) == o1, "eq tm")
-- __newindex and __index chains
local base = {greet = "hi"}
local derived = setmetatable({}, {__index = base})
local leaf = setmetatable({}, {__index = derived})
check(leaf.greet == "hi", "index chain")
local log = {}
local prox = setmetatable({}, {__newindex = function(t, k, v) rawset(t, k, v * 2) end})
prox.a = 5 check(prox.a == 10, "newindex")
local late = {}
local lateobj = setmetatable({}, late)
lateobj.x = 1  -- a plain store while the metatable has no __newindex
late.__newindex = function(t, k, v) rawset(t, k, "via " .. v) end
lateobj.y = 2 check(lateobj.y == "via 2" and lateobj.x == 1, "newindex added after a plain store")
local guarded = setmetatable({1, 2, 3}, {__newindex = function(t, k, v) rawset(t, k, -v) end})
guarded[2] = nil guarded[2] = 5 guarded[3] = 7
check(guarded[2] == -5 and guarded[3] == 7, "newindex on a nil slot of the array part")
-- __call
local callable = setmetatable({}, {__call = function(self, a, b) return a + b end})
check(callable(2, 3) == 5, "call tm")
-- long concat
local parts = {} for k = 1, 100 do parts[k] = k end
check(string.len(table.concat(parts)) == 192, "concat")
local s = "" for k = 1, 10 do s = s .. k .. "," end check(s == "1,2,3,4,5,6,7,8,9,10,", "concat loop")
-- while with complex condition
local w = 0 while w < 10 and (w ~= 5 or false) do w = w + 1 end check(w == 5, "while cond")
-- repeat scope
local r = 0 repeat local z = r r = r + 1 until r >= 4 check(r == 4, "repeat scope")
-- generic for with pairs
local sum = 0 for k, v in pairs({a = 1, b = 2, c = 3}) do sum = sum + v end check(sum == 6, "pairs")
for k, v in ipairs({10, 20}) do sum = sum + v end check(sum == 36, "ipairs")
-- table with many items (SETLIST flushes)
local big = {} local src = "return {" for k = 1, 100 do src = src .. k .. "," end src = src .. "}"
big = loadstring(src)() check(table.getn(big) == 100 and big[100] == 100 and big[33] == 33, "setlist")
local function three() return 1, 2, 3 end
local tt = {0, three()} check(table.getn(tt) == 4, "setlisto")
-- upvalues in loops: each iteration own
local fns = {} for k = 1, 3 do fns[k] = function() return k end end check(fns[1]() == 3 and fns[3]() == 3, "loop variable shared, as published")
-- string methods via per-type table
check(("%d"):format(5) == "5", "method on string")
-- nested pcall / error values
local ok, e = pcall(function() error({code = 7}) end) check(not ok and e.code == 7, "error table")
local ok2, e2 = pcall(function() local q = nil; return q.z end) check(string.find(e2, "local `q'"), "err name")
-- coroutine wrap generator
local gen = coroutine.wrap(function() for k = 1, 3 do coroutine.yield(k) end end)
check(gen() == 1 and gen() == 2 and gen() == 3, "generator")
check(coroutine.status(coroutine.create(function() end)) == "suspended", "status")
-- integer view
check((0x7FFFFFFF + 1) | 0 == 2147483648, "intview")
check(-0.5 & 0xFFFFFFFF == 0, "trunc toward zero")
return "ALL OK"
