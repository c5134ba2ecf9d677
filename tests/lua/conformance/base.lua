-- Base library: types, conversions, metatables, iteration, errors, loading.
require "harness"

-- type and the wide string
eq(type(nil), "nil", "type nil")
eq(type(L"w"), "wstring", "type of a wide string")
eq(type(print), "function", "type function")
eq(type(coroutine.create(function() end)), "thread", "type thread")
fails(function() type() end, "bad argument #1 to `type' (value expected)")

-- tostring
eq(tostring(12), "12", "tostring number")
eq(tostring(4294967295), "4294967295", "tostring of a large integer")
eq(tostring(true), "true", "tostring true")
eq(tostring(nil), "nil", "tostring nil")
eq(tostring(L"ab"), "ab", "tostring wide")
eq(tostring(L""), "", "tostring empty wide")
eq(tostring(L"\x4142\x0043"), "BC", "tostring keeps the low bytes")
check(string.find(tostring({}), "^table: "), "tostring table")
check(string.find(tostring(print), "^function: "), "tostring function")
check(string.find(tostring(coroutine.create(function() end)), "^thread: "), "tostring thread")
do
  local t = setmetatable({}, {__tostring = function() return "custom" end})
  eq(tostring(t), "custom", "__tostring")
end

-- towstring
eq(towstring(12), L"12", "towstring number")
eq(towstring(12.5), L"12.5", "towstring fraction")
eq(towstring("AB"), L"AB", "towstring string")
eq(towstring(""), L"", "towstring empty")
eq(string.format("%Q", towstring("\233")), "L\"\\x00e9\"", "towstring zero-extends bytes")
eq(towstring(L"same"), L"same", "towstring wide")
eq(towstring(nil), "nil", "towstring nil is the narrow text")
check(type(towstring({})) == "wstring" and string.find(tostring(towstring({})), "^table: "), "towstring table")
fails(function() towstring(true) end, "bad argument #1 to `towstring' (value expected)")
fails(function() towstring() end, "value expected")
do
  local t = setmetatable({}, {__tostring = function() return "ignored" end})
  check(tostring(towstring(t)) ~= "ignored", "towstring ignores __tostring")
end

-- tonumber
eq(tonumber("10"), 10, "tonumber decimal")
eq(tonumber("  16  "), 16, "tonumber with blanks")
eq(tonumber("1e2"), 100, "tonumber exponent")
eq(tonumber("abc"), nil, "tonumber of text")
eq(tonumber({}), nil, "tonumber of a table")
eq(tonumber(L"12"), 12, "tonumber wide")
eq(tonumber(L"ff", 16), 255, "tonumber wide base 16")
eq(tonumber("ff", 16), 255, "tonumber base 16")
eq(tonumber("0xff", 16), 255, "tonumber base 16 with prefix")
eq(tonumber("777", 8), 511, "tonumber base 8")
eq(tonumber("zz", 36), 1295, "tonumber base 36")
eq(tonumber("102", 2), nil, "tonumber invalid digit")
eq(tonumber("11  ", 2), 3, "tonumber trailing blanks")
eq(tonumber("", 2), nil, "tonumber no digit")
eq(tonumber("ffffffff", 16), 4294967295, "tonumber 32-bit maximum")
eq(tonumber("100000000", 16), 4294967296, "tonumber has no 32-bit overflow")
eq(tonumber("zzzzzzzzzz", 36), 3656158440062975, "tonumber of ten base-36 digits")
eq(tonumber("-ff", 16), -255, "tonumber with a minus sign")
eq(tonumber("+11", 2), 3, "tonumber with a plus sign")
do
  local digits = string.rep("0", 99) .. "1"
  eq(tonumber(towstring(digits)), 1, "100 wide digits take the base-10 path")
  eq(tonumber(towstring(digits), 2), nil, "100 wide digits in base 2")
  local big = tonumber(towstring(string.rep("1", 99)), 2)
  check(big > 6.33e29 and big < 6.34e29, "99 wide digits in base 2 read as 2^99 - 1")
end
fails(function() tonumber("1", 1) end, "base out of range")
fails(function() tonumber("1", 37) end, "base out of range")
fails(function() tonumber() end, "value expected")

-- metatables and the per-type tables
do
  local mt = {}
  local t = setmetatable({}, mt)
  eq(getmetatable(t), mt, "getmetatable")
  mt.__metatable = "locked"
  eq(getmetatable(t), "locked", "__metatable hides the metatable")
  fails(function() setmetatable(t, {}) end, "cannot change a protected metatable")
  fails(function() setmetatable(t, 5) end, "nil or table expected")
  eq(getmetatable("x"), string, "strings have the string library as metatable")
  eq(type(getmetatable(1)), "table", "numbers have a per-type table")
  eq(type(getmetatable(L"w")), "table", "wide strings have a per-type table")
  eq(getmetatable(nil), nil, "nil has no per-type table")
  eq(("ab"):upper(), "AB", "method call on a string")
  fails(function() local w = L"ab"; return w:upper() end, "attempt to call")
