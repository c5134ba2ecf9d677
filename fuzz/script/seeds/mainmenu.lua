-- The main menu: the menu music and greeting, a career or an endless shift in a restaurant of the
-- player's choice, the high scores, or leave; the portal's download button beside "quit", the
-- version at the bottom left and the sound switch at the bottom right.
local kFont = { "fonts/komikaaxis.mvec", 22, Color(72, 40, 16) }
local kSmallFont = { "fonts/komikaaxis.mvec", 16, Color(72, 40, 16) }
local kButtonGraphics = { "ui/buttons/button_normal", "ui/buttons/button_down", "ui/buttons/button_hover" }

-- A check button's layers: unchecked, checked, unchecked hover, checked hover.
local function SoundButton(name, x, muted)
	local picture = "ui/buttons/" .. name
	return Button { name = name, type = kRadio, x = x, y = 552, w = 36, h = 36,
		graphics = { picture .. "_normal", picture .. "_down", picture .. "_hover", picture .. "_down" },
		command = function() SetMute(muted) end }
end

local function MenuButton(name, y, command)
	return Button { name = name, label = name, font = kFont, graphics = kButtonGraphics, type = kPush,
		x = kCenter, y = y, w = 200, h = 52, command = command }
end

DebugOut("main menu")
MakeDialog {
	MainMenu {
		name = "mainmenu", x = 0, y = 0, w = 800, h = 600,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Bitmap { name = "menubackground", image = "ui/screens/menubackground", x = 0, y = 0 },
		Bitmap { name = "logo", image = "ui/screens/logo", x = kCenter, y = 30 },
		Text { name = "welcome", font = kFont, x = kCenter, y = 200, w = 500, h = 30, flags = kHAlignCenter + kVAlignCenter },
		MenuButton("changeplayer", 235, function() DoModal("scripts/chooseplayer.lua") end),
		MenuButton("play", 290, function()
			SetCurrentGameMode(0)
			SwapToModal("scripts/chooserestaurant.lua")
		end),
		MenuButton("endlessshift", 350, function()
			SetCurrentGameMode(1)
			SwapToModal("scripts/chooserestaurant.lua")
		end),
		MenuButton("highscores", 410, function() DoModal("scripts/highscores.lua") end),
		MenuButton("quit", 470, function() CloseWindow("quit") end),
		Button { name = "download", label = "download", font = kFont, graphics = kButtonGraphics, type = kPush,
			x = 520, y = 470, w = 200, h = 52, command = function() DownloadGame() end },
		Text { name = "version", font = kSmallFont, x = 12, y = 566, w = 200, h = 24, flags = kHAlignLeft + kVAlignCenter },
		-- One radio group, last among the menu's windows so that it holds the pair only.
		BeginGroup(),
		SoundButton("soundon", 708, false),
		SoundButton("soundoff", 752, true),
		-- While the menu is still the top modal window (the loading screen may open over it).
		function()
			SetVersion()
			UpdateMute()
			CheckDownloadButton()
		end,
	},
}
