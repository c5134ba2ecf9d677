-- The game's flow: the main menu again and again, until it closes with "quit". Then the page
-- hears that the game is done (in the portal build), the last modal window (the screen itself)
-- goes, and with no modal window left the program ends.
return function()
	local choice
	repeat
		choice = DoModal("scripts/mainmenu.lua")
	until choice == "quit"
	SendGameDoneMessage()
	DoPopModal()
end
