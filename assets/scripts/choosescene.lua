-- Scene choice: one button per room of the scene list; the chosen one starts a fresh game there.
-- The letter is a close-up opened over the garden, not a room to start in.
function UpdateSceneList(current, count, ids)
    for i = 0, 5 do
        local id = ids[i + 1]
        EnableWindow("button" .. i, id ~= nil and id ~= "letter")
        if id then SetLabel("label" .. i, GetString("scene_" .. id)) end
        SetButtonToggleState("button" .. i, i == current)
    end
end

function StartChosenScene()
    local index = GetCurrentSelectedScene()
    CloseWindow("done")
    local id = PushModal("gametop")
    ReadFile("scripts/gamescreen.lua")
    DoFitToChildren()
    if StartAtScene(index) then WaitForCloseMessage(id) else PopModal(id) end
end

local rows = { Title("scenes_title", 500) }
for i = 0, 5 do
    table.insert(rows, Button { name = "button" .. i, x = 140, y = 70 + i * 40, type = kRadio, beginGroup = (i == 0),
        graphics = { "gfx/button_up", "gfx/button_over", "gfx/button_down", "gfx/button_over" },
        Text { name = "label" .. i, x = 0, y = 0, w = 220, h = 44, label = "#", flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 18, kLightColor } } })
end
table.insert(rows, SmallButton("play", "ok", 20, 320, { default = true, command = StartChosenScene }))
table.insert(rows, CloseButton("back", "back", 320, 320, { cancel = true }))
MakeDialog { TChooseScene { name = "choosescene", x = 0, y = 0, w = 800, h = 600, Panel(500, 380, "gfx/dialog_bg", rows) } }
