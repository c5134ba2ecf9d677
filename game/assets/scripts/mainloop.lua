-- The game's flow: the main menu again and again, until it closes with "quit".
return function()
	local choice
	repeat
		choice = DoModal("scripts/mainmenu.lua")
	until choice == "quit"
end
