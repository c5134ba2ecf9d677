-- The intro of a tutorial level: how to serve, on the same sliding panel as every level intro.
local kFont = { "fonts/komikaaxis.mvec", 18, Color(72, 40, 16) }
-- The title sits in the panel's title band, light on its red.
local kBandFont = { "fonts/komikaaxis.mvec", 24, Color(255, 246, 224) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }

DebugOut("tutorial intro")
MakeDialog {
	LevelIntro {
		name = "levelintrowin", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Bitmap {
			name = "introbackground", image = "ui/screens/introbackground", x = kCenter, y = 80,
			Text { name = "introtitle", label = "tutorialtitle", font = kBandFont, x = 52, y = 2, w = 408, h = 36,
				flags = kHAlignCenter + kVAlignCenter },
			Text { name = "tutorialtext", label = "tutorialintro", font = kFont, x = 50, y = 62, w = 420, h = 110,
				flags = kHAlignCenter + kVAlignTop },
			Text { name = "careerintro", font = kFont, x = 50, y = 185, w = 420, h = 50,
				flags = kHAlignCenter + kVAlignTop },
			Text { name = "endlessshiftintro", x = 50, y = 185, w = 420, h = 50, font = kFont },
			Text { name = "goal", font = kFont, x = 50, y = 240, w = 420, h = 30, flags = kHAlignCenter + kVAlignCenter },
			Text { name = "expert", font = kFont, x = 50, y = 275, w = 420, h = 30, flags = kHAlignCenter + kVAlignCenter },
			Button { name = "letsplay", label = "letsplay", font = kFont, graphics = kButtonGraphics, type = kPush,
				x = kCenter, y = 330, w = 200, h = 52,
				command = function() PauseGame(false) end },
		},
	},
}
