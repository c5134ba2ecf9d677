-- The main menu: the menu music and greeting, a career or an endless shift in a restaurant of the
-- player's choice, the high scores, or leave.
local kFont = { "fonts/komikaaxis.mvec", 22, Color(72, 40, 16) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }

local function MenuButton(name, y, command)
	return Button { name = name, label = name, font = kFont, graphics = kButtonGraphics, type = kPush,
		x = kCenter, y = y, w = 200, h = 52, command = command }
end

DebugOut("main menu")
MakeDialog {
	MainMenu {
		name = "mainmenu", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Bitmap { name = "menubackground", image = "ui/screens/menubackground", x = 0, y = 0 },
		Bitmap { name = "logo", image = "ui/screens/logo", x = kCenter, y = 30 },
		Text { name = "welcome", font = kFont, x = kCenter, y = 200, w = 500, h = 30, flags = kHAlignCenter + kVAlignCenter },
		MenuButton("changeplayer", 235, function() DoModal("scripts/chooseplayer.lua") end),
		MenuButton("play", 290, function()
			SetCurrentGameMode(0)
			SwapToModal("scripts/chooserestaurant.lua")
		end),
		MenuButton("endlessshift", 350, function()
			SetCurrentGameMode(1)
			SwapToModal("scripts/chooserestaurant.lua")
		end),
		MenuButton("highscores", 410, function() DoModal("scripts/highscores.lua") end),
		MenuButton("quit", 470, function() CloseWindow("quit") end),
	},
}
