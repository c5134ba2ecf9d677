-- gsub and find over a line of text.
local n = tonumber(arg[1]) or 400000
local line = "the quick brown fox jumps over the lazy dog 12345"
local total = 0
for i = 1, n do
  local s, k = string.gsub(line, "o", "0")
  local a, b = string.find(line, "lazy", 1, true)
  local c = string.find(line, "%d+")
  total = total + k + a + c
end
print(total)
