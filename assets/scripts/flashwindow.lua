-- The movie window: movies cannot play here, so it only offers to go back to the game.
MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        Title("flash_title", 420),
        CloseButton("ok", "ok", RowX(420, 1, 1), 150, { default = true, cancel = true }),
    }),
}
