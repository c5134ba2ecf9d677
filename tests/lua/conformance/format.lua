-- string.format: the published options and %B, %Q and %b.
require "harness"

local f = string.format

eq(f("%d", 42), "42", "%d")
eq(f("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042", "width and flags")
eq(f("%d", 3.9), "3", "%d truncates")
eq(f("%d", -3.9), "-3", "%d truncates toward zero")
eq(f("%d", 4294967295), "-1", "%d of the 32-bit view")
eq(f("%u", -1), "4294967295", "%u of the 32-bit view")
eq(f("%x %X %o", 255, 255, 8), "ff FF 10", "%x %X %o")
eq(f("%x", 4294967296 + 5), "5", "the view keeps the low 32 bits")
eq(f("%d", 1e300), "0", "out of range gives 0")
eq(f("%c%c", 72, 105), "Hi", "%c")
eq(f("%c", 0), "\0", "%c of zero is one byte")
eq(string.len(f("a%cb", 0)), 3, "pieces are appended by length")
eq(f("%.3f", 3.14159), "3.142", "%f")
eq(f("%e", 1000), "1.000000e+03", "%e")
eq(f("%g", 0.5), "0.5", "%g")
eq(f("%10.2f|", 1.5), "      1.50|", "%f width and precision")
eq(f("%s and %s", "a", 1), "a and 1", "%s")
eq(f("%.2s", "abc"), "ab", "%s with precision")
eq(f("%5s", "ab"), "   ab", "%s with width")
do
  local long = string.rep("x", 150) .. "\0tail"
  eq(f("%s", long), long, "a long %s is copied whole")
end
eq(f("%%"), "%", "%%")
eq(f("%q", 'a"b\\c\nd\0e'), '"a\\"b\\\\c\\\nd\\000e"', "%q")
fails(function() f("%d", "x") end, "number expected, got string")
fails(function() f("%s", L"w") end, "string expected, got wstring")
fails(function() f("%y", 1) end, "invalid option to `format'")
fails(function() f("%", 1) end, "invalid option to `format'")
fails(function() f("%1$d", 1) end, "obsolete option (d$) to `format'")
fails(function() f("%100d", 1) end, "invalid format (width or precision too long)")
fails(function() f("%.100f", 1) end, "invalid format (width or precision too long)")
fails(function() f("%------------------------d", 1) end, "invalid format (too long)")
fails(function() f("%d") end, "number expected, got no value")

-- %B
eq(f("%B", true), "true", "%B true")
eq(f("%B %B", false, nil), "false false", "%B false and nil")
fails(function() f("%B", 1) end, "boolean expected, got number")

-- %b: raw little-endian binary data
eq(f("%bw", 258), "\2\1", "%bw")
eq(f("%bb", 511), "\255", "%bb keeps the low byte")
eq(f("%bd", -2), "\254\255\255\255", "%bd")
eq(f("%bF", 1), "\0\0\0\0\0\0\240\63", "%bF is the double")
eq(f("%bf", 1), "\0\0\128\63", "%bf is the float")
eq(f("%bz|", 1), "|", "an unknown sub-option writes nothing")
eq(f("%5bw", 258), "\2\1", "flags and width before b are ignored")
fails(function() f("%b", 1) end, "invalid option to `format'")
fails(function() f("%bw", "x") end, "number expected")

-- %Q reads back through the lexer
eq(f("%Q", L"\x00e9A"), 'L"\\x00e9A"', "%Q of a wide string")
eq(f("%Q", "a\tb"), '"a\\tb"', "%Q of a string")
eq(f("%Q", 12), '"12"', "%Q of a number")
eq(f("%Q", towstring("")), 'L""', "%Q of the empty wide string")
do
  local function roundtrip(v)
    local back = loadstring("return " .. f("%Q", v))()
    eq(back, v, "%Q round trip of " .. f("%q", tostring(v)))
  end
  local all = {}
  for i = 0, 255 do all[i + 1] = string.char(i) end
  roundtrip(table.concat(all))
  roundtrip("")
  roundtrip("\"quoted\" \\ and \\x41")
  roundtrip("\0001")
  roundtrip(L"")
  roundtrip(L"plain")
  roundtrip(L"\x263a\xffff\x0000\x0007\"\\end")
  roundtrip(L"\x00e91")  -- a hex escape followed by a digit
  roundtrip(towstring(table.concat(all)))
  -- random texts of bytes and of wide units, from a fixed seed
  local state = 7
  local function random16()
    state = (state * 214013 + 2531011) & 4294967295
    return (state >> 8) & 65535
  end
  for i = 1, 200 do
    local bytes, units = {}, {}
    for j = 1, i & 15 do bytes[j] = string.char(random16() & 255) end
    for j = 1, i & 7 do units[j] = string.pack("<H", random16()) end
    roundtrip(table.concat(bytes))
    if (i & 7) > 0 then
      local _, wide = string.unpack(table.concat(units), "<wA" .. (i & 7))
      roundtrip(wide)
    end
  end
end
