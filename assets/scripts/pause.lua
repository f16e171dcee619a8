-- The pause screen over the game: resume, options or back to the main menu. Escape opens it
-- (the game swallows the character of that key) and Escape again resumes, as Resume is the
-- cancel button; Enter resumes too.
MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        Title("pause_title", 420),
        SmallButton("resume", "pause_resume", RowX(420, 1, 1), 64, { close = true, default = true, cancel = true }),
        SmallButton("pauseoptions", "pause_options", RowX(420, 1, 1), 112, { command = function() DoModal("scripts/options.lua") end }),
        SmallButton("tomenu", "pause_menu", RowX(420, 1, 1), 160, { command = function() CloseWindow("tomenu"); QuitToMainMenu() end }),
    }),
}
