-- Awards: one award at a time, browsed with the arrow keys or the two buttons; the picture is
-- the award's medal once earned, a grey one before.
MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        Title("awards_title", 500),
        -- The browsing buttons come first: the browser shows them where there is a place to go
        -- as soon as its own children are made.
        SmallButton("go_left", "awards_previous", RowX(500, 3, 1), kBottomRowY, { command = function() SendAwardMessage("go_left") end }),
        SmallButton("go_right", "awards_next", RowX(500, 3, 2), kBottomRowY, { command = function() SendAwardMessage("go_right") end }),
        tAwardsWindow { name = "awardbrowser", x = 40, y = 62, w = 420, h = 250,
            Bitmap { name = "item_image", x = 162, y = 0, image = "gfx/award_none" },
            Text { name = "item_title", x = 0, y = 104, w = 420, h = 30, label = "#", flags = kHAlignCenter,
                   font = { kBoldFont, 22, kInkColor } },
            Text { name = "item_body", x = 0, y = 138, w = 420, h = 70, label = "#", flags = kHAlignCenter,
                   font = { kFont, 18, kInkColor } },
            Text { name = "item_place", x = 0, y = 216, w = 420, h = 24, label = "#", flags = kHAlignCenter,
                   font = { kFont, 16, kInkColor } },
        },
        CloseButton("done", "ok", RowX(500, 3, 3), kBottomRowY, { default = true, cancel = true }),
    }),
}
