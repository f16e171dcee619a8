-- Player choice: one toggle per player (filled by the window from the profiles), a new
-- player and deleting the selected one.
function UpdatePlayerChoices(current, count, names)
    for i = 0, 9 do
        local name = names[i + 1]
        EnableWindow("button" .. i, name ~= nil)
        if name then SetLabel("label" .. i, "#" .. name) end
        SetButtonToggleState("button" .. i, i == current)
    end
end

function PlayerButton(i)
    return Button { name = "button" .. i, x = 30 + (i % 2) * 230, y = 70 + (i - i % 2) / 2 * 44, type = kRadio,
        beginGroup = (i == 0), graphics = { "gfx/button_up", "gfx/button_over", "gfx/button_down", "gfx/button_over" },
        command = function() SetCurrentUser(GetCurrentSelectedUser()) end,
        Text { name = "label" .. i, x = 0, y = 0, w = 220, h = 44, label = "#", flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 18, kLightColor } } }
end

local rows = { Title("chooseplayer_title", 500) }
for i = 0, 9 do table.insert(rows, PlayerButton(i)) end
table.insert(rows, SmallButton("newplayer", "chooseplayer_new", 20, 320,
    { command = function() DoModal("scripts/newplayer.lua"); SetPlayerChoices() end }))
table.insert(rows, SmallButton("deleteplayer", "delete", 170, 320,
    { command = function() DeleteUser(GetCurrentSelectedUser()); SetPlayerChoices() end }))
table.insert(rows, CloseButton("done", "ok", 320, 320, { default = true, cancel = true }))

MakeDialog { TChoosePlayer { name = "chooseplayer", x = 0, y = 0, w = 800, h = 600, Panel(500, 380, "gfx/dialog_bg", rows) } }
