-- Awards: one award at a time, browsed with the arrows or the two buttons.
MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        Title("awards_title", 500),
        tAwardsWindow { name = "awardbrowser", x = 40, y = 70, w = 420, h = 220,
            Bitmap { name = "award_image", x = 162, y = 0, image = "gfx/award_key" },
            Text { name = "item_title", x = 0, y = 104, w = 420, h = 30, label = "#", flags = kHAlignCenter,
                   font = { kBoldFont, 22, kInkColor } },
            Text { name = "item_body", x = 0, y = 140, w = 420, h = 80, label = "#", flags = kHAlignCenter,
                   font = { kFont, 18, kInkColor } },
        },
        SmallButton("go_left", "#<", 20, 320, { command = function() SendAwardMessage("go_left") end }),
        SmallButton("go_right", "#>", 170, 320, { command = function() SendAwardMessage("go_right") end }),
        CloseButton("done", "ok", 320, 320, { default = true, cancel = true }),
    }),
}
