-- The script's arguments arrive in the global table arg.
assert(arg.n == 2, "two arguments")
assert(arg[1] == "one" and arg[2] == "two", "argument values")
assert(string.find(arg[0], "args.lua$"), "arg[0] is the script")
