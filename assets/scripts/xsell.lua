-- More games: the cross-sell window fills its texts from xsell/xsell.xml (SetupXSell) and
-- opens the links. It centres its buttons on the points given for them.
MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        Title("moregames_title", 500),
        XSellWindow { name = "xsell", x = 20, y = 60, w = 460, h = 250, config = "xsell/xsell.xml", autoexpand = true,
            Label("descrip1", "#", 0, 10, 460, 90, 20),
            Label("centertext1", "#", 0, 130, 460, 30, 20),
            Label("centertext2", "#", 0, 166, 460, 30, 20),
            SmallButton("gamesite", "moregames_site", 230, 232, { command = function() LaunchGameLink(0) end }),
            Button { name = "xsellbutton1", x = 0, y = 0, w = 1, h = 1, command = function() LaunchGameLink(1) end },
        },
        CloseButton("done", "back", 332, 326, { default = true, cancel = true }),
    }),
}
SetupXSell()
