-- The in-game window under a movie: the game waits behind it while the movie plays, and the
-- movie's end closes it by its name. Where no movie can play it comes and goes at once.
MakeDialog {
    name = "flashwindow",
    Panel(420, 220, "gfx/popup_bg", {
        Title("flash_title", 420),
        CloseButton("ok", "ok", RowX(420, 1, 1), 150, { default = true, cancel = true }),
    }),
}
