-- Credits: the credits text scrolling in three columns.
MakeDialog {
    Bitmap { name = "creditsbg", x = 0, y = 0, image = "gfx/menu_bg",
        TCredits { name = "credits", x = 100, y = 90, w = 600, h = 420, file = "credits.txt", time = 30000,
                   intropause = 1500, columngap = 20, columnwidth = 290, font = kFont, fontsize = 20,
                   fontcolor = FColor(1, 1, 1, 1), headercolor = "ffe080ff" },
        Text { name = "title", x = 0, y = 30, w = 800, h = 40, label = "credits_title", flags = kHAlignCenter,
               font = { kBoldFont, 32, kLightColor } },
        CloseButton("done", "back", 620, 540, { default = true, cancel = true }),
    },
}
