-- Method calls through a metatable.
local n = tonumber(arg[1]) or 6000000
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({value = 0}, Counter) end
function Counter:add(k) self.value = self.value + k end
local c = Counter.new()
for i = 1, n do c:add(1) end
print(c.value)
