-- The upgrade choice between levels: three offers side by side; a click buys one, then
-- "continue" closes the screen (and, after a level, starts the next). The level screen fills the offers.
local kFont = { "fonts/komikaaxis.mvec", 18, Color(72, 40, 16) }
local kSmallFont = { "fonts/komikaaxis.mvec", 14, Color(72, 40, 16) }
-- The title sits in the panel's title band, light on its red.
local kBandFont = { "fonts/komikaaxis.mvec", 24, Color(255, 246, 224) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }
local kCentered = kHAlignCenter + kVAlignCenter
-- The picker's place on the screen: its panel's, so that the offers (drawn at the picker's own
-- points 200, 350, 500) stand centred on the screen.
local kLeft, kTop, kWidth, kHeight = 50, 50, 700, 500

-- An offer's name under its picture (the pictures are 120 pixels high, centred on y 175).
local function Offer(n, x)
	return Text { name = "item" .. n, font = kFont, x = x, y = 240, w = 150, h = 50, flags = kCentered }
end

-- A power-up's current level, shown under its name: six columns inside the panel's border.
local function Level(name, column)
	local x = 35 + 105 * column
	return function()
		Text { name = name .. "label", label = name, font = kSmallFont, x = x, y = 358, w = 105, h = 22,
			flags = kCentered }()
		Text { name = name, font = kSmallFont, x = x, y = 380, w = 105, h = 40, flags = kHAlignCenter + kVAlignTop }()
	end
end

-- Opened from the level-over panel, the picker closes itself at once so that the next level
-- finds that panel on top; opened from the level screen it simply closes.
local function Continue()
	if not gNextLevelAfterUpgrade then
		CloseWindow("continue")
		return
	end
	gNextLevelAfterUpgrade = nil
	DoPopModal()
	GoToNextLevel()
end

DebugOut("upgrade picker")
-- A screen of its own: the bare wall, then the panel, both behind the picker, which draws the
-- offers' pictures before its children.
MakeDialog {
	Bitmap { name = "upgradebackdrop", image = "ui/screens/backdrop", x = 0, y = 0 },
	Bitmap { name = "upgradebackground", image = "ui/screens/upgradebackground", x = kLeft, y = kTop },
	UpgradePicker {
		name = "upgradepicker", x = kLeft, y = kTop, w = kWidth, h = kHeight,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Text { name = "upgradetitle", label = "chooseupgrade", font = kBandFont, x = 70, y = 2, w = 552, h = 36,
			flags = kCentered },
		Offer(1, 125), Offer(2, 275), Offer(3, 425),
		Text { name = "descrip", font = kFont, x = kCenter, y = 294, w = 560, h = 56, flags = kHAlignCenter + kVAlignTop },
		Level("drinks", 0), Level("podium", 1), Level("maitred", 2),
		Level("stereo", 3), Level("shoes", 4), Level("oven", 5),
		Button { name = "continue", label = "continue", font = kFont, graphics = kButtonGraphics, type = kPush,
			x = kCenter, y = 424, w = 200, h = 52, command = Continue },
	},
}
SetupUpgradeScreen()
