-- The game screen, built inside the "gametop" modal: the scene, the close-up window, the HUD
-- with the inventory strip and its arrows, the return and goodbye buttons. An item's name shows
-- in the caption box over its icon (coloured by quest/shared.lua), so the HUD has no caption
-- line of its own ("inv_desc").
MakeDialog {
    TGame { name = "game", x = 0, y = 0, w = 800, h = 600,
        tSubGame { name = "subgame", x = 0, y = 0, w = 1, h = 1 },
        Window { name = "INTERCEPTSPEC", x = 0, y = 510, w = 800, h = 90,
            Bitmap { name = "HUDBG", x = 0, y = 0, image = "quest/hud/hud_bar" },
            Bitmap { name = "BAG_INV_bg", x = 140, y = 10, w = 520, h = 70 },
            Button { name = "BAG_INV_left", x = 100, y = 15, graphics = { "quest/hud/inv_left", "quest/hud/inv_left", "quest/hud/inv_left" },
                     command = function() BAG_INV:MoveInventory(-1) end },
            Button { name = "BAG_INV_right", x = 670, y = 15, graphics = { "quest/hud/inv_right", "quest/hud/inv_right", "quest/hud/inv_right" },
                     command = function() BAG_INV:MoveInventory(1) end },
            -- The strip slides inside this frame as the bag scrolls (it places itself at 0, 0).
            Window { name = "BAG_INV_frame", x = 140, y = 10, w = 512, h = 64,
                tIconStrip { name = "BAG_INV_strip", x = 0, y = 0, w = 512, h = 64, maxicons = 8, visibleicons = 8,
                             iconbase = "BAG_INV_obj", ibase_x = 0, igap_x = 64, bag = BAG.BAG_INV,
                             font = { kFont, 16, Color(255, 250, 240) },
                             icongen = function(bag, index) return function() game:UseInventory(bag, index) end end },
            },
            Button { name = "return", x = 20, y = 15, graphics = { "quest/hud/return", "quest/hud/return", "quest/hud/return" },
                     command = function() scene:ReturnFromScene() end },
            Button { name = "bye", x = 720, y = 15, graphics = { "quest/hud/bye", "quest/hud/bye", "quest/hud/bye" },
                     command = function() scene:AbortBGConversation(true) end },
        },
        TOverhud { name = "overhud", x = 0, y = 0, w = 800, h = 600 },
    },
}
