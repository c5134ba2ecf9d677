-- The concatenation operator in a loop: short joins and a growing string.
local n = tonumber(arg[1]) or 1000000
local total = 0
for i = 1, n do
  local s = "item" .. i .. ":" .. "x"
  total = total + string.len(s)
end
local acc = ""
for i = 1, n / 50 do acc = acc .. "ab" end
print(total + string.len(acc))
