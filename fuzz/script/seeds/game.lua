-- The level screen: the restaurant window named "gamewindow" with the HUD it writes to. The
-- window that does not belong to the game mode ("levelbackground" in a career, else
-- "careerlevelbackground") is removed by the level screen itself.
local function Star(n)
	return Bitmap { name = "star" .. n, image = "ui/staron", x = 560 + 44 * n, y = 548 }
end

-- The HUD lines in dark ink on the board, each on a line of its own right of the coin jar.
local kFont = { "fonts/komikaaxis.mvec", 18, Color(72, 40, 16) }
local kLine = kHAlignLeft + kVAlignCenter

-- Sized in pixels: reached through SwapToModal, whose cleared modal has no size to fill.
MakeDialog {
	GameWindow {
		name = "gamewindow", x = 0, y = 0, w = 800, h = 600,
		-- The HUD board behind the coin jar and the level, goal and score lines.
		Bitmap { name = "levelbackground", image = "ui/screens/levelbackground", x = 0, y = 0 },
		Bitmap { name = "careerlevelbackground", image = "ui/screens/careerlevelbackground", x = 0, y = 0 },
		GameUILayer {
			name = "hud", x = 0, y = 0, w = kMax, h = kMax,
			CoinJar { name = "coinjar", x = 0, y = 0, w = 140, h = 110 },
			Text { name = "levelval", font = kFont, x = 146, y = 6, w = 164, h = 28, flags = kLine },
			Text { name = "goal", font = kFont, x = 146, y = 36, w = 164, h = 28, flags = kLine },
			Text { name = "expert", font = kFont, x = 146, y = 36, w = 164, h = 28, flags = kLine },
			Text { name = "scoreval", font = kFont, x = 146, y = 66, w = 164, h = 28, flags = kLine },
			Star(0), Star(1), Star(2), Star(3), Star(4),
			Button { name = "upgrade", label = "upgrade", x = 660, y = 500, w = 120, h = 40, type = kPush,
				-- Bought during a shift: the picker only closes (no level-over panel waits below).
				command = function()
					gNextLevelAfterUpgrade = nil
					DoModal("scripts/upgradepicker.lua")
				end },
		},
		ScreenFade { name = "screenfade", x = 0, y = 0, w = kMax, h = kMax },
	},
}
