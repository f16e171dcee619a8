-- The game's front end: runs as the window manager's coroutine for the whole run. It shows
-- the main menu, runs the screen each menu button names and starts the game screen.
dofile("assets/scripts/ui.lua")

-- The adventure keeps its scores in game mode 1, the first mode the hiscore screen shows.
kAdventureMode = 1

-- The menu closes before the screen it names opens: that screen (and any question it asks)
-- stands on the menu's picture, which this modal shows under it until the screen closes.
function WithMenuBackdrop(show)
    local id = PushModal("menubackdrop")
    MakeDialog { Bitmap { name = "backdrop", x = 0, y = 0, image = "gfx/menu_bg" } }
    DoFitToChildren()
    local result = show()
    PopModal(id)
    return result
end

function DoMenuScreen(file)
    return WithMenuBackdrop(function() return DoModal(file) end)
end

-- Starts a game with the start function and plays it until the game screen closes (the
-- player quits to the menu or the game ends).
function PlayGameWith(start)
    SetCurrentGameMode(kAdventureMode)
    local id = PushModal("gametop")
    ReadFile("scripts/gamescreen.lua")
    DoFitToChildren()
    if not start() then
        PopModal(id)
        DisplayDialog({ "scripts/ok.lua", title = "#Tinderloft", body = "#The game could not start." })
        return
    end
    WaitForCloseMessage(id)
    if game and game:Get("finished") == 1 then
        game:Set("finished", 0)
        DoMenuScreen("scripts/hiscores.lua")
        DoMenuScreen("scripts/credits.lua")
    end
end

-- Starts a game in the given start mode.
function PlayGame(mode)
    PlayGameWith(function() return SetStartMode(mode) end)
end

-- A new game replaces the saved one, so with a saved game the player is asked first.
function MayReplaceSavedGame()
    local asked = function() return Confirm("newgame_title", "newgame_body") end
    return not IsSavedGamePresent() or WithMenuBackdrop(asked)
end

-- A new game opens with the intro: Wren's arrival by the lane at dusk (a movie; without one
-- the game goes on at once).
function StartNewGameAsked()
    if not MayReplaceSavedGame() then return end
    PlayGameWith(function()
        local started = SetStartMode(STARTMODE.NEW)
        if started and FileExists("movies/intro.swf") then GlobalFlash("movies/intro.swf") end
        return started
    end)
end

-- The scene-choice screen returns "play" with the chosen scene in gChosenScene; the game
-- started there is a fresh one, which replaces the saved game at its first change of rooms.
function ChooseAndPlayScene()
    if DoMenuScreen("scripts/choosescene.lua") == "play" and gChosenScene and MayReplaceSavedGame() then
        local index = gChosenScene
        PlayGameWith(function() return StartAtScene(index) end)
    end
end

function MenuChoice(choice)
    if choice == "new_game" then
        StartNewGameAsked()
    elseif choice == "load_game" or choice == "resume_game" then
        PlayGame(STARTMODE.LOAD)
    elseif choice == "changeplayer" then
        DoMenuScreen("scripts/chooseplayer.lua")
    elseif choice == "options" then
        DoMenuScreen("scripts/options.lua")
    elseif choice == "choosescene" then
        ChooseAndPlayScene()
    elseif choice == "awards" then
        DoMenuScreen("scripts/awards.lua")
    elseif choice == "credits" then
        DoMenuScreen("scripts/credits.lua")
    elseif choice == "hiscores" then
        DoMenuScreen("scripts/hiscores.lua")
    elseif choice == "moregames" then
        DoMenuScreen("scripts/xsell.lua")
    elseif choice == "quit" then
        WithMenuBackdrop(function() WaitForCloseMessage(ShowQuitConfirm()) end)
    end
end

-- The screens the front end cannot go on without: when one cannot open, the error dialog has
-- said why, and the game ends.
function DoScreenOrQuit(file)
    local result, failed = DoModal(file)
    if failed then
        QuitNow()
        while true do WaitForMessage() end
    end
    return result
end

return function()
    while true do
        if GetNumUsers() == 0 then
            PlayMenuMusic()  -- the first start asks for a name before the menu opens
            DoScreenOrQuit("scripts/newplayer.lua")
        end
        MenuChoice(DoScreenOrQuit("scripts/mainmenu.lua"))
    end
end
