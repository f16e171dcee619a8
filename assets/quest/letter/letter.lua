-- The close-up: grandmother's letter over the garden. A click closes it; reading it earns the
-- key award.
local function Letter()
    return {
        name = "letter", image = "./letter_bg.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.DIALOG)
            self:SetSaySpec({ rect = { x = 190, y = 120, w = 420, h = 340 }, font = "fonts/arial.mvec", size = 26,
                              color = { r = 0.2, g = 0.1, b = 0.1, a = 1 }, bubble = BUBBLE.BUBBLE_NONE, fixed = true,
                              outline_size = 0 })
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
