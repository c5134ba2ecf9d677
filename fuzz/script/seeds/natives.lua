-- Natives with odd arguments, windows with odd tables, messages and coroutines.
SetCurrentGameMode("1") SetMute(1) CreateNewUser(5) IsNameInUse({}) SetCurrentDifficulty()
SetCurrentRestaurant(1e300) SetCurrentDifficulty(-1/0) DeleteUser(0/0)
MakeDialog { Window { name = "w", x = kMax, y = -kMax, w = 1e9, h = -5,
  Text { name = "t", label = "%1%", font = { "none.mvec", -3 }, x = kCenter, w = kMax },
  Button { name = "b", type = 99, graphics = { 1, 2 }, command = 5 },
  Bitmap { name = "p", image = "ui/screens/logo", x = 0/0 } } }
local m = HandleGetMessage and HandleGetMessage()
return function() while true do local msg = HandleGetMessage(); coroutine.yield(msg) end end
