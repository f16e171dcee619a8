-- The main menu: music, the greeting, the party effect and one button per screen. Continue is
-- there only with a saved game to continue, and the left column closes up without it.
local left = { { "new_game", "menu_new", { close = true, default = true } } }
if GetNumUsers() > 0 and IsSavedGamePresent() then
    table.insert(left, { "load_game", "menu_load", { close = true } })
end
table.insert(left, { "changeplayer", "menu_player", { close = true } })
table.insert(left, { "options", "menu_options", { close = true } })
table.insert(left, { "choosescene", "menu_scenes", { close = true } })
local right = {
    { "awards", "menu_awards", { close = true } },
    { "credits", "menu_credits", { close = true } },
    { "hiscores", "menu_hiscores", { close = true } },
    { "moregames", "menu_moregames", { close = true } },
    { "quit", "menu_quit", { close = true, cancel = true } },
}

local menu = {
    name = "mainmenu", x = 0, y = 0, w = 800, h = 600,
    Bitmap { name = "menubg", x = 0, y = 0, image = "gfx/menu_bg" },
    tMenuParty { name = "party", x = 0, y = 0, w = 800, h = 600, px = 0, py = 0, file = "particles/menuparty.lua" },
    -- The party only steps its sparks; this sprite redraws the screen every 20 ms, so they move
    -- while the mouse is still.
    tMenuSprite { name = "sparkletimer", x = 0, y = 0, w = 0, h = 0 },
    Text { name = "gametitle", x = 0, y = 40, w = 800, h = 50, label = "windowtitle", flags = kHAlignCenter,
           font = { kBoldFont, 40, kLightColor } },
    Text { name = "welcome", x = 0, y = 100, w = 800, h = 30, label = "menu_tagline", flags = kHAlignCenter,
           font = { kFont, 22, kLightColor } },
}
for i, b in ipairs(left) do table.insert(menu, MenuButton(b[1], b[2], 60, 108 + i * 52, b[3])) end
for i, b in ipairs(right) do table.insert(menu, MenuButton(b[1], b[2], 300, 108 + i * 52, b[3])) end
table.insert(menu, Text { name = "tooltip", x = 60, y = 430, w = 460, h = 30, label = "#", flags = kHAlignCenter,
                          font = { kFont, 18, kLightColor } })
table.insert(menu, RolloverWindow { name = "hint_title", x = 100, y = 40, w = 600, h = 50, activate = "tooltip",
                                    text = GetString("menu_hint") })
MakeDialog { TMainMenu(menu) }
