-- The upgrade choice between levels: three offers side by side; a click buys one, then
-- "continue" closes the screen (and, after a level, starts the next). The level screen fills the offers.
local kFont = { "fonts/komikaaxis.mvec", 18, Color(72, 40, 16) }
local kSmallFont = { "fonts/komikaaxis.mvec", 14, Color(72, 40, 16) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }
local kCentered = kHAlignCenter + kVAlignCenter

local function Offer(n, x)
	return Text { name = "item" .. n, font = kFont, x = x, y = 225, w = 150, h = 50, flags = kCentered }
end

-- A power-up's current level, shown under its name.
local function Level(name, x, y)
	return function()
		Text { name = name .. "label", label = name, font = kSmallFont, x = x, y = y, w = 110, h = 22,
			flags = kCentered }()
		Text { name = name, font = kSmallFont, x = x, y = y + 22, w = 110, h = 22, flags = kCentered }()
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
MakeDialog {
	UpgradePicker {
		name = "upgradepicker", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Bitmap { name = "upgradebackground", image = "ui/screens/upgradebackground", x = 0, y = 0 },
		Text { name = "upgradetitle", label = "chooseupgrade", font = kFont, x = kCenter, y = 40, w = 600, h = 40,
			flags = kCentered },
		Offer(1, 125), Offer(2, 275), Offer(3, 425),
		Text { name = "descrip", font = kFont, x = kCenter, y = 300, w = 560, h = 60, flags = kHAlignCenter + kVAlignTop },
		Level("drinks", 65, 380), Level("podium", 180, 380), Level("maitred", 295, 380),
		Level("stereo", 410, 380), Level("shoes", 525, 380), Level("oven", 640, 380),
		Button { name = "continue", label = "continue", font = kFont, graphics = kButtonGraphics, type = kPush,
			x = kCenter, y = 500, w = 200, h = 52, command = Continue },
	},
}
SetupUpgradeScreen()
