-- The level intro: the level's description and goals on a panel that slides in from above;
-- "letsplay" starts the level clock and slides the panel away.
local kFont = { "fonts/komikaaxis.mvec", 20, Color(72, 40, 16) }
-- The title sits in the panel's title band, light on its red.
local kBandFont = { "fonts/komikaaxis.mvec", 24, Color(255, 246, 224) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }

DebugOut("level intro")
MakeDialog {
	LevelIntro {
		name = "levelintrowin", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Bitmap {
			name = "introbackground", image = "ui/screens/introbackground", x = kCenter, y = 80,
			Text { name = "introtitle", label = "introtitle", font = kBandFont, x = 52, y = 2, w = 408, h = 36,
				flags = kHAlignCenter + kVAlignCenter },
			Text { name = "careerintro", font = kFont, x = 50, y = 56, w = 420, h = 176,
				flags = kHAlignCenter + kVAlignTop },
			Text { name = "endlessshiftintro", label = "endlessshiftintro", font = kFont, x = 50, y = 56, w = 420, h = 176,
				flags = kHAlignCenter + kVAlignTop },
			Text { name = "goal", font = kFont, x = 50, y = 240, w = 420, h = 30, flags = kHAlignCenter + kVAlignCenter },
			Text { name = "expert", font = kFont, x = 50, y = 275, w = 420, h = 30, flags = kHAlignCenter + kVAlignCenter },
			Button { name = "letsplay", label = "letsplay", font = kFont, graphics = kButtonGraphics, type = kPush,
				x = kCenter, y = 330, w = 200, h = 52,
				command = function() PauseGame(false) end },
		},
	},
}
