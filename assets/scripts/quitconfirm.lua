-- The quit confirmation: "yes" ends the program, "no" closes the question.
MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        Title("quit_title", 420),
        Label("body", "quit_body", 20, 70, 380, 60, 18),
        SmallButton("yes", "yes", RowX(420, 2, 1), 150, { default = true, command = QuitNow }),
        CloseButton("no", "no", RowX(420, 2, 2), 150, { cancel = true, command = function() gQuitConfirmId = nil end }),
    }),
}
