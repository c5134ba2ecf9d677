-- string.pack, string.unpack and string.lualex.
require "harness"

local pack_, unpack_ = string.pack, string.unpack

local function bytes(s)
  local t = {}
  for i = 1, string.len(s) do t[i] = string.byte(s, i) end
  return table.concat(t, " ")
end

-- integers and byte order
eq(bytes(pack_(">h", 1)), "0 1", "big-endian h")
eqall(pack(unpack_(pack_(">h", 1), ">h")), {3, 1}, "unpack big-endian h")
eq(bytes(pack_("h", 1)), "1 0", "little-endian by default")
eq(bytes(pack_("<i>i", 1, 1)), "1 0 0 0 0 0 0 1", "order changes mid-format")
eq(bytes(pack_("b c", 255, -1)), "255 255", "b and c keep the low byte")
eqall(pack(unpack_("\255\255", "bc")), {3, 255, -1}, "b unsigned, c signed")
eqall(pack(unpack_("\255\255", "hH")), {3, -1, n = 2}, "h signed; H needs two more bytes")
eqall(pack(unpack_("\255\255\255\255\255\255\255\255", "iI")), {9, -1, 4294967295}, "i signed, I unsigned")
eq(bytes(pack_("i", 4294967295 + 2)), "1 0 0 0", "the integer view")
eq(bytes(pack_("l3", 1, 2, 3)), "1 0 0 0 2 0 0 0 3 0 0 0", "a count repeats the item")
eqall(pack(unpack_(pack_("L2", 7, 8), "L2")), {9, 7, 8}, "unpack with a count")

-- floats, doubles and booleans
eqall(pack(unpack_(pack_("f d n", 0.5, 1 / 3, -2), "fdn")), {21, 0.5, 1 / 3, -2}, "floats and doubles")
eq(bytes(pack_("BB", true, false)), "1 0", "booleans")
eqall(pack(unpack_("\0\7", "B2")), {3, false, true}, "unpack booleans")
fails(function() pack_("B", 1) end, "expected a boolean")

-- strings
eq(pack_("A", "abc"), "abc", "A")
eq(pack_("z", "ab"), "ab\0", "z")
eq(bytes(pack_("wz", L"ab")), "97 0 98 0 0 0", "wz: units then a zero unit")
eq(bytes(pack_(">wA", L"\x0102")), "1 2", "wide units follow the byte order")
eq(bytes(pack_("wA", 12)), "49 0 50 0", "wA converts a number")
eq(bytes(pack_("p", "hi")), "2 104 105", "p")
eq(bytes(pack_(">P", "hi")), "0 2 104 105", "P")
eq(bytes(pack_("a", "hi")), "2 0 0 0 104 105", "a")
eq(bytes(pack_("wp", L"hi")), "2 104 0 105 0", "wp counts units")
fails(function() pack_("p", string.rep("x", 256)) end, "too long")
fails(function() pack_("P", string.rep("x", 65536)) end, "too long")
eq(string.len(pack_("p", string.rep("x", 255))), 256, "p holds 255 bytes")
eqall(pack(unpack_("abcdef", "A3")), {4, "abc"}, "unpack A: the count is the length")
eqall(pack(unpack_("ab\0cd\0", "zz")), {7, "ab", "cd"}, "unpack z")
eqall(pack(unpack_("a\0b\0\0\0", "wz")), {7, L"ab"}, "unpack wz")
eqall(pack(unpack_("\2hi", "p")), {4, "hi"}, "unpack p")
eqall(pack(unpack_("\0\2hi", ">P")), {5, "hi"}, "unpack P")
eqall(pack(unpack_("\2\0\0\0hi", "a")), {7, "hi"}, "unpack a")
eqall(pack(unpack_("\2h\0i\0", "wp")), {6, L"hi"}, "unpack wp")
eqall(pack(unpack_("\1\0\2\0", "wA2")), {5, L"\x0001\x0002"}, "unpack wA")

-- short data stops silently; init
eqall(pack(unpack_("abc", "i")), {1}, "too short for i")
eqall(pack(unpack_("\1\2\3", "b i")), {2, 1}, "stops at the first short item")
eqall(pack(unpack_("\5ab", "p")), {1}, "a length beyond the data")
eqall(pack(unpack_("abc", "z")), {1}, "z without its zero")
eqall(pack(unpack_("xy\1\0", "H", 3)), {5, 1}, "init")
eqall(pack(unpack_("ab", "b", 3)), {3}, "init at the end")
fails(function() unpack_("ab", "b", 4) end, "bad argument #3")
fails(function() unpack_("ab", "b", 0) end, "bad argument #3")

-- fields, blanks and bad codes
eq(pack_("@8:32A@", "ab"), "ab      ", "a field padded with blanks")
eq(pack_("@4A@", "ab"), "ab\0\0", "a field padded with zeros")
eq(pack_("@2A@", "abcd"), "abcd", "a full field is left as it is")
eq(pack_("@3A@A", "a", "b"), "a\0\0b", "after the field")
eq(pack_(" b , b ", 1, 2), "\1\2", "blanks and commas are ignored")
fails(function() string.pack("q", 1) end, "bad argument #1 to `pack' (bad code `q')")
fails(function() unpack_("x", "@") end, "bad code `@'")
fails(function() pack_("i") end, "number expected, got no value")

-- round trip of a record
do
  local fmt = "<i h B z wz d"
  local data = pack_(fmt, -5, 300, true, "name", L"wide", 2.25)
  eqall(pack(unpack_(data, fmt)), {string.len(data) + 1, -5, 300, true, "name", L"wide", 2.25}, "record round trip")
end

-- lualex
eq(string.lualex("a\\nb", 0), "a\nb", "lualex")
eq(bytes(string.lualex("a\\nb", 1)), "97 0 10 0 98 0", "lualex wide")
eq(string.lualex("\\x41B", 0), "AB", "lualex hex")
eq(bytes(string.lualex("\\x263a", 1)), "58 38", "lualex wide hex is low byte first")
eq(string.lualex("\\065\\0666", 0), "AB6", "lualex decimal")
eq(string.lualex("\\xq\\q", 0), "xqq", "lualex other characters")
eq(string.lualex("end\\", 0), "end\0", "lualex trailing backslash")
fails(function() string.lualex("x") end, "number expected")
