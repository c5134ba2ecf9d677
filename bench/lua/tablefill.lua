-- Filling an array and summing it.
local n = tonumber(arg[1]) or 2000000
local t = {}
for i = 1, n do t[i] = i end
local sum = 0
for i = 1, n do sum = sum + t[i] end
print(sum)
