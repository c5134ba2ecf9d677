local s = [[long
[[nested]] ]] .. "\65\x42\n" -- c
--[[ block ]] local t = {x = 1, [2] = 3; "a"} for k, v in pairs(t) do local w = L"\x263a" .. k end return s, string.format("%q", s)