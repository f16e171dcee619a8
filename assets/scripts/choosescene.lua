-- Scene choice: one button per room of the scene list; OK closes the screen with the chosen
-- scene in gChosenScene, and the main loop starts a fresh game there. The close-ups (a letter,
-- the lock, the diary, the fishing game) open over a room and are no rooms to start in. The
-- rooms stand in two columns in the middle of the space between the introduction and the
-- buttons, however many there are.
kSceneButtons = 6
kSceneColumnX = { (500 - 2 * 220) / 3, 220 + 2 * (500 - 2 * 220) / 3 }
kSceneListTop, kSceneListBottom = 96, 316
kSceneRowStep = 56

kCloseUps = { letter = true, lock = true, diary = true, fishing = true }

function IsRoomToStartIn(id)
    return id ~= nil and not kCloseUps[id]
end

function PlaceSceneButtons(shown)
    local rows = (#shown + #shown % 2) / 2
    local height = rows * kSceneRowStep - (kSceneRowStep - 44)
    local top = kSceneListTop + (kSceneListBottom - kSceneListTop - height) / 2
    top = top - top % 1
    for n, i in ipairs(shown) do
        local column = (n - 1) % 2 + 1
        local row = (n - column) / 2
        SetPosition("button" .. i, kSceneColumnX[column], top + row * kSceneRowStep)
    end
end

function UpdateSceneList(current, count, ids)
    local shown = {}
    for i = 0, kSceneButtons - 1 do
        local id = ids[i + 1]
        EnableWindow("button" .. i, IsRoomToStartIn(id))
        if IsRoomToStartIn(id) then table.insert(shown, i) end
        if id then SetLabel("label" .. i, GetString("scene_" .. id)) end
    end
    -- The current scene is lit; when it is no room to start in, the first room is.
    if not IsRoomToStartIn(ids[current + 1]) then current = shown[1] or 0 end
    for i = 0, kSceneButtons - 1 do SetButtonToggleState("button" .. i, i == current) end
    PlaceSceneButtons(shown)
    EnableWindow("play", #shown > 0)
end

function ChooseScene()
    gChosenScene = GetCurrentSelectedScene()
    CloseWindow("play")
end

gChosenScene = nil
local rows = { Title("scenes_title", 500),
               Label("scenes_intro", "scenes_intro", 20, 58, 460, 28, 18),
               BeginGroup() }
for i = 0, kSceneButtons - 1 do table.insert(rows, ChoiceButton("button" .. i, "label" .. i, kSceneColumnX[1], kSceneListTop)) end
table.insert(rows, SmallButton("play", "scenes_play", RowX(500, 3, 1), kBottomRowY, { default = true, command = ChooseScene }))
table.insert(rows, CloseButton("back", "back", RowX(500, 3, 3), kBottomRowY, { cancel = true }))
MakeDialog { TChooseScene { name = "choosescene", x = 0, y = 0, w = 800, h = 600, Panel(500, 380, "gfx/dialog_bg", rows) } }
