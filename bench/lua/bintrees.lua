-- Binary trees: allocating, walking and dropping many small tables.
local maxdepth = tonumber(arg[1]) or 16
local mindepth = 4
if maxdepth < mindepth + 2 then maxdepth = mindepth + 2 end
local function make(d)
  if d == 0 then return {} end
  return {make(d - 1), make(d - 1)}
end
local function check(t)
  if t[1] then return 1 + check(t[1]) + check(t[2]) end
  return 1
end
print(maxdepth + 1, check(make(maxdepth + 1)))
local long = make(maxdepth)
for d = mindepth, maxdepth, 2 do
  local iterations = 1 << (maxdepth - d + mindepth)
  local sum = 0
  for i = 1, iterations do sum = sum + check(make(d)) end
  print(d, iterations, sum)
end
print(maxdepth, check(long))
