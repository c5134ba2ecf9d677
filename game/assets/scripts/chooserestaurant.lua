-- The restaurant chooser: five pictures; a click stores the restaurant and opens the difficulty
-- choice (the chooser window does both and draws the sparkle under the pointer).
local kFont = { "fonts/komikaaxis.mvec", 22, Color(72, 40, 16) }
local kTitleFont = { "fonts/komikaaxis.mvec", 28, Color(255, 246, 224) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }

local kNameFont = { "fonts/komikaaxis.mvec", 18, Color(72, 40, 16) }

-- The five restaurants are branches of one diner, each on its own street.
local function Picture(n, x, y)
	return Bitmap { name = "r" .. n, image = "ui/screens/r" .. n, x = x, y = y, w = 150, h = 110 }
end

-- The street's name under picture n (label: its string-table entry).
local function Street(n, label, x, y)
	return Text { name = "r" .. n .. "street", label = label, font = kNameFont, x = x - 20, y = y + 114,
		w = 190, h = 28, flags = kHAlignCenter + kVAlignCenter }
end

DebugOut("choose restaurant")
-- Sized in pixels: reached through SwapToModal, whose cleared modal has no size to fill.
-- The background stands behind the chooser: the chooser draws the pictures itself, before its children.
MakeDialog {
	Bitmap { name = "menubackground", image = "ui/screens/backdrop", x = 0, y = 0 },
	ChooseRestaurant {
		name = "chooserestaurant", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		-- Light on the dark strip above the awning.
		Text { name = "choosetitle", label = "chooserestaurant", font = kTitleFont, x = kCenter, y = 8, w = 600, h = 44,
			flags = kHAlignCenter + kVAlignCenter },
		Picture(1, 60, 120), Picture(2, 310, 120), Picture(3, 560, 120),
		Picture(4, 185, 320), Picture(5, 435, 320),
		Street(1, "restaurant1", 60, 120), Street(2, "restaurant2", 310, 120), Street(3, "restaurant3", 560, 120),
		Street(4, "restaurant4", 185, 320), Street(5, "restaurant5", 435, 320),
		Button { name = "back", label = "back", font = kFont, graphics = kButtonGraphics, type = kPush,
			x = kCenter, y = 520, w = 200, h = 52, command = function() CloseWindow("back") end },
	},
}
