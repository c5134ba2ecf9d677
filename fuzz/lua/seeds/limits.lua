-- Runs that catch the limit errors: the limits still end them.
while true do
  pcall(function() while true do end end)
  pcall(function() local t, n = {}, 0 while true do n = n + 1 t[n] = {} end end)
end
