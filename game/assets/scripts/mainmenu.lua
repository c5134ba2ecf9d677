-- The main menu: start a game or leave.
DebugOut("main menu")
MakeDialog {
	Bitmap { name = "menubackground", image = "ui/screens/menubackground", x = 0, y = 0 },
	Button { name = "play", label = "play", x = kCenter, y = 300, w = 200, h = 50, type = kPush,
		command = function() SwapToModal("scripts/game.lua") end },
	Button { name = "quit", label = "quit", x = kCenter, y = 380, w = 200, h = 50, type = kPush,
		command = function() CloseWindow("quit") end },
}
