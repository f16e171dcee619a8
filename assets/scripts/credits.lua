-- Credits: the credits text scrolling in three columns. The window is three gaps and two
-- columns wide, so the centre column lies in the middle between the left and the right one.
-- The credits have a dark backing: the stars of the sky picture would cross the lines.
MakeDialog {
    Bitmap { name = "creditsbg", x = 0, y = 0, image = "gfx/menu_bg",
        TCredits { name = "credits", x = 30, y = 90, w = 740, h = 420, file = "credits.txt", time = 30000,
                   intropause = 1500, columngap = 20, columnwidth = 340, font = kFont, fontsize = 20,
                   fontcolor = FColor(1, 1, 1, 1), backcolor = Color(30, 20, 50), headercolor = Color(255, 224, 128) },
        Text { name = "title", x = 0, y = 30, w = 800, h = 40, label = "credits_title", flags = kHAlignCenter,
               font = { kBoldFont, 32, kLightColor } },
        CloseButton("done", "back", 800 - 20 - kSmallButtonWidth, 540, { default = true, cancel = true }),
    },
}
