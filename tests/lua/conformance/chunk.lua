-- Binary chunks through string.dump and loadstring.
require "harness"

local function sample(a, b)
  local w = L"hi" .. a
  local t = {n = 1.5, s = "text", [L"key"] = false}
  local function inner(x) return x * 2 end
  return w, t.n + inner(b), t[L"key"], nil
end

local chunk = string.dump(sample)
eq(string.sub(chunk, 1, 4), "\27Lua", "signature")
eq(string.byte(chunk, 5), 80, "version 5.0")
eq(string.sub(chunk, 7, 13), "\4\4\4\6\8\9\9", "sizes of int, size, instruction and fields")
check(string.find(chunk, "\9\3\0\0\0h\0i\0\0\0", 1, true), "a wide constant: tag 9, count 3, units with the zero")

-- a round trip runs the same and keeps every constant kind
do
  local loaded = loadstring(chunk)
  eqall(pack(loaded(L"!", 4)), {L"hi!", 9.5, false, nil, n = 4}, "loaded function")
  eq(string.dump(loaded), chunk, "dumping the loaded function gives the same bytes")
end

-- every prefix is refused cleanly
for i = 1, string.len(chunk) - 1 do
  local f, msg = loadstring(string.sub(chunk, 1, i))
  if f ~= nil or type(msg) ~= "string" then error("prefix of " .. i .. " bytes was accepted") end
end
do
  local f, msg = loadstring(string.sub(chunk, 1, 40), "=cut")
  check(f == nil and string.find(msg, "unexpected end of file in cut", 1, true), "named cut: " .. tostring(msg))
  f, msg = loadstring(string.sub(chunk, 1, 40))
  check(string.find(msg, "unexpected end of file in binary string", 1, true), "unnamed cut: " .. tostring(msg))
end

-- crafted headers and fields
local function refused(bytes, text, what)
  local f, msg = loadstring(bytes, "=crafted")
  if f ~= nil then error(what .. ": accepted", 2) end
  if not string.find(msg, text, 1, true) then error(what .. ": wrong message: " .. msg, 2) end
end
local function patched(at, value)
  return string.sub(chunk, 1, at - 1) .. value .. string.sub(chunk, at + string.len(value))
end
refused(patched(2, "X"), "bad signature in crafted", "signature")
refused(patched(5, "\81"), "crafted too new: read version 5.1; expected at most 5.0", "version too new")
refused(patched(5, "\64"), "crafted too old: read version 4.0; expected at least 5.0", "version too old")
refused(patched(7, "\8"), "virtual machine mismatch in crafted: size of int is 4 but read 8", "int size")
refused(patched(8, "\8"), "size of size_t is 4 but read 8", "size_t size")
refused(patched(14, "\4"), "size of number is 8 but read 4", "number size")
refused(patched(15, "\0\0\0\0\0\0\0\0"), "unknown number format in crafted", "test number")
do
  -- the main function starts at byte 23 with its source; find the first constant tag after it
  local at = string.find(chunk, "\9\3\0\0\0h\0i\0\0\0", 1, true)
  refused(patched(at, "\5"), "bad constant type (5) in crafted", "constant tag")
  refused(patched(at + 1, "\255\255\255\127"), "unexpected end of file in crafted", "a huge wide count")
  refused(patched(at + 1, "\0\0\0\0"), "crafted", "a zero-length wide constant")
end
refused(patched(23, "\255\255\255\255"), "unexpected end of file", "a huge source length")

-- functions with upvalues and native functions cannot be dumped
do
  local up = 1
  fails(function() string.dump(function() return up end) end, "unable to dump given function")
  fails(function() string.dump(print) end, "unable to dump given function")
  fails(function() string.dump("x") end, "function expected")
end
