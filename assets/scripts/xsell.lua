-- More games: the cross-sell window reads xsell/xsell.xml.
MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        XSellWindow { name = "xsell", x = 20, y = 20, w = 460, h = 290, config = "xsell/xsell.xml",
            Label("descrip1", "#", 0, 40, 460, 60, 18),
            Label("text1", "#", 0, 160, 460, 30, 18),
            Label("text2", "#", 0, 200, 460, 30, 18),
            SmallButton("gamesite", "#Website", 150, 240),
        },
        CloseButton("done", "back", 320, 320, { default = true, cancel = true }),
    }),
}
