-- The quit confirmation: "yes" ends the program, "no" closes the question.
MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        Title("quit_title", 420),
        Label("body", "quit_body", 20, 70, 380, 60, 18),
        SmallButton("yes", "yes", 40, 150, { default = true, command = QuitNow }),
        CloseButton("no", "no", 220, 150, { cancel = true, command = function() gQuitConfirmId = nil end }),
    }),
}
