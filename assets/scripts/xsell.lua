-- More games: the cross-sell window fills its texts from xsell/xsell.xml (SetupXSell) and
-- opens the links. It centres its buttons on the points given for them: the site's button
-- stands in the dialog's bottom row, at the left of Back. A link no browser could open is
-- shown to the player instead.
local function Visit(index)
    local address = LaunchGameLink(index)
    if address == "" then return end
    DisplayDialog({ "scripts/ok.lua", title = "#" .. GetString("moregames_title"),
                    body = "#" .. GetString("moregames_nobrowser") .. "\n" .. address })
end
MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        Title("moregames_title", 500),
        XSellWindow { name = "xsell", x = 0, y = 60, w = 500, h = 302, config = "xsell/xsell.xml", autoexpand = true,
            Label("descrip1", "#", 20, 10, 460, 90, 20),
            Label("centertext1", "#", 20, 130, 460, 30, 20),
            Label("centertext2", "#", 20, 166, 460, 30, 20),
            SmallButton("gamesite", "moregames_site", RowX(500, 3, 1) + kSmallButtonWidth / 2, kBottomRowY + 18 - 60, { command = function() Visit(0) end }),
            Button { name = "xsellbutton1", x = 0, y = 0, w = 1, h = 1, command = function() Visit(1) end },
        },
        CloseButton("done", "back", RowX(500, 3, 3), kBottomRowY, { default = true, cancel = true }),
    }),
}
SetupXSell()
