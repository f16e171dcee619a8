-- The close-up of a letter or a note over the room: the page named by the game string
-- "letter_page" (its text is the scene string "<page>_text"), written on the paper's rules.
-- A click closes it.
local page = game:GetString("letter_page") or "note"

-- Text written on the paper in the box, in an ink colour: no bubble, no outline, left-aligned.
local function Ink(box, lineheight, linepadding, color)
    return { x = box.x, y = box.y, w = box.w, h = box.h, fixed = 1, font = "fonts/arial.mvec",
             lineheight = lineheight, linepadding = linepadding, halign = HALIGN.LEFT, anchor = ANCHOR.TOP,
             color = color, bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 }
end

local function Letter()
    return {
        name = "letter", image = "./letter_bg.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.DIALOG)
            sfx:PlaySFX("audio/sfx/page_turn.ogg", false)
            -- one line every 36 pixels from y 96, as the paper is ruled (tools/assetgen/closeups.cpp)
            self:ModifySaySpec(Ink({ x = 200, y = 96, w = 400, h = 372 }, 24, 12, { r = 0.25, g = 0.12, b = 0.1, a = 1 }))
            self:SayRaw(scene:grabstring(page .. "_text") or "", -1)
            Wait(RESUME.ON_CLICK)
            CloseTheCloseUp()
        end,
    }
end

-- Below the last rule, beside the seal, in a fainter ink: how to put the letter away.
local function Hint()
    return {
        name = "letter_hint", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:ModifySaySpec(Ink({ x = 200, y = 454, w = 330, h = 24 }, 16, 2, { r = 0.52, g = 0.4, b = 0.32, a = 1 }))
            self:SayRaw(scene:grabstring("letter_hint") or "", -1)
        end,
    }
end

scene_spec = {
    ground = "./letter",
    actorlist = { Letter(), Hint(), Watcher(true) },
}
