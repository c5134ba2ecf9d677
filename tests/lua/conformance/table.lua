-- Table library: concat, foreach, foreachi, getn, setn, insert, remove, sort.
require "harness"

-- concat
eq(table.concat({1, 2, 3}), "123", "concat")
eq(table.concat({"a", "b", "c"}, ", "), "a, b, c", "concat with a separator")
eq(table.concat({"a", "b", "c", "d"}, "-", 2, 3), "b-c", "concat of a range")
eq(table.concat({}, "x"), "", "concat of nothing")
eq(table.concat({1.5, "x"}), "1.5x", "numbers join as text")
-- pieces and separators of every length around the word sizes the copy goes by
do
  local digits = "0123456789abcdefghij"
  for n = 0, 20 do
    local piece, sep = string.sub(digits, 1, n), string.sub(digits, 21 - n)
    local t, joined = {}, ""
    for i = 1, 3 do
      t[i] = piece .. i
      joined = joined .. (i > 1 and sep or "") .. t[i]
    end
    eq(table.concat(t, sep), joined, "concat of pieces of " .. n + 1 .. " bytes")
  end
end
fails(function() table.concat({1, {}, 3}) end, "table contains non-strings")
fails(function() table.concat({"a", L"w"}) end, "table contains non-strings")

-- getn and setn
eq(table.getn({1, 2, 3}), 3, "getn")
eq(table.getn({n = 7}), 7, "getn from the n field")
do  -- the count stops at the first nil, in the array part or beyond it in the hash part
  local holes = {1, 2, nil, 4}
  eq(table.getn(holes), 2, "getn stops at the first hole")
  eq(table.getn({nil, 2}), 0, "getn of a table that starts with a hole")
  local spill = {1, 2}
  spill[4] = 4
  spill[3] = 3
  spill[6] = 6
  eq(table.getn(spill), 4, "getn counts on into the hash part")
  local hashed = {}
  for i = 10, 1, -1 do hashed[i] = i end
  eq(table.getn(hashed), 10, "getn of keys filled from the top")
end
do
  local t = {}
  table.setn(t, 5)
  eq(table.getn(t), 5, "setn")
  eq(rawget(t, "n"), nil, "setn keeps n out of the table")
end

-- insert and remove
do
  local t = {1, 2, 3}
  table.insert(t, 4)
  table.insert(t, 1, 0)
  eq(table.concat(t, ","), "0,1,2,3,4", "insert")
  eq(table.remove(t), 4, "remove the last")
  eq(table.remove(t, 1), 0, "remove the first")
  eq(table.concat(t, ","), "1,2,3", "after removes")
  eq(table.getn(t), 3, "size after removes")
  eq(table.remove({}), nil, "remove from an empty table")
  local g = {}
  table.insert(g, 3, "x")
  eq(table.getn(g), 3, "insert beyond the end grows the size")
end

-- foreach and foreachi
do
  local sum = 0
  table.foreachi({5, 6, 7}, function(i, v) sum = sum + i * v end)
  eq(sum, 38, "foreachi")
  eq(table.foreachi({5, 6, 7}, function(i, v) if v == 6 then return i end end), 2, "foreachi stops on a result")
  local keys = 0
  table.foreach({a = 1, b = 2, 3}, function(k, v) keys = keys + 1 end)
  eq(keys, 3, "foreach")
  eq(table.foreach({a = 1}, function(k, v) return k .. v end), "a1", "foreach stops on a result")
end

-- sort
do
  local function sorted(t, cmp)
    table.sort(t, cmp)
    return table.concat(t, " ")
  end
  eq(sorted({5, 2, 8, 1, 9, 3}), "1 2 3 5 8 9", "sort numbers")
  eq(sorted({"pear", "apple", "fig"}), "apple fig pear", "sort strings")
  eq(sorted({5, 2, 8, 1}, function(a, b) return a > b end), "8 5 2 1", "sort with an order function")
  eq(sorted({}), "", "sort empty")
  eq(sorted({1}), "1", "sort one")
  eq(sorted({2, 1}), "1 2", "sort two")
  eq(sorted({3, 1, 2}), "1 2 3", "sort three")
  local ok = true
  local r = {}
  for i = 1, 500 do r[i] = 501 - i end
  table.sort(r)
  for i = 1, 500 do if r[i] ~= i then ok = false end end
  check(ok, "sort a reversed list")
  local objs = {}
  for i = 1, 50 do objs[i] = {key = 51 - i} end
  table.sort(objs, function(a, b) return a.key < b.key end)
  ok = true
  for i = 1, 50 do if objs[i].key ~= i then ok = false end end
  check(ok, "sort records")
  -- an order function that moves the stack (by recursing deeply) and grows the table's hash part
  local function depth(n) if n == 0 then return 0 end return 1 + depth(n - 1) end
  local grown, calls = {}, 0
  for i = 1, 300 do grown[i] = (i * 37) & 127 end
  table.sort(grown, function(a, b)
    calls = calls + 1
    if (calls & 7) == 0 then depth(200 + (calls & 255)); grown["k" .. calls] = calls end
    return a < b
  end)
  ok = true
  for i = 2, 300 do if grown[i - 1] > grown[i] then ok = false end end
  check(ok, "sort with an order function that moves the stack and grows the table")
  fails(function() table.sort({3, 1, 2}, function(a, b) error("order broke") end) end, "order broke")
  fails(function() table.sort({1, "x", 2}) end, "attempt to compare")
  fails(function() table.sort({3, 2, 1, 5, 4, 7, 6, 9, 8}, function(a, b) return true end) end,
        "invalid order function for sorting")
  fails(function() table.sort({1}, 5) end, "function expected")
end

-- tables that grow, shrink and empty their array parts give back every byte they were counted
do
  collectgarbage()
  local before = gcinfo()
  local keep = {}
  for i = 1, 4000 do
    local grown, shrunk, emptied, full = {i, i}, {1, 2, 3, 4, 5, 6, 7, 8}, {i}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
    for k = 3, 40 do grown[k] = k end  -- the array part outgrows the constructor's
    for k = 2, 8 do shrunk[k] = nil end
    for k = 1, 8 do shrunk["k" .. k] = k end  -- the rehash keeps a smaller array part
    emptied[1] = nil
    emptied.x = 1  -- and here none
    keep[i] = {grown, shrunk, emptied, full}
  end
  local ok = true
  for i = 1, 4000 do
    local grown, shrunk, emptied, full = unpack(keep[i])
    if grown[1] ~= i or grown[2] ~= i or grown[40] ~= 40 or table.getn(grown) ~= 40 then ok = false end
    if shrunk[1] ~= 1 or shrunk[2] ~= nil or shrunk.k8 ~= 8 then ok = false end
    if emptied[1] ~= nil or emptied.x ~= 1 or full[12] ~= 12 then ok = false end
  end
  check(ok, "array parts keep their items as they move")
  keep = nil
  collectgarbage()
  eq(gcinfo(), before, "the count after the tables are collected")
end
