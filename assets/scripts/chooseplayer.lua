-- Player choice: one button per player (filled by the window from the profiles), of which the
-- clicked one lights up; OK makes it the current player. A new player, and deleting the
-- selected one after asking.
function UpdatePlayerChoices(current, count, names)
    for i = 0, 9 do
        local name = names[i + 1]
        EnableWindow("button" .. i, name ~= nil)
        if name then SetLabel("label" .. i, Literal(name)) end
        SetButtonToggleState("button" .. i, i == current)
    end
    EnableWindow("deleteplayer", count > 0)
    EnableWindow("noplayers", count == 0)
end

function AddPlayer()
    DoModal("scripts/newplayer.lua")
    SetPlayerChoices()
end

function DeleteSelectedPlayer()
    if GetNumUsers() == 0 then return end
    local name = GetSelectedPlayerName()
    -- The name goes in as typed, shown literally (no markup), once.
    local body = string.gsub(GetString("deleteplayer_body", "@name@"), "@name@", function() return Literal(name) end)
    if Confirm("deleteplayer_title", "#" .. body) then
        DeleteUser(GetCurrentSelectedUser())
        SetPlayerChoices()
    end
end

function ChoosePlayer()
    if GetNumUsers() > 0 then SetCurrentUser(GetCurrentSelectedUser()) end
    CloseWindow("done")
end

local rows = { Title("chooseplayer_title", 500), Label("noplayers", "chooseplayer_none", 20, 160, 460, 30, 18), BeginGroup() }
for i = 0, 9 do table.insert(rows, ChoiceButton("button" .. i, "label" .. i, 20 + (i % 2) * 240, 64 + (i - i % 2) / 2 * 50)) end
table.insert(rows, SmallButton("newplayer", "chooseplayer_new", RowX(500, 3, 1), kBottomRowY, { command = AddPlayer }))
table.insert(rows, SmallButton("deleteplayer", "delete", RowX(500, 3, 2), kBottomRowY, { command = DeleteSelectedPlayer }))
table.insert(rows, SmallButton("done", "ok", RowX(500, 3, 3), kBottomRowY, { default = true, cancel = true, command = ChoosePlayer }))

MakeDialog { TChoosePlayer { name = "chooseplayer", x = 0, y = 0, w = 800, h = 600, Panel(500, 380, "gfx/dialog_bg", rows) } }
