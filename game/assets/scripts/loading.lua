-- The loading screen: the walking figure while the game's animations load. The pre-loader
-- closes this screen itself once everything is loaded.
local kFont = { "fonts/komikaaxis.mvec", 28, Color(72, 40, 16) }

MakeDialog {
	-- The bare wall: the walking figure is the only one on it.
	Bitmap { name = "loadingbackground", image = "ui/screens/backdrop", x = 0, y = 0 },
	Text { name = "loadingtext", label = "loading", font = kFont, x = 0, y = 440, w = kMax, h = 44,
		flags = kHAlignCenter + kVAlignCenter },
	PreLoader { name = "preloader", x = 0, y = 0, w = kMax, h = kMax },
}
