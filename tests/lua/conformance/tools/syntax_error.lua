-- A syntax error for the compiler test.
local = 1
