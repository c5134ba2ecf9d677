-- A numeric loop with arithmetic.
local n = tonumber(arg[1]) or 10000000
local sum = 0
for i = 1, n do sum = sum + i - 3 end
print(sum)