end

-- raw access
do
  local t = setmetatable({}, {__index = function() return "meta" end, __newindex = function() end})
  eq(t.x, "meta", "__index")
  eq(rawget(t, "x"), nil, "rawget")
  rawset(t, "x", 1)
  eq(rawget(t, "x"), 1, "rawset")
  check(rawequal(t, t) and not rawequal(t, {}), "rawequal")
  fails(function() rawget(1, 2) end, "table expected, got number")
end

-- iteration
do
  local t = {10, 20, 30, x = 1}
  local n, sum = 0, 0
  for k, v in pairs(t) do n = n + 1; sum = sum + v end
  eq(n, 4, "pairs count")
  eq(sum, 61, "pairs sum")
  local seen = ""
  for i, v in ipairs({1, 2, nil, 4}) do seen = seen .. i .. "=" .. v .. ";" end
  eq(seen, "1=1;2=2;", "ipairs stops at nil")
  eq(next({}), nil, "next of an empty table")
  local k, v = next({5})
  check(k == 1 and v == 5, "next")
end

-- unpack
eqall(pack(unpack({1, 2, 3})), {1, 2, 3}, "unpack")
eq(table.getn(pack(unpack({}))), 0, "unpack empty")

-- errors and protected calls
do
  local ok, msg = pcall(error, "plain", 0)
  check(not ok and msg == "plain", "error level 0")
  ok, msg = pcall(function() error("where") end)
  -- a chunk without line information (stripped) has no position to add
  check(string.find(msg, "^.*base.lua:%d+: where$") or msg == "where", "error adds the position: " .. tostring(msg))
  local t = {}
  ok, msg = pcall(error, t)
  check(not ok and msg == t, "error with a table value")
  ok, msg = pcall(function() error(L"wide") end)
  check(not ok and msg == L"wide", "error with a wide string keeps it whole")
  eqall(pack(pcall(function(a, b) return a + b, "x" end, 2, 3)), {true, 5, "x"}, "pcall results")
  eqall(pack(xpcall(function() error("e", 0) end, function(m) return "handled " .. m end)), {false, "handled e"},
        "xpcall handler")
  eqall(pack(xpcall(function() return 1, 2 end, print)), {true, 1, 2}, "xpcall success")
  fails(function() assert(false) end, "assertion failed!")
  fails(function() assert(nil, "custom message") end, "custom message")
  eq(assert(7, "unused"), 7, "assert returns its value")
end

-- environments
do
  local env = {x = "from env"}
  local function f() return x end
  setfenv(f, env)
  eq(f(), "from env", "setfenv on a function")
  eq(getfenv(f), env, "getfenv")
  eq(getfenv(0), _G, "getfenv level 0")
  env.__fenv = "protected"
  eq(getfenv(f), "protected", "__fenv")
  fails(function() setfenv(f, {}) end, "cannot change a protected environment")
  fails(function() getfenv(-1) end, "level must be non-negative")
  fails(function() getfenv(50) end, "invalid level")
end

-- loading
do
  local g = loadstring("return 2 * 21")
  eq(g(), 42, "loadstring runs")
  local h, msg = loadstring("return +", "=chunk")
  check(h == nil and string.find(msg, "^chunk:1:"), "loadstring syntax error: " .. tostring(msg))
  local i, m2 = loadfile("/nonexistent/file.lua")
  check(i == nil and string.find(m2, "cannot read"), "loadfile of a missing file")
  fails(function() dofile("/nonexistent/file.lua") end, "cannot read")
end

-- require
do
  LUA_PATH = "/nonexistent/?.lua"
  fails(function() require "nothing_here" end, "could not load package `nothing_here' from path `/nonexistent/?.lua'")
  LUA_PATH = nil
  eq(require "harness", true, "require gives the stored result")
  eq(_LOADED["harness"], true, "_LOADED holds loaded packages")
  local saved = _LOADED
  _LOADED = 1
  fails(function() require "harness" end, "`_LOADED' is not a table")
  _LOADED = saved
end

-- newproxy, gcinfo, collectgarbage, globals
do
  local p = newproxy(true)
  eq(type(p), "userdata", "newproxy")
  local mt = getmetatable(p)
  mt.__index = function() return "proxied" end
  eq(p.anything, "proxied", "newproxy metatable")
  local q = newproxy(p)
  eq(getmetatable(q), mt, "newproxy shares a valid metatable")
  fails(function() newproxy({}) end, "boolean or proxy expected")
  local used, limit = gcinfo()
  check(type(used) == "number" and type(limit) == "number", "gcinfo")
  collectgarbage()
  eq(_G._G, _G, "_G")
  eq(_VERSION, "Lua 5.0.2", "_VERSION")
  eq(type(_LOADED), "table", "_LOADED")
