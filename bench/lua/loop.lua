-- A numeric loop with arithmetic.
local n = tonumber(arg[1]) or 10000000
local sum = 0
for i = 1, n do sum = sum + i * 2 - 1 end
print(sum)
