-- Checks shared by the conformance scripts. A failing check raises an error
-- that names the case and the caller's line, so the script stops with exit code 1.

local function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) == "wstring" then return string.format("%Q", v) end
  return tostring(v)
end

function check(cond, what)
  if not cond then error("check failed: " .. (what or "?"), 2) end
end

function eq(got, want, what)
  if type(got) ~= type(want) or got ~= want then
    error((what or "value") .. ": expected " .. show(want) .. ", got " .. show(got), 2)
  end
end

-- Checks a list of results against a list of expected values.
function eqall(got, want, what)
  local n = math_max(table.getn(got), table.getn(want))
  for i = 1, n do
    if type(got[i]) ~= type(want[i]) or got[i] ~= want[i] then
      error((what or "results") .. " #" .. i .. ": expected " .. show(want[i]) .. ", got " .. show(got[i]), 2)
    end
  end
end

function math_max(a, b)
  if a > b then return a end
  return b
end

-- Runs f expecting an error whose message contains text (plainly).
function fails(f, text, what)
  local ok, msg = pcall(f)
  if ok then error((what or text) .. ": no error raised", 2) end
  if type(msg) ~= "string" or not string.find(msg, text, 1, true) then
    error((what or text) .. ": wrong error: " .. show(msg), 2)
  end
end

-- All results of a call as a table (with n).
function pack(...)
  return arg
end

return true
