-- String library: lengths, substrings, case, bytes, repetition and patterns.
require "harness"

-- len, sub, case, rep, byte, char
eq(string.len(""), 0, "len empty")
eq(string.len("a\0b"), 3, "len counts zero bytes")
eq(("hello"):len(), 5, "len as a method")
eq(string.sub("hello", 2, 4), "ell", "sub")
eq(string.sub("hello", -3), "llo", "sub from the end")
eq(string.sub("hello", 0), "hello", "sub from 0")
eq(string.sub("hello", 4, 2), "", "sub empty range")
eq(string.sub("hello", 2, 100), "ello", "sub past the end")
eq(string.sub("hello", -100, 2), "he", "sub before the start")
eq(string.upper("abC1é"), "ABC1é", "upper leaves other bytes")
eq(string.lower("ABc"), "abc", "lower")
eq(string.rep("ab", 3), "ababab", "rep")
eq(string.rep("ab", 0), "", "rep zero")
eq(string.rep("ab", -1), "", "rep negative")
eq(string.byte("A"), 65, "byte")
eq(string.byte("ABC", 2), 66, "byte at a position")
eq(string.byte("ABC", -1), 67, "byte from the end")
eq(string.byte("ABC", 10), nil, "byte out of range")
eq(string.byte("\255"), 255, "byte is unsigned")
eq(string.char(72, 105), "Hi", "char")
eq(string.char(), "", "char of nothing")
fails(function() string.char(256) end, "invalid value")
fails(function() string.len(L"wide") end, "string expected, got wstring")
fails(function() string.upper({}) end, "string expected, got table")
eq(string.len(123), 3, "numbers convert to strings")

-- find
eqall(pack(string.find("hello world", "wor")), {7, 9}, "plain find")
eqall(pack(string.find("hello", "l")), {3, 3}, "find one char")
eqall(pack(string.find("hello", "xyz")), {n = 1}, "find nothing")
eqall(pack(string.find("a.b", ".", 1, true)), {2, 2}, "find plain dot")
eqall(pack(string.find("a.b", "%.")), {2, 2}, "find escaped dot")
eqall(pack(string.find("hello", "l", -2)), {4, 4}, "find from the end")
eqall(pack(string.find("hello", "", 10)), {6, 5}, "find empty past the end")
eqall(pack(string.find("key=val", "(%w+)=(%w+)")), {1, 7, "key", "val"}, "find captures")
eqall(pack(string.find("abc", "()b()")), {2, 2, 2, 3}, "position captures")
eqall(pack(string.find("  x", "^%s*")), {1, 2}, "anchored find")
eqall(pack(string.find("ab", "^b")), {n = 1}, "anchor fails")
eqall(pack(string.find("THE (quick) fox", "%((%a+)%)")), {5, 11, "quick"}, "find in brackets")
eqall(pack(string.find("f(a(b)c)", "%b()")), {2, 8}, "balanced")
eqall(pack(string.find("a\0b", "%z")), {2, 2}, "zero class")
eqall(pack(string.find("x1y22", "%d+$")), {4, 5}, "end anchor")
fails(function() string.find("a", "%") end, "malformed pattern (ends with `%')")
fails(function() string.find("a", "[a") end, "malformed pattern (missing `]')")
fails(function() string.find("a", "(a") end, "unfinished capture")
fails(function() string.find("a", "%a)") end, "invalid pattern capture")
fails(function() string.find("a", "%b") end, "unbalanced pattern")
fails(function() string.find("aa", "(a)%2") end, "invalid capture index")

-- gfind
do
  local words = {}
  for w in string.gfind("one two  three", "%a+") do table.insert(words, w) end
  eq(table.concat(words, ","), "one,two,three", "gfind words")
  local pairs_ = {}
  for k, v in string.gfind("a=1, b=2", "(%w+)=(%w+)") do table.insert(pairs_, k .. v) end
  eq(table.concat(pairs_, ","), "a1,b2", "gfind captures")
  local n = 0
  for e in string.gfind("abc", "x*") do n = n + 1 end
  eq(n, 4, "gfind of empty matches moves on")
end

