-- A question with Yes and No (gDialogTable.title and .body, string labels or "#text"); the
-- dialog returns the name of the button pressed.
MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        Text { name = "title", x = 20, y = 16, w = 380, h = 32, label = gDialogTable.title or "#", flags = kHAlignCenter,
               font = { kBoldFont, 24, kInkColor } },
        Text { name = "body", x = 20, y = 60, w = 380, h = 80, label = gDialogTable.body or "#", flags = kHAlignCenter,
               font = { kFont, 18, kInkColor } },
        CloseButton("yes", "yes", RowX(420, 2, 1), 160),
        CloseButton("no", "no", RowX(420, 2, 2), 160, { default = true, cancel = true }),
    }),
}
DoFitToChildren()
