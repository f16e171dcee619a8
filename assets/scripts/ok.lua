-- A message with one OK button: the script error report and other notices. The body and the
-- title come in gDialogTable.
MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        Text { name = "title", x = 20, y = 16, w = 380, h = 32, label = gDialogTable.title or "#", flags = kHAlignCenter,
               font = { kBoldFont, 24, kInkColor } },
        Text { name = "body", x = 20, y = 56, w = 380, h = 100, label = gDialogTable.body or "#", flags = kHAlignCenter,
               font = { kFont, 16, kInkColor } },
        CloseButton("ok", "ok", RowX(420, 1, 1), 166, { default = true, cancel = true }),
    }),
}
DoFitToChildren()
