-- Creating closures and calling them.
local n = tonumber(arg[1]) or 2000000
local sum = 0
for i = 1, n do
  local f = function(x) return x + i end
  sum = sum + f(1)
end
print(sum)
