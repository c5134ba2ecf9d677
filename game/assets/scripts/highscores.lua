-- The high-score screen: local scores and the service's tables, by game mode and difficulty;
-- the window drives the service and shows and hides what fits its state.
local kFont = { "fonts/komikaaxis.mvec", 18, Color(72, 40, 16) }
-- The title sits in the panel's title band, light on its red.
local kBandFont = { "fonts/komikaaxis.mvec", 26, Color(255, 246, 224) }
local kSmallGraphics = { "ui/buttons/small_normal", "ui/buttons/small_down", "ui/buttons/small_hover" }
local kLeft = kHAlignLeft + kVAlignCenter
local kRight = kHAlignRight + kVAlignCenter
local kCentered = kHAlignCenter + kVAlignCenter

local function Row(n)
	local y = 130 + 30 * (n - 1)
	return function()
		Text { name = "" .. n, font = kFont, x = 40, y = y, w = 50, h = 28, flags = kRight }()
		Bitmap { name = "p1_" .. n, image = "ui/staron", x = 95, y = y + 2 }()
		Text { name = "name" .. n, font = kFont, x = 130, y = y, w = 220, h = 28, flags = kLeft }()
		Text { name = "score" .. n, font = kFont, x = 350, y = y, w = 110, h = 28, flags = kRight }()
	end
end

local function Small(name, x, y, w)
	return Button { name = name, label = name, font = kFont, graphics = kSmallGraphics, type = kPush,
		x = x, y = y, w = w or 120, h = 40 }
end

-- An arrow button at its picture's size; direction is "left", "right", "up" or "down".
local function Arrow(name, direction, x, y)
	local graphics = { "ui/buttons/arrow" .. direction .. "_normal", "ui/buttons/arrow" .. direction .. "_down",
		"ui/buttons/arrow" .. direction .. "_hover" }
	return Button { name = name, font = kFont, graphics = graphics, type = kPush, x = x, y = y, w = 36, h = 36 }
end

local function Note(name, x, y, w, h)
	return Text { name = name, label = name, font = kFont, x = x, y = y, w = w, h = h, flags = kHAlignCenter + kVAlignTop }
end

DebugOut("high scores")
MakeDialog {
	HiscoreWindow {
		name = "hiscorewindow", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		-- A screen of its own: the bare diner wall behind the tables' panel and the side panel.
		Bitmap { name = "hiscorebackdrop", image = "ui/screens/backdrop", x = 0, y = 0 },
		Bitmap { name = "hiscorebackground", image = "ui/screens/hiscorebackground", x = 15, y = 30 },
		Text { name = "hiscoretitle", label = "highscores", font = kBandFont, x = 64, y = 32, w = 384, h = 36, flags = kCentered },
		Arrow("gamemodeleft", "left", 44, 75),
		Text { name = "gamemode", font = kFont, x = 85, y = 75, w = 330, h = 36, flags = kCentered },
		Arrow("gamemoderight", "right", 420, 75),
		Text { name = "local", label = "localscores", font = kFont, x = 40, y = 105, w = 420, h = 24, flags = kCentered },
		Text { name = "global", label = "globalscores", font = kFont, x = 40, y = 105, w = 420, h = 24, flags = kCentered },
		Text { name = "topplayers", label = "topplayers", font = kFont, x = 40, y = 105, w = 420, h = 24, flags = kCentered },
		Row(1), Row(2), Row(3), Row(4), Row(5), Row(6), Row(7), Row(8), Row(9), Row(10),
		Arrow("scrollup", "up", 472, 130),
		Arrow("scrolldown", "down", 472, 400),
		Bitmap { name = "rightpanel", image = "ui/screens/sidepanel", x = 520, y = 80 },
		-- The short panel holds what the on-line and error states show, "viewlocal" at its foot.
		Bitmap { name = "rightpanelsmall", image = "ui/screens/sidepanelsmall", x = 520, y = 80 },
		Note("info", 535, 100, 220, 150),
		Note("eligible", 535, 260, 220, 60),
		Note("server", 535, 100, 220, 60),
		Text { name = "error", font = kFont, x = 535, y = 100, w = 220, h = 120, flags = kHAlignCenter + kVAlignTop },
		Arrow("categoryleft", "left", 539, 100),
		Text { name = "category", font = kFont, x = 580, y = 100, w = 130, h = 36, flags = kCentered },
		Arrow("categoryright", "right", 715, 100),
		Note("congratulations", 535, 150, 220, 60),
		Note("dnq", 535, 150, 220, 60),
		Text { name = "yourrank", font = kFont, x = 535, y = 215, w = 220, h = 30, flags = kCentered },
		Text { name = "rankvalue", font = kFont, x = 535, y = 245, w = 220, h = 30, flags = kCentered },
		Note("yourrankglobalinfo", 535, 215, 220, 60),
		Small("submit", 585, 340),
		Small("view", 585, 385),
		Small("viewlocal", 585, 318),
		Small("moreinfo", 585, 430),
		Button { name = "close", label = "back", font = kFont, graphics = kSmallGraphics, type = kPush,
			x = 40, y = 504, w = 120, h = 40, command = function() CloseWindow("back") end },
	},
}
