-- Raises an error on line 3 for the tests of the exit code and message.
local x = 1
error("deliberate")
