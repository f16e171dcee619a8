-- The garden: the chest holds grandmother's letter and, under its lid, the gate key; the gate
-- in the wall opens with that key and the hero goes through it, home. Everything the player
-- did here lives in the game state ("letter_read", "has_gatekey", "gate_open"), so the room
-- comes back as it was left and a new game starts it afresh.
local keyFound = game:Get("has_gatekey") == 1

local function Enter(hero)
    EnterRoom("audio/music/garden.ogg", "audio/ambience/garden.ogg", "grass")
    game:SetReturnFromScene("hall")
end

-- The letter close-up lies over the garden, which stands still until it closes. Its load takes
-- away the garden's way back to the hall, so the garden gives it back.
local function ReadTheLetter(hero)
    hero:SetMode(MODE.CUTSCENE)
    scene:ChainToSubScene("letter")
    while game:Get("letter_read") == 0 do WaitSteps(1) end
    game:SetReturnFromScene("hall")
    SaveProgress(hero)
    SayAndWait(hero, "hero_letter")
    hero:SetMode(MODE.FOLLOWCLICKS)
end

-- As the letter says: the gate key lies under the chest's lid.
local function FindTheGateKey(hero, chest)
    hero:SetMode(MODE.CUTSCENE)
    chest:LoadImage("./chest_open.png")
    GiveItem("gatekey", "item_gatekey", "gatekey")
    EarnAward("award_key")
    SaveProgress(hero)
    SayAndWait(hero, "hero_gotgatekey")
    hero:SetMode(MODE.FOLLOWCLICKS)
end

local function Chest()
    return {
        name = "chest", image = keyFound and "./chest_open.png" or "./chest.png", halo = "./chest_halo",
        hotspot = { x = 55, y = 110 }, point_at_name = "chest_name",
        command = function(self)
            self:SetPositionXY(200, 420)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(420)
        end,
        on_arrive = function(hero, self)
            if game:Get("letter_read") == 0 then
                hero:StartProc(ReadTheLetter)
            elseif game:Get("has_gatekey") == 0 then
                hero:StartProc(function(h) FindTheGateKey(h, self) end)
            else
                Remark(hero, "hero_chestempty")
            end
        end,
    }
end

-- The hero walks up to the open gate and on through the gateway, smaller and fainter as she
-- goes up the lane, until she is gone.
local function GoThrough(hero)
    hero:AddFlag(AFLAG.AFLAG_IGNORE_GROUND_MESH)
    hero:WalkToXY({ x = 600, y = 386 })
    Wait(RESUME.ON_WALKTO)
    hero:WalkToXY({ x = 600, y = 300 })
    while not hero:AtTarget() do
        local t = (386 - hero:GetPosition().y) / 86
        hero:SetScale(1 - 0.5 * t)
        if t > 0.6 then hero:SetAlpha(math.max(0, (1 - t) / 0.4)) end
        WaitSteps(1)
    end
    hero:SetAlpha(0)
end

local function OpenTheGateAndGoHome(hero, gate)
    hero:SetMode(MODE.CUTSCENE)
    game:Set("canreturnfromscene", 0)  -- no way back to the hall from the ending
    gate:LoadImage("./gate_open.png")
    sfx:PlaySFX("audio/sfx/gate_open.ogg", false)
    game:Set("gate_open", 1)
    WaitSteps(30)
    SayAndWait(hero, "hero_end")
    GoThrough(hero)
    scene:DisplayFlash("movies/outro.swf")  -- the way home over the hills; the steps wait for its end
    WaitSteps(1)
    local announced = not game:HasAward("award_end")
    EarnAward("award_end")
    game:SetScore(1000)
    game:Set("finished", 1)
    sfx:PlayMusic("audio/music/ending.ogg", true)  -- on under the popup, the hiscores and the credits
    WaitSteps(announced and kAwardNoticeSteps + 10 or 60)  -- the award's notice is read first
    scene:DoPopup("gfx/award_key", scene:grabstring("ending_title") or "The End",
                  scene:grabstring("ending_body") or "")
    WaitSteps(2)
    scene:GameOver()
end

local function Gate()
    return {
        name = "gate", image = game:Get("gate_open") == 1 and "./gate_open.png" or "./gate.png",
        halo = "./gate_halo", hotspot = { x = 52, y = 160 }, point_at_name = "gate_name",
        command = function(self)
            self:SetPositionXY(600, 372)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(372)
        end,
        on_arrive = function(hero, self)
            if BAG_INV:CheckInventory("gatekey") then
                Remark(hero, "hero_gateusekey")
            elseif game:Get("letter_read") == 1 then
                Remark(hero, "hero_gatekeyhint")
            else
                Remark(hero, "hero_gatelocked")
            end
        end,
        on_use_inv = function(item, hero, self)
            if item ~= "gatekey" then return 3 end
            BAG_INV:RemoveInventory("gatekey")
            hero:StartProc(function(h) OpenTheGateAndGoHome(h, self) end)
            return 2
        end,
    }
end

scene_spec = {
    bg_image = "./garden_bg.png",
    ground = "./garden",
    actorlist = { HeroSpec(400, 480, Enter, SpeakOnFirstVisit("told_garden", "hero_garden")), Chest(), Gate() },
}
