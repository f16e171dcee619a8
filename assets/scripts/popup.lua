-- A scene's popup: a picture, a title and a body (gDialogTable.popupgfx, .title, .body).
MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        Bitmap { name = "popupgfx", x = 202, y = 60, image = gDialogTable.popupgfx or "" },
        Text { name = "title", x = 20, y = 16, w = 460, h = 36, label = "#" .. (gDialogTable.title or ""),
               flags = kHAlignCenter, font = { kBoldFont, 26, kInkColor } },
        Text { name = "body", x = 20, y = 180, w = 460, h = 120, label = "#" .. (gDialogTable.body or ""),
               flags = kHAlignCenter, font = { kFont, 18, kInkColor } },
        CloseButton("ok", "ok", RowX(500, 1, 1), kBottomRowY, { default = true, cancel = true }),
    }),
}
DoFitToChildren()
