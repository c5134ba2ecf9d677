-- The loading screen: the walking figure while the game's animations load. The pre-loader
-- closes this screen itself once everything is loaded.
MakeDialog {
	Bitmap { name = "loadingbackground", image = "ui/screens/menubackground", x = 0, y = 0 },
	Text { name = "loadingtext", label = "loading", x = 0, y = 420, w = kMax, h = 40,
		flags = kHAlignCenter + kVAlignCenter },
	PreLoader { name = "preloader", x = 0, y = 0, w = kMax, h = kMax },
}
