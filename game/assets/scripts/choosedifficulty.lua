-- The difficulty choice over the restaurant chooser: a choice starts the game in the chooser's
-- place; "back" returns to the pictures.
local kFont = { "fonts/komikaaxis.mvec", 22, Color(72, 40, 16) }
-- The title sits in the panel's title band, light on its red.
local kBandFont = { "fonts/komikaaxis.mvec", 24, Color(255, 246, 224) }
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
-- A dialog over the dimmed chooser, low enough to cover the chooser's own "back".
MakeDialog {
	Bitmap { name = "difficultydim", image = "ui/screens/dim", x = 0, y = 0 },
	Bitmap {
		name = "difficultybackground", image = "ui/screens/dialog", x = kCenter, y = 212,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Text { name = "difficultytitle", label = "choosedifficulty", font = kBandFont, x = 42, y = 2, w = 328, h = 36,
			flags = kHAlignCenter + kVAlignCenter },
		Choice("easy", 0, 70),
		Choice("medium", 1, 130),
		Choice("hard", 2, 190),
		Button { name = "back", label = "back", font = kFont, graphics = kButtonGraphics, type = kPush,
			x = kCenter, y = 270, w = 200, h = 52, command = function() DoPopModal() end },
	},
}
