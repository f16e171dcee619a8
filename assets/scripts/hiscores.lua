-- The hiscore screen: ten rows of the local table (or a server list), game modes and categories.
local rows = {}
function Row(i)
    local y = 60 + i * 26
    table.insert(rows, Label(tostring(i), "#" .. i, 0, y, 40, 24, 18, kInkColor, kHAlignRight))
    table.insert(rows, Bitmap { name = "p1_" .. i, x = 48, y = y, w = 20, h = 20, image = "gfx/award_none" })
    table.insert(rows, Label("name" .. i, "#", 72, y, 220, 24, 18, kInkColor, kHAlignLeft))
    table.insert(rows, Label("score" .. i, "#", 290, y, 100, 24, 18, kInkColor, kHAlignRight))
end
for i = 1, 10 do Row(i) end
-- A local-only screen (the setting "hiscorelocal") moves this panel 95 pixels to the right.
local left = { name = "leftpanel", x = 0, y = 0, w = 400, h = 360,
    Label("local", "hiscores_local", 0, 40, 400, 30, 22),
    Label("topplayers", "hiscores_top", 0, 40, 400, 30, 22) }
for i, r in ipairs(rows) do left[i + 2] = r end

MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        THiscore { name = "hiscore", x = 0, y = 0, w = 500, h = 380,
            Title("hiscores_title", 500),
            Window(left),
            Window { name = "rightpanel", x = 440, y = 60, w = 50, h = 200 },
            Window { name = "rightpanelsmall", x = 440, y = 270, w = 50, h = 40 },
            Label("gamemode", "#", 40, 52, 420, 24, 18),
            Label("error", "#", 40, 300, 420, 24, 16),
            SmallButton("scrollup", "#^", 440, 60),
            SmallButton("scrolldown", "#v", 440, 100),
        },
        CloseButton("done", "ok", 320, 330, { default = true, cancel = true }),
        SmallButton("submit", "hiscores_submit", 20, 330, { command = function() DoModal("scripts/submit.lua") end }),
    }),
}
