-- A float loop: the points of a grid inside the Mandelbrot set.
local n = tonumber(arg[1]) or 500
local maxiter = 50
local inside, steps = 0, 0
for y = 0, n - 1 do
  local ci = 2 * y / n - 1
  for x = 0, n - 1 do
    local cr = 2.5 * x / n - 2
    local zr, zi, k = 0, 0, 0
    while k < maxiter do
      local zr2, zi2 = zr * zr, zi * zi
      if zr2 + zi2 > 4 then break end
      zi = 2 * zr * zi + ci
      zr = zr2 - zi2 + cr
      k = k + 1
    end
    if k == maxiter then inside = inside + 1 end
    steps = steps + k
  end
end
print(inside, steps)
