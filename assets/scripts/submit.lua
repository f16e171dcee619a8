-- Score submission: a name (or an account) and the button that sends it.
MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        SubmitWindow { name = "submitwindow", x = 0, y = 0, w = 420, h = 220,
            Title("submit_title", 420),
            Label("submit_name_label", "submit_name", 20, 70, 100, 30, 20, kInkColor, kHAlignLeft),
            TextEdit { name = "nameedit", x = 130, y = 70, w = 260, h = 30, length = 20 },
            Label("submit_account_label", "submit_account", 20, 110, 100, 30, 20, kInkColor, kHAlignLeft),
            TextEdit { name = "accountedit", x = 130, y = 110, w = 260, h = 30, length = 20 },
            SmallButton("submittoserver", "ok", 20, 160),
            Window { name = "submitconnect", x = 0, y = 150, w = 420, h = 30,
                Label("submitconnecttext", "submit_connecting", 0, 0, 420, 30, 18) },
            Label("submiterror", "#", 20, 150, 380, 30, 16),
            CloseButton("submiterrorok", "ok", 220, 160),
            CloseButton("cancel", "cancel", 220, 160, { cancel = true }),
        },
    }),
}
