-- string.format with integers, text and fractions.
local n = tonumber(arg[1]) or 500000
local format = string.format
local total = 0
for i = 1, n do
  total = total + string.len(format("%d:%s:%.2f", i, "name", i / 4))
end
print(total)
