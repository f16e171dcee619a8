-- The game's front end: runs as the window manager's coroutine for the whole run. It shows
-- the main menu, runs the screen each menu button names and starts the game screen.
dofile("assets/scripts/ui.lua")

-- Starts a game in the given start mode and plays it until the game screen closes (the
-- player quits to the menu or the game ends).
function PlayGame(mode)
    local id = PushModal("gametop")
    ReadFile("scripts/gamescreen.lua")
    DoFitToChildren()
    if not SetStartMode(mode) then
        PopModal(id)
        DisplayDialog({ "scripts/ok.lua", title = "#Tinderloft", body = "#The game could not start." })
        return
    end
    WaitForCloseMessage(id)
    if game and game:Get("finished") == 1 then
        game:Set("finished", 0)
        DoModal("scripts/hiscores.lua")
        DoModal("scripts/credits.lua")
    end
end

function MenuChoice(choice)
    if choice == "new_game" then
        PlayGame(STARTMODE.NEW)
    elseif choice == "load_game" or choice == "resume_game" then
        PlayGame(STARTMODE.LOAD)
    elseif choice == "changeplayer" then
        DoModal("scripts/chooseplayer.lua")
    elseif choice == "options" then
        DoModal("scripts/options.lua")
    elseif choice == "choosescene" then
        DoModal("scripts/choosescene.lua")
    elseif choice == "awards" then
        DoModal("scripts/awards.lua")
    elseif choice == "credits" then
        DoModal("scripts/credits.lua")
    elseif choice == "hiscores" then
        DoModal("scripts/hiscores.lua")
    elseif choice == "moregames" then
        DoModal("scripts/xsell.lua")
    elseif choice == "quit" then
        WaitForCloseMessage(ShowQuitConfirm())
    end
end

return function()
    while true do
        if GetNumUsers() == 0 then DoModal("scripts/newplayer.lua") end
        MenuChoice(DoModal("scripts/mainmenu.lua"))
    end
end