-- gsub
eqall(pack(string.gsub("hello world", "o", "0")), {"hell0 w0rld", 2}, "gsub")
eqall(pack(string.gsub("hello", "l", "L", 1)), {"heLlo", 1}, "gsub with a limit")
fails(function() string.gsub("abc", "%w", "%1") end, "invalid capture index", "%1 needs a capture")
eqall(pack(string.gsub("abc", "(%w)", "%1%1")), {"aabbcc", 3}, "gsub repeats a capture")
eqall(pack(string.gsub("key=val", "(%w+)=(%w+)", "%2=%1")), {"val=key", 1}, "gsub swaps captures")
eqall(pack(string.gsub("abc", "", "-")), {"-a-b-c-", 4}, "gsub empty pattern")
eqall(pack(string.gsub("abc", "^a", "x")), {"xbc", 1}, "gsub anchored")
eqall(pack(string.gsub("100%", "%%", " percent")), {"100 percent", 1}, "gsub of a percent sign")
eqall(pack(string.gsub("a b", "%s", "%%")), {"a%b", 1}, "gsub escaped percent in the replacement")
eqall(pack(string.gsub("x", "x", 5)), {"5", 1}, "gsub with a number")
fails(function() string.gsub("$x", "%$(%w+)", {x = 1}) end, "string or function expected", "a table replacement")
eqall(pack(string.gsub("abc", "%w", function(c) return string.upper(c) .. "." end)), {"A.B.C.", 3},
      "gsub with a function")
eqall(pack(string.gsub("abc", "%w", function(c) if c == "b" then return nil end return c end)), {"ac", 3},
      "a nil result removes the match")
eqall(pack(string.gsub("abc", "b", function() return L"w" end)), {"ac", 1}, "a wide result removes the match")
eqall(pack(string.gsub("abc", "b", function() return 7 end)), {"a7c", 1}, "a number result is text")
eqall(pack(string.gsub("ab cd", "%w+", function(w) return (string.gsub(w, "(%w)", "%1%1")) .. string.format("%d", 1) end)),
      {"aabb1 ccdd1", 2}, "a replacement function that builds texts of its own")
fails(function() string.gsub("abc", "b", function() error("replacement broke") end) end, "replacement broke")
eqall(pack(string.gsub("after", "t", "T")), {"afTer", 1}, "gsub after a replacement function raised an error")
fails(function() string.gsub("abc", "b", L"w") end, "string or function expected")
fails(function() string.gsub("abc", "b") end, "string or function expected")
fails(function() string.gsub("abc", "(b)", "%3") end, "invalid capture index")

-- joined and built strings are interned: one text, one key
local long = string.rep("x", 150)
local keys = {}
keys[long] = "rep"
eq(keys[string.rep("x", 50) .. string.rep("x", 100)], "rep", "a long join finds the key of the same text")
eq(keys[string.rep("x", 70) .. "" .. string.rep("x", 80) .. ""], "rep", "empty pieces in a long join")
eq(keys[string.rep("x", 149) .. "y"], nil, "a long join of another text is another key")
eq(keys[string.rep("x", 100) .. 12345], nil, "a long join with a number is another key")
eq(string.rep("x", 100) .. 12345, string.rep("x", 100) .. "12345", "a number piece in a long join")
eq(keys[table.concat({string.rep("x", 75), string.rep("x", 75)})], "rep", "table.concat finds the key of the same text")
eq(keys[table.concat({string.rep("x", 75), string.rep("x", 74)}, "x")], "rep", "with a separator")
local made = {}
for i = 1, 40 do made[table.concat({"k", i}, "-")] = i end
eq(made["k-7"], 7, "short table.concat results are the interned strings")
eq(made[table.concat({"k", 40}, "-")], 40, "the same table.concat twice gives the same key")
-- the string table grows while many strings are made and shrinks at the collections after they go
local byname = {}
for i = 1, 6000 do byname["s" .. i] = i end
local few = {}
for i = 1, 6000, 500 do few[string.sub("xs" .. i, 2)] = i end
byname = nil
for _ = 1, 3 do collectgarbage() end
local found = 0
for i = 1, 6000, 500 do
  if few["s" .. i] == i then found = found + 1 end
end
eq(found, 12, "strings kept through the string table's growth and shrinking are found by their text")

-- case conversion of every byte, at every position of a word
local bytes, uppers, lowers = {}, {}, {}
for c = 0, 255 do
  table.insert(bytes, string.char(c))
  table.insert(uppers, string.char((c >= 97 and c <= 122) and c - 32 or c))
  table.insert(lowers, string.char((c >= 65 and c <= 90) and c + 32 or c))
end
local all, allupper, alllower = table.concat(bytes), table.concat(uppers), table.concat(lowers)
for shift = 0, 7 do
  eq(string.upper(string.sub(all, shift + 1)), string.sub(allupper, shift + 1), "upper of every byte, from " .. shift)
  eq(string.lower(string.sub(all, shift + 1)), string.sub(alllower, shift + 1), "lower of every byte, from " .. shift)
end
eq(string.upper(string.rep("aZ{`@\128", 60)), string.rep("AZ{`@\128", 60), "upper of a long text")
