-- table.sort of numbers with a comparison function.
local n = tonumber(arg[1]) or 200000
local state = 1
local numbers = {}
for i = 1, n do
  state = (state * 214013 + 2531011) & 4294967295
  numbers[i] = state >> 8
end
table.sort(numbers, function(a, b) return a > b end)
print(numbers[1], numbers[n >> 1], numbers[n])
