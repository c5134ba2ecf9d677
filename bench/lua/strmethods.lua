-- Method calls on strings.
local n = tonumber(arg[1]) or 1000000
local s = "Hello, World"
local total = 0
for i = 1, n do
  total = total + s:len() + s:sub(2, 5):len() + s:byte(1) + s:upper():len()
end
print(total)
