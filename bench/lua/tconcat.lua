-- table.concat of many pieces.
local n = tonumber(arg[1]) or 300000
local total = 0
for r = 1, 5 do
  local t = {}
  for i = 1, n do t[i] = "w" .. i end
  total = total + string.len(table.concat(t, ","))
end
print(total)
