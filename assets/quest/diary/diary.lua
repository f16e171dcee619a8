-- Wren's diary, opened from the HUD: the entries the story has written, in order, page after
-- page on the ruled pages of the book. It opens on the latest two pages; "earlier" and "later"
-- at the pages' feet turn back and forth, a click anywhere else closes it.

-- The text sits on the rules of the page (one every 24 pixels from row 96, diary_bg.png):
-- fifteen lines a page above the row where the turning words are written.
local kLineStep, kPageLines = 24, 15
local kTextTop = 80
local kLeft, kRight = { x = 104, w = 280 }, { x = 420, w = 280 }
local kInk = { r = 0.22, g = 0.14, b = 0.3, a = 1 }
local kTurnInk = { r = 0.5, g = 0.22, b = 0.18, a = 1 }
-- Where the turning words are clicked: the last row of each page.
local kEarlier = { x = 104, y = kTextTop + kPageLines * kLineStep, w = 150, h = kLineStep }
local kLater = { x = 550, y = kEarlier.y, w = 150, h = kLineStep }

-- How many lines of the page a text takes, wrapped at its words: a line holds about 37
-- characters of the page's font (a little less than it does, so that a page never overflows).
local function LinesOf(text)
    local lines, used = 1, 0
    for word in string.gmatch(text, "%S+") do
        local need = string.len(word) + (used > 0 and 1 or 0)
        if used > 0 and used + need > 37 then
            lines, used = lines + 1, string.len(word)
        else
            used = used + need
        end
    end
    return lines
end

-- The pages: the title heads the first; each page takes the entries that fit on it whole.
local function Pages()
    local title = "<b>" .. (scene:grabstring("diary_title") or "") .. "</b>"
    local pages, page, used = {}, { title }, 1
    local list = game:GetString("diary") or ""
    if list == "" then list = "diary_empty" end
    for entry in string.gmatch(list, "[^,]+") do
        local text = (entry == "diary_empty" and "" or "- ") .. (scene:grabstring(entry) or entry)
        local lines = LinesOf(text)
        if used + lines > kPageLines and #page > 0 then
            table.insert(pages, page)
            page, used = {}, 0
        end
        table.insert(page, text)
        used = used + lines
    end
    table.insert(pages, page)
    return pages
end

local pages = Pages()
local spreads = math.floor((#pages + 1) / 2)

local function Writing(name, box, color)
    return {
        name = name, hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:ModifySaySpec({ x = box.x, y = box.y, w = box.w, h = box.h, fixed = 1, font = "fonts/arial.mvec",
                                 lineheight = 17, linepadding = 7, halign = box.halign or HALIGN.LEFT, anchor = ANCHOR.TOP,
                                 color = color, bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
        end,
    }
end

local function Inside(p, box) return p.x >= box.x and p.x < box.x + box.w and p.y >= box.y and p.y < box.y + box.h end

-- Writes the spread: pages 2s-1 and 2s, and the turning words where there is a way to turn.
local function ShowSpread(s)
    local function Text(page) return pages[page] and table.concat(pages[page], "<br>") or "" end
    scene.left_page:SayRaw(Text(2 * s - 1), -1)
    scene.right_page:SayRaw(Text(2 * s), -1)
    scene.earlier:SayRaw(s > 1 and ("« " .. (scene:grabstring("diary_earlier") or "")) or "", -1)
    scene.later:SayRaw(s < spreads and ((scene:grabstring("diary_later") or "") .. " »") or "", -1)
end

local function Book()
    return {
        name = "book", image = "./diary_bg.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:SetDepthMode(DEPTH.DEPTH_BACKMOST)  -- beneath the writing
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.DIALOG)
            game:Set("flash_diary", 0)
            sfx:PlaySFX("audio/sfx/diary_open.ogg", false)
            local spread = spreads
            WaitSteps(1)  -- the writing's actors have their layout
            ShowSpread(spread)
            while true do
                Wait(RESUME.ON_CLICK)
                local p = scene:GetClickedAtScreen()
                local turn = (spread > 1 and Inside(p, kEarlier) and -1) or (spread < spreads and Inside(p, kLater) and 1) or 0
                if turn == 0 then break end
                spread = spread + turn
                sfx:PlaySFX("audio/sfx/page_turn.ogg", false)
                ShowSpread(spread)
            end
            sfx:PlaySFX("audio/sfx/diary_close.ogg", false)
            game:Set("diary_open", 0)
            CloseTheCloseUp()
        end,
    }
end

local kPageHeight = kPageLines * kLineStep
scene_spec = {
    ground = "./diary",
    actorlist = {
        Book(),
        Writing("left_page", { x = kLeft.x, y = kTextTop, w = kLeft.w, h = kPageHeight }, kInk),
        Writing("right_page", { x = kRight.x, y = kTextTop, w = kRight.w, h = kPageHeight }, kInk),
        Writing("earlier", kEarlier, kTurnInk),
        Writing("later", { x = kLater.x, y = kLater.y, w = kLater.w, h = kLater.h, halign = HALIGN.RIGHT }, kTurnInk),
        Watcher(true),
    },
}
