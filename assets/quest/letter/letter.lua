-- The close-up: grandmother's letter over the garden. A click closes it; reading it earns the
-- key award.
local function Letter()
    return {
        name = "letter", image = "./letter_bg.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.DIALOG)
            self:ModifySaySpec({ x = 190, y = 130, w = 420, h = 320, fixed = 1, font = "fonts/arial.mvec",
                                 lineheight = 26, color = { r = 0.25, g = 0.12, b = 0.1, a = 1 },
                                 bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
            self:SayRaw(scene:grabstring("letter_text") or "", -1)
            Wait(RESUME.ON_CLICK)
            game:EarnAward("award_key")
            sfx:PlaySFX("audio/sfx/award.ogg", false)
            scene:ReturnFromScene()
        end,
    }
end

scene_spec = {
    ground = "./letter",
    actorlist = { Letter() },
}
