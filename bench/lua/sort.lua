-- table.sort of numbers, and of strings with an order function.
local n = tonumber(arg[1]) or 200000
local state = 1
local function random15()
  state = (state * 214013 + 2531011) & 4294967295
  return (state >> 16) & 32767
end
local numbers, words = {}, {}
for i = 1, n do
  numbers[i] = random15() * 32768 + random15()
  words[i] = "w" .. random15()
end
table.sort(numbers)
table.sort(words, function(a, b) return a > b end)
print(numbers[1], numbers[n], words[1], words[n])
