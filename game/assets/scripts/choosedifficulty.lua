-- The difficulty choice over the restaurant chooser: a choice starts the game in the chooser's
-- place; "back" returns to the pictures.
local kFont = { "fonts/komikaaxis.mvec", 22, Color(72, 40, 16) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }

local function Start(difficulty)
	DebugOut("start with difficulty " .. difficulty)
	SetCurrentDifficulty(difficulty)
	DoPopModal()
	SwapToModal("scripts/game.lua")
end

local function Choice(name, difficulty, y)
	return Button { name = name, label = name, font = kFont, graphics = kButtonGraphics, type = kPush,
		x = kCenter, y = y, w = 200, h = 52, command = function() Start(difficulty) end }
end

DebugOut("choose difficulty")
MakeDialog {
	Bitmap {
		name = "difficultybackground", image = "ui/screens/dialog", x = kCenter, y = kCenter,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Text { name = "difficultytitle", label = "choosedifficulty", font = kFont, x = 0, y = 42, w = kMax, h = 36,
			flags = kHAlignCenter + kVAlignCenter },
		Choice("easy", 0, 90),
		Choice("medium", 1, 150),
		Choice("hard", 2, 210),
		Button { name = "back", label = "back", font = kFont, graphics = kButtonGraphics, type = kPush,
			x = kCenter, y = 290, w = 200, h = 52, command = function() DoPopModal() end },
	},
}
