-- The submit dialog over the high-score screen: the player's name (or an account with its
-- password) and the score to send; the dialog itself shows, hides and sends.
local kFont = { "fonts/komikaaxis.mvec", 18, Color(72, 40, 16) }
-- The title sits in the panel's title band, light on its red.
local kBandFont = { "fonts/komikaaxis.mvec", 26, Color(255, 246, 224) }
local kEditFont = { "fonts/arial.mvec", 18, Color(0, 0, 0) }
-- The name field takes 24 characters; 24 of the font's widest letters (Æ, Œ: one em each) fit
-- its own row at this size, so its text never wraps.
local kNameFont = { "fonts/arial.mvec", 16, Color(0, 0, 0) }
local kSmallGraphics = { "ui/buttons/small_normal", "ui/buttons/small_down", "ui/buttons/small_hover" }
local kCheckGraphics = { "ui/buttons/check_off", "ui/buttons/check_on", "ui/buttons/check_off", "ui/buttons/check_on" }
local kLeft = kHAlignLeft + kVAlignCenter
local kCentered = kHAlignCenter + kVAlignCenter

local function Label(name, x, y, w)
	return Text { name = name, label = name, font = kFont, x = x, y = y, w = w, h = 28, flags = kLeft }
end

local function Field(box, edit, x, y, password)
	return Bitmap { name = box, image = "ui/screens/editbox", x = x, y = y,
		TextEdit { name = edit, font = kEditFont, x = 6, y = 3, w = 208, h = 24, length = 24, password = password,
			flags = kLeft },
	}
end

local function Small(name, x, y)
	return Button { name = name, label = name, font = kFont, graphics = kSmallGraphics, type = kPush,
		x = x, y = y, w = 120, h = 40 }
end

DebugOut("submit score")
-- A dialog over the dimmed high-score screen.
MakeDialog {
	Bitmap { name = "submitdim", image = "ui/screens/dim", x = 0, y = 0 },
	Bitmap {
		name = "submitbackground", image = "ui/screens/submitdialog", x = kCenter, y = kCenter,
		-- Button labels (texts without flags of their own) are centred.
		SetStyle { flags = kPushButtonAlignment },
		Text { name = "header", label = "submitheader", font = kBandFont, x = 46, y = 2, w = 352, h = 36, flags = kCentered },
		Label("yourscore", 40, 70, 200),
		Text { name = "eligiblescore", font = kFont, x = 240, y = 70, w = 180, h = 28, flags = kLeft },
		Label("playertext", 40, 96, 160),
		Bitmap { name = "nameeditbox", image = "ui/screens/nameeditbox", x = 28, y = 124,
			TextEdit { name = "nameedit", font = kNameFont, x = 6, y = 3, w = 392, h = 24, length = 24, flags = kLeft },
		},
		Label("yourqfaccount", 40, 160, 380),
		Label("nametext", 40, 192, 160),
		Field("accounteditbox", "accountedit", 200, 190, false),
		Label("passtext", 40, 228, 160),
		Field("passeditbox", "passedit", 200, 226, true),
		Button { name = "remember", label = "remember", font = kFont, graphics = kCheckGraphics, type = kToggle,
			-- Narrow, so that its centred label stands beside the box.
			x = 40, y = 266, w = 184, h = 32 },
		Small("submittoserver", 80, 330),
		Small("submitcancel", 260, 330),
		Text { name = "submitconnect", label = "submitconnect", font = kFont, x = 20, y = 150, w = 420, h = 60, flags = kCentered },
		Text { name = "submiterror", font = kFont, x = 20, y = 130, w = 420, h = 120, flags = kHAlignCenter + kVAlignTop },
		Small("submiterrorok", 170, 330),
	},
}
