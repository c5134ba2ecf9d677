-- Resuming and yielding.
local n = tonumber(arg[1]) or 3000000
local co = coroutine.wrap(function()
  local k = 0
  while true do k = k + 1; coroutine.yield(k) end
end)
local sum = 0
for i = 1, n do sum = sum + co() end
print(sum)
