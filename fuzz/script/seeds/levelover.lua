-- The level-over panel: the counts fly in, the expert stamp lands, then the buttons that fit the
-- result. "continue" (a passed level) first offers the upgrade picker, then goes on to the next
-- level; "tryagain" restarts the level, which takes back every upgrade, so it offers none; "quit"
-- records an endless score and goes back to the main menu.
local kFont = { "fonts/komikaaxis.mvec", 20, Color(72, 40, 16) }
local kTitleFont = { "fonts/komikaaxis.mvec", 28, Color(150, 30, 20) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }
local kLeft = kHAlignLeft + kVAlignCenter
local kRight = kHAlignRight + kVAlignCenter

local function Row(label, name, y)
	return function()
		Text { name = name .. "label", label = label, font = kFont, x = 60, y = y, w = 240, h = 30, flags = kLeft }()
		Text { name = name, font = kFont, x = 300, y = y, w = 140, h = 30, flags = kRight }()
	end
end

-- A button's command cannot wait for a screen to close, so the picker's own "continue" goes on to
-- the next level when the flag is set.
local function Continue()
	gNextLevelAfterUpgrade = true
	PushModal("scripts/upgradepicker.lua")
	ReadFile("scripts/upgradepicker.lua")
end

local function Quit()
	LogHighScore()
	DoPopModal()
	CloseWindow("menu")
end

DebugOut("level over")
MakeDialog {
	LevelOver {
		name = "leveloverwin", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Bitmap {
			name = "leveloverbackground", image = "ui/screens/leveloverbackground", x = kCenter, y = 70,
			Text { name = "level", font = kTitleFont, x = 20, y = 40, w = 500, h = 34, flags = kHAlignCenter + kVAlignCenter },
			Row("servedlabel", "served", 80),
			Row("lostlabel", "lost", 115),
			Row("levelscorelabel", "levelscore", 150),
			Row("scorelabel", "score", 185),
			Text { name = "levelinfo", font = kFont, x = 160, y = 225, w = 360, h = 60, flags = kHAlignCenter + kVAlignTop },
			Bitmap { name = "mabowin", image = "ui/screens/mabowin", x = 30, y = 236 },
			Bitmap { name = "mabolose", image = "ui/screens/mabolose", x = 30, y = 236 },
			Bitmap { name = "napkindoodle", x = 320, y = 280 },
			Bitmap { name = "expert", image = "ui/screens/expert", x = 400, y = 70 },
			Button { name = "continue", label = "continue", font = kFont, graphics = kButtonGraphics, type = kPush,
				x = kCenter, y = 396, w = 200, h = 52,
				command = Continue },
			Button { name = "tryagain", label = "tryagain", font = kFont, graphics = kButtonGraphics, type = kPush,
				x = 60, y = 396, w = 200, h = 52,
				command = function() RestartLevel() end },
			Button { name = "quit", label = "quit", font = kFont, graphics = kButtonGraphics, type = kPush,
				x = 280, y = 396, w = 200, h = 52,
				command = Quit },
		},
		-- The portal build offers no second try (the level-over code keeps what this hides).
		function() HideTryAgain() end,
	},
}
