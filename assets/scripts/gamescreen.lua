-- The game screen, built inside the "gametop" modal: the scene, the close-up window, the HUD
-- with the diary button, the inventory strip and its arrows, the return and goodbye buttons.
-- An item's name shows in the caption box over its icon (coloured by quest/shared.lua), so the
-- HUD has no caption line of its own ("inv_desc").

-- Every item of the story. The bag keeps its items in the order of their keys, so the icon at a
-- place of the strip holds the n-th of the items owned in that order.
kItemKeys = { "broom", "coin", "gatekey", "honey", "jar", "key", "kite", "lantern", "lantern_lit", "note", "reeds",
              "rod", "smoketorch", "specs", "thimble", "torch", "twine" }
table.sort(kItemKeys)

function ItemAt(index)
    local n = 0
    for _, key in ipairs(kItemKeys) do
        if BAG_INV:CheckInventory(key) then
            if n == index then return key end
            n = n + 1
        end
    end
    return nil
end

-- A click on an icon takes the item, or puts it back; with another item in hand, the two are
-- combined: the room's watcher hears of the pair ("combine") and the hero tries it.
function IconCommand(bag, index)
    return function()
        local held, clicked = game:GetInvUsage(), ItemAt(index)
        if held ~= "" and clicked and clicked ~= held then
            game:ClearInvUsage()
            game:SetString("combine", held .. "+" .. clicked)
        else
            game:UseInventory(bag, index)
        end
    end
end

-- The diary opens over the room while the hero is free (not in a talk or a scene of the story).
function OpenDiary()
    if game:Get("busy") == 1 or game:Get("closeup_open") == 1 then return end
    game:Set("closeup_open", 1)
    game:Set("diary_open", 1)
    game:Set("canreturnfromscene", 0)  -- the room gives its way back again once the diary shuts
    scene:ChainToSubScene("diary")
end

MakeDialog {
    TGame { name = "game", x = 0, y = 0, w = 800, h = 600,
        tSubGame { name = "subgame", x = 0, y = 0, w = 1, h = 1 },
        Window { name = "INTERCEPTSPEC", x = 0, y = 510, w = 800, h = 90,
            Bitmap { name = "HUDBG", x = 0, y = 0, image = "quest/hud/hud_bar" },
            Bitmap { name = "BAG_INV_bg", x = 140, y = 10, w = 330, h = 70 },
            Button { name = "BAG_INV_left", x = 100, y = 15, graphics = { "quest/hud/inv_left", "quest/hud/inv_left", "quest/hud/inv_left" },
                     command = function() BAG_INV:MoveInventory(-1) end },
            Button { name = "BAG_INV_right", x = 470, y = 15, graphics = { "quest/hud/inv_right", "quest/hud/inv_right", "quest/hud/inv_right" },
                     command = function() BAG_INV:MoveInventory(1) end },
            -- The strip slides inside this frame as the bag scrolls (it places itself at 0, 0).
            Window { name = "BAG_INV_frame", x = 140, y = 10, w = 320, h = 64,
                tIconStrip { name = "BAG_INV_strip", x = 0, y = 0, w = 960, h = 64, maxicons = 15, visibleicons = 5,
                             iconbase = "BAG_INV_obj", ibase_x = 0, igap_x = 64, bag = BAG.BAG_INV,
                             font = { kFont, 16, Color(255, 250, 240) },
                             icongen = IconCommand },
            },
            tZRButton { name = "DiaryButton", x = 560, y = 15,
                        graphics = { "quest/hud/diary_slot", "quest/hud/diary_slot", "quest/hud/diary_slot" },
                        command = OpenDiary,
                Bitmap { name = "image0", x = 0, y = 0, image = "quest/hud/diary" },
            },
            Button { name = "return", x = 20, y = 15, graphics = { "quest/hud/return", "quest/hud/return", "quest/hud/return" },
                     command = function() scene:ReturnFromScene() end },
            Button { name = "bye", x = 720, y = 15, graphics = { "quest/hud/bye", "quest/hud/bye", "quest/hud/bye" },
                     command = function() scene:AbortBGConversation(true) end },
        },
        TOverhud { name = "overhud", x = 0, y = 0, w = 800, h = 600 },
    },
}
