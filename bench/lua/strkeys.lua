-- String-keyed inserts and lookups.
local n = tonumber(arg[1]) or 300000
local t = {}
for i = 1, n do t["key" .. i] = i end
local sum = 0
for r = 1, 3 do
  for i = 1, n do sum = sum + t["key" .. i] end
end
print(sum)
