-- The garden: the chest opens the letter close-up (which earns the key award), the gate ends
-- the game once the letter has been read.
sfx:PlayMusic("audio/music/garden.ogg", true)
scene:SetFadeColor({ r = 0, g = 0, b = 0, a = 1 })
scene:SetFadeTarget({ r = 0, g = 0, b = 0, a = 0 })
scene:SetFadeSpeed(0.05)
game:SetReturnFromScene("hall")

local function Chest()
    return {
        name = "chest", image = "./chest.png", hotspot = { x = 55, y = 80 }, point_at_name = "chest_name",
        command = function(self)
            self:SetPositionXY(200, 420)
            self:SetDepthValue(420)
        end,
        on_arrive = function(hero, self) scene:ChainToSubScene("letter") end,
    }
end

local function Gate()
    return {
        name = "gate", image = "./gate.png", hotspot = { x = 70, y = 220 }, point_at_name = "gate_name",
        command = function(self)
            self:SetPositionXY(600, 360)
            self:SetDepthValue(360)
        end,
        on_arrive = function(hero, self)
            if not game:HasAward("award_key") then
                hero:Say("hero_gatelocked", 120)
                return
            end
            hero:StartProc(function(h)
                h:SetMode(MODE.CUTSCENE)
                SayAndWait(h, "hero_end")
                game:EarnAward("award_end")
                game:SetScore(1000)
                game:Set("finished", 1)
                sfx:PlayMusic("audio/music/ending.ogg", false)
                scene:DoPopup("gfx/award_key", scene:grabstring("ending_title") or "The End",
                              scene:grabstring("ending_body") or "")
                WaitSteps(2)
                scene:GameOver()
            end)
        end,
    }
end

scene_spec = {
    bg_image = "./garden_bg.png",
    ground = "./garden",
    actorlist = { HeroSpec(400, 540), Chest(), Gate() },
}
