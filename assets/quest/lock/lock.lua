-- The dial lock of the workshop door, close up: three dials, each turned up or down by a click
-- on its arrows, and the handle that tries them. The right numbers open the door; a click off
-- the plate goes back to the garden.
local kCode = { 6, 2, 9 }
local kDialX = { 230, 350, 470 }
local dials = { 0, 0, 0 }

local function Digit(i)
    return {
        name = "dial" .. i, hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:ModifySaySpec({ x = kDialX[i], y = 196, w = 100, h = 100, fixed = 1, font = "fonts/arialbold.mvec",
                                 lineheight = 80, linepadding = 0, halign = HALIGN.CENTER, anchor = ANCHOR.CENTER,
                                 color = { r = 0.2, g = 0.12, b = 0.1, a = 1 }, bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
            local shown = -1
            while true do
                if shown ~= dials[i] then
                    shown = dials[i]
                    self:SayRaw(tostring(shown), -1)
                end
                WaitSteps(1)
            end
        end,
    }
end

local function Inside(p, x0, y0, x1, y1) return p.x >= x0 and p.x < x1 and p.y >= y0 and p.y < y1 end

local function Plate()
    return {
        name = "plate", image = "./lock_bg.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.DIALOG)
            -- the help and the handle's answers: on the plate between its screws, above the dials
            self:ModifySaySpec({ x = 200, y = 112, w = 400, h = 40, fixed = 1, font = "fonts/arial.mvec", lineheight = 20,
                                 halign = HALIGN.CENTER, anchor = ANCHOR.CENTER, color = { r = 0.2, g = 0.12, b = 0.1, a = 1 },
                                 bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
            self:SayRaw(scene:grabstring("lock_help") or "", -1)
            while true do
                Wait(RESUME.ON_CLICK)
                local p = scene:GetClickedAtScreen()
                if not Inside(p, 180, 60, 620, 480) then break end
                for i = 1, 3 do
                    local x = kDialX[i]
                    if Inside(p, x, 140, x + 100, 190) then dials[i] = math.fmod(dials[i] + 1, 10) sfx:PlaySFX("audio/sfx/dial_click.ogg", false) end
                    if Inside(p, x, 300, x + 100, 350) then dials[i] = math.fmod(dials[i] + 9, 10) sfx:PlaySFX("audio/sfx/dial_click.ogg", false) end
                end
                if Inside(p, 340, 370, 460, 420) then
                    if dials[1] == kCode[1] and dials[2] == kCode[2] and dials[3] == kCode[3] then
                        game:Set("lock_open", 1)
                        EarnAward("award_lock")
                        self:SayRaw(scene:grabstring("lock_opens") or "", -1)
                        WaitSteps(60)
                        break
                    end
                    sfx:PlaySFX("audio/sfx/knock.ogg", false)
                    self:SayRaw(scene:grabstring("lock_wrong") or "", -1)
                end
            end
            CloseTheCloseUp()
        end,
    }
end

scene_spec = {
    ground = "./lock",
    actorlist = { Plate(), Digit(1), Digit(2), Digit(3), Watcher(true) },
}
