-- The garden: the chest opens the letter close-up (which earns the key award), the gate ends
-- the game once the letter has been read.
local function Enter(hero)
    EnterRoom("audio/music/garden.ogg")
    game:SetReturnFromScene("hall")
end

local function Chest()
    return {
        name = "chest", image = "./chest.png", halo = "./chest_halo", hotspot = { x = 55, y = 80 },
        point_at_name = "chest_name",
        command = function(self)
            self:SetPositionXY(200, 420)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(420)
        end,
        on_arrive = function(hero, self) scene:ChainToSubScene("letter") end,
    }
end

local function Gate()
    return {
        name = "gate", image = "./gate.png", halo = "./gate_halo", hotspot = { x = 70, y = 220 },
        point_at_name = "gate_name",
        command = function(self)
            self:SetPositionXY(600, 370)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(370)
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
    actorlist = { HeroSpec(400, 480, Enter), Chest(), Gate() },
}
