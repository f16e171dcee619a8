-- Asked when the window is closed or Quit is chosen: leaving ends the program. The chunk
-- returns the function that asks, so that it can wait for the answer.
return function()
    if DoModal("scripts/quitconfirm.lua") == "yes" and ExitGame then ExitGame() end
end