end

-- operations with a constant operand: each case other than the usual one behaves as the
-- operation does with a register operand
do
  local arr, hashed = {10, 20}, {}
  hashed[3] = "three"
  eq(arr[2], 20, "constant index in the array part")
  eq(arr[3], nil, "constant index past the array part")
  eq(hashed[3], "three", "constant index in the hash part")
  eq(arr[1.5], nil, "a constant fraction is a key of the hash part")
  local meta = setmetatable({}, {__index = function(_, key) return key * 2 end})
  eq(meta[4], 8, "constant index through an __index function")
  local chained = setmetatable({}, {__index = {"inherited", name = "base"}})
  eq(chained[1], "inherited", "constant index through an __index table")
  eq(chained.name, "base", "constant field through an __index table")
  eq(("abc").len, string.len, "constant field of a string")
  fails(function() local t = {}; return t.x.y end, "attempt to index field `x' (a nil value)")
  fails(function() local t = {}; return t[1][2] end, "attempt to index field `?' (a nil value)")

  local log = {}
  local guarded = setmetatable({nil, 2, x = 1}, {__newindex = function(t, key, v) log[key] = v end})
  guarded[2], guarded.x = "two", "one"
  guarded[1], guarded.y, guarded[5] = "first", "why", "five"
  eqall({guarded[1], guarded[2], guarded.x, guarded.y, guarded[5]}, {nil, "two", "one", nil, nil}, "constant keys stored")
  eqall({log[1], log.y, log[5], log[2]}, {"first", "why", "five", nil}, "constant keys through __newindex")
  local plain = {}
  plain[1], plain.name, plain[2] = "a", "b", "c"
  eqall({plain[1], plain.name, plain[2]}, {"a", "b", "c"}, "new constant keys")
  local keys, values = {1, 2, 3, 1.5, "x"}, {"first", "two", "third", "half", "one"}
  log = {}
  guarded = setmetatable({nil, 2, x = 1}, getmetatable(guarded))
  for n = 1, 5 do guarded[keys[n]] = values[n] end
  eqall({guarded[1], guarded[2], guarded[3], guarded[1.5], guarded.x}, {nil, "two", nil, nil, "one"},
        "register keys stored")
  eqall({log[1], log[2], log[3], log[1.5]}, {"first", nil, "third", "half"}, "register keys through __newindex")
  for n = 1, 5 do plain[keys[n]] = values[n] end
  eqall({plain[1], plain[2], plain[3], plain[1.5], plain.x}, values, "register keys in a plain table")
  fails(function() local h, key, v = {}, 1, 2; h.t[key] = v end, "attempt to index field `t' (a nil value)")
  fails(function() local t, key, v = {}, 0 / 0, 2; t[key] = v end, "table index is NaN")

  local base = {greet = function(self, who) return self.name .. who end}
  local object = setmetatable({name = "obj"}, {__index = base})
  eq(object:greet("!"), "obj!", "a method through __index")
  eq(("abc"):upper(), "ABC", "a method of a string")
  fails(function() return object:missing() end, "attempt to call method `missing' (a nil value)")

  local text = "10"
  local ops = setmetatable({}, {__add = function(a, b) return "add" end, __sub = function() return "sub" end,
                                __mul = function() return "mul" end, __eq = function() return true end})
  eqall({text + 1, 1 + text, text - 1, text * 2}, {11, 11, 9, 20}, "a numeric string with a constant")
  eqall({ops + 1, 1 + ops, ops - 1, ops * 2}, {"add", "add", "sub", "mul"}, "metamethods with a constant")
  fails(function() return {} + 1 end, "attempt to perform arithmetic on a table value")
  fails(function() return 1 + {} end, "attempt to perform arithmetic on a table value")

  local n, str = 5, "5"
  check(n == 5 and not (str == 5) and not (ops == 5), "equality with a constant number: no __eq across types")
  check(str == "5" and not (n == "5") and not (L"5" == "5") and not (ops == "5"), "equality with a constant string")
  check(n < 6 and not (n < 5) and n <= 5 and 4 < n and 5 <= n and not (6 <= n), "order with a constant")
  local nan = 0 / 0
  check(not (nan < 1) and not (nan <= 1) and not (1 < nan) and not (1 <= nan) and not (nan == 1), "NaN and a constant")
  fails(function() return str < 1 end, "attempt to compare string with number")
  fails(function() return 1 <= str end, "attempt to compare number with string")
  fails(function() return ops < 1 end, "attempt to compare table with number")
end
