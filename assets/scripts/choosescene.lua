-- Scene choice: one button per room of the scene list; OK closes the screen with the chosen
-- scene in gChosenScene, and the main loop starts a fresh game there. The letter is a close-up
-- opened over the garden, not a room to start in.
function UpdateSceneList(current, count, ids)
    for i = 0, 5 do
        local id = ids[i + 1]
        EnableWindow("button" .. i, id ~= nil and id ~= "letter")
        if id then SetLabel("label" .. i, GetString("scene_" .. id)) end
        SetButtonToggleState("button" .. i, i == current)
    end
end

function ChooseScene()
    gChosenScene = GetCurrentSelectedScene()
    CloseWindow("play")
end

gChosenScene = nil
local rows = { Title("scenes_title", 500), BeginGroup() }
for i = 0, 5 do table.insert(rows, ChoiceButton("button" .. i, "label" .. i, 20 + (i % 2) * 240, 76 + (i - i % 2) / 2 * 56)) end
table.insert(rows, SmallButton("play", "scenes_play", 20, 320, { default = true, command = ChooseScene }))
table.insert(rows, CloseButton("back", "back", 320, 320, { cancel = true }))
MakeDialog { TChooseScene { name = "choosescene", x = 0, y = 0, w = 800, h = 600, Panel(500, 380, "gfx/dialog_bg", rows) } }
