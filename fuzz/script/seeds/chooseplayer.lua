-- The player chooser: up to ten players, and the buttons to manage them (this build keeps no
-- players of its own, so only "newplayer" shows).
local kFont = { "fonts/komikaaxis.mvec", 20, Color(72, 40, 16) }
local kButtonGraphics = { "ui/buttons/small_normal", "ui/buttons/small_down", "ui/buttons/small_hover" }

-- Two columns of five: even numbers on the left.
local function PlayerButton(i, column, row)
	return Button { name = "button" .. i, label = "#", font = kFont, graphics = kButtonGraphics, type = kRadio,
		x = 20 + 200 * column, y = 70 + 42 * row, w = 180, h = 40 }
end

local function Tool(name, x, y, command)
	return Button { name = name, label = name, font = kFont, graphics = kButtonGraphics, type = kPush,
		x = x, y = y, w = 120, h = 40, command = command }
end

MakeDialog {
	ChoosePlayerWindow {
		name = "chooseplayer", x = kCenter, y = kCenter, w = 420, h = 370,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Bitmap { name = "playerbackground", image = "ui/screens/dialog", x = 0, y = 0, w = kMax, h = kMax },
		Text { name = "playertitle", label = "chooseplayer", font = kFont, x = 0, y = 38, w = kMax, h = 30,
			flags = kHAlignCenter + kVAlignCenter },
		BeginGroup(),
		PlayerButton(0, 0, 0), PlayerButton(1, 1, 0), PlayerButton(2, 0, 1), PlayerButton(3, 1, 1),
		PlayerButton(4, 0, 2), PlayerButton(5, 1, 2), PlayerButton(6, 0, 3), PlayerButton(7, 1, 3),
		PlayerButton(8, 0, 4), PlayerButton(9, 1, 4),
		Tool("newplayer", 20, 280, function() CloseWindow("newplayer") end),
		Tool("editname", 150, 280, function() CloseWindow("editname") end),
		Tool("delete", 280, 280, function()
			DeleteUser(GetCurrentSelectedUser())
			SetPlayerChoices()
		end),
		Tool("chooseok", 150, 320, function()
			SetCurrentUser(GetCurrentSelectedUser())
			CloseWindow("ok")
		end),
	},
}
