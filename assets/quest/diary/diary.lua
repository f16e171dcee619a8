-- Wren's diary, opened from the HUD: the latest entries the story has written, in order, on
-- the two pages of the book (five a page, the older ones on the left). A click closes it.
local function Page(name, box, entries)
    return {
        name = name, hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:ModifySaySpec({ x = box.x, y = box.y, w = box.w, h = box.h, fixed = 1, font = "fonts/arial.mvec",
                                 lineheight = 17, linepadding = 7, halign = HALIGN.LEFT, anchor = ANCHOR.TOP,
                                 color = { r = 0.22, g = 0.14, b = 0.3, a = 1 }, bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
            self:SayRaw(entries, -1)
        end,
    }
end

local entries = {}
for entry in string.gmatch(game:GetString("diary") or "", "[^,]+") do
    table.insert(entries, "- " .. (scene:grabstring(entry) or entry))
end
if #entries == 0 then entries = { scene:grabstring("diary_empty") or "" } end
local kPerPage = 5
local first = math.max(1, #entries - 2 * kPerPage + 1)
local left, right = {}, {}
for i = first, #entries do table.insert(i < first + kPerPage and left or right, entries[i]) end
table.insert(left, 1, "<b>" .. (scene:grabstring("diary_title") or "") .. "</b>")

local function Book()
    return {
        name = "book", image = "./diary_bg.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.DIALOG)
            game:Set("flash_diary", 0)
            sfx:PlaySFX("audio/sfx/diary_open.ogg", false)
            Wait(RESUME.ON_CLICK)
            sfx:PlaySFX("audio/sfx/diary_close.ogg", false)
            game:Set("diary_open", 0)
            CloseTheCloseUp()
        end,
    }
end

scene_spec = {
    ground = "./diary",
    actorlist = {
        Book(),
        Page("left_page", { x = 104, y = 66, w = 280, h = 400 }, table.concat(left, "<br>")),
        Page("right_page", { x = 420, y = 66, w = 280, h = 400 }, table.concat(right, "<br>")),
        Watcher(true),
    },
}
