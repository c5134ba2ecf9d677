-- The level-over panel: the counts fly in, the expert stamp lands, then the buttons that fit the
-- result. "continue" (a passed level) first offers the upgrade picker, then goes on to the next
-- level; "tryagain" restarts the level, which takes back every upgrade, so it offers none; "quit"
-- records an endless score and goes back to the main menu.
local kFont = { "fonts/komikaaxis.mvec", 20, Color(72, 40, 16) }
-- The title sits in the panel's title band, light on its red.
local kBandFont = { "fonts/komikaaxis.mvec", 26, Color(255, 246, 224) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }
local kLeft = kHAlignLeft + kVAlignCenter
local kRight = kHAlignRight + kVAlignCenter
-- The buttons' row, under the napkin doodle (the panel centres the ones it shows).
local kButtonsY = 434

-- A label and its value, the values' column ending left of the expert stamp.
local function Row(label, name, y)
	return function()
		Text { name = name .. "label", label = label, font = kFont, x = 50, y = y, w = 220, h = 30, flags = kLeft }()
		Text { name = name, font = kFont, x = 270, y = y, w = 100, h = 30, flags = kRight }()
	end
end

local function Choice(name, command)
	return Button { name = name, label = name, font = kFont, graphics = kButtonGraphics, type = kPush,
		x = kCenter, y = kButtonsY, w = 200, h = 52, command = command }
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
			name = "leveloverbackground", image = "ui/screens/leveloverbackground", x = kCenter, y = 40,
			Text { name = "levelovertitle", label = "levelovertitle", font = kBandFont, x = 54, y = 2, w = 424, h = 36,
				flags = kHAlignCenter + kVAlignCenter },
			Row("levellabel", "level", 48),
			Row("servedlabel", "served", 80),
			Row("lostlabel", "lost", 112),
			Row("levelscorelabel", "levelscore", 144),
			Row("scorelabel", "score", 176),
			-- Right of the values, clear of every number.
			Bitmap { name = "expert", image = "ui/screens/expert", x = 392, y = 56 },
			Text { name = "levelinfo", font = kFont, x = 160, y = 216, w = 360, h = 60, flags = kHAlignCenter + kVAlignTop },
			Bitmap { name = "mabowin", image = "ui/screens/mabowin", x = 30, y = 222 },
			Bitmap { name = "mabolose", image = "ui/screens/mabolose", x = 30, y = 222 },
			-- The level places its doodle centred on (370, 355), above the buttons' row.
			Bitmap { name = "napkindoodle", x = 320, y = 280 },
			Choice("continue", Continue),
			Choice("tryagain", function() RestartLevel() end),
			Choice("quit", Quit),
		},
		-- The portal build offers no second try (the level-over code keeps what this hides).
		function() HideTryAgain() end,
	},
}
