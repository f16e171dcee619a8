-- The pause screen over the game: resume, options or back to the main menu.
MakeDialog {
    Panel(420, 260, "gfx/popup_bg", {
        Title("pause_title", 420),
        SmallButton("resume", "pause_resume", 130, 70, { close = true, default = true, cancel = true }),
        SmallButton("pauseoptions", "pause_options", 130, 120, { command = function() DoModal("scripts/options.lua") end }),
        SmallButton("tomenu", "pause_menu", 130, 170, { command = function() CloseWindow("tomenu"); QuitToMainMenu() end }),
    }),
}
