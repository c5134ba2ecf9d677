-- A map of sparse numeric keys: inserts, hits and misses in the hash part.
local n = tonumber(arg[1]) or 300000
local t = {}
for i = 1, n do t[i * 16] = i end
local sum, misses = 0, 0
for r = 1, 3 do
  for i = 1, n do
    sum = sum + t[i * 16]
    if t[i * 16 + 1] == nil then misses = misses + 1 end
  end
end
print(sum, misses)
