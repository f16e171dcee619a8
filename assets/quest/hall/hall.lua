-- The hall: wider than the screen, an L-shaped floor. The keeper talks; the old key lies by
-- the window; the garden door opens only with the key and chains to the garden. The room is
-- built from the game state: back from the garden, the key is gone, the door stands open and
-- the hero comes in through it.
local doorOpen = game:Get("door_open") == 1
local keyTaken = game:Get("has_key") == 1 or doorOpen

local function Enter(hero)
    EnterRoom("audio/music/hall.ogg", "audio/ambience/hall.ogg", "wood")
    -- A new game opens on the intro: Wren's arrival at Tinderloft.
    if game:Get("intro_seen") ~= 1 then
        game:Set("intro_seen", 1)
        scene:DisplayFlash("movies/intro.swf")
    end
    scene:SetCameraMargin({ x = 380, y = 140 })  -- the camera keeps the hero near the middle
end

-- What the hero says for each line of the choice, and what the keeper answers to it.
local kHeroLines = { choice_key = "hero_askkey", choice_door = "hero_askdoor", choice_bye = "hero_goodbye" }
local kKeeperAnswers = { choice_key = "keeper_key", choice_door = "keeper_door", choice_bye = "keeper_bye" }

-- The keeper's talk: what he says depends on how far the hero has got. The hero says the line
-- the player picks, the keeper answers, and the lines not asked yet come back until goodbye.
local function Talk(keeper, hero)
    if game:Get("door_open") == 1 then
        SayAndWait(keeper, "keeper_back")
        return
    end
    -- He greets the hero once; after that he only asks what she wants.
    SayAndWait(keeper, game:Get("met_keeper") == 1 and "keeper_again" or "keeper_hello")
    game:Set("met_keeper", 1)
    local open = { game:Get("has_key") == 1 and "choice_door" or "choice_key" }
    while true do
        local lines = { unpack(open) }
        table.insert(lines, "choice_bye")
        local choice = Choose(keeper, lines)
        SayAndWait(hero, kHeroLines[choice])
        SayAndWait(keeper, kKeeperAnswers[choice])
        if choice == "choice_bye" then return end
        if choice == "choice_key" then game:Set("asked_key", 1) end
        for i, label in ipairs(open) do
            if label == choice then table.remove(open, i) break end
        end
    end
end

local function Keeper()
    return {
        name = "keeper", anim = "quest/actors/keeper", halo = "./keeper_halo", hotspot = { x = 32, y = 124 },
        point_at_name = "keeper_name",
        command = function(self)
            self:SetPositionXY(760, 460)
            self:SetDepthMode(DEPTH.DEPTH_BY_Y)
            self:SetMode(MODE.STATIC)
            self:PlayAnim("DoStandS")
            self:ModifySaySpec(kSpeechLook)
            while true do
                Wait(RESUME.ON_SIGNAL)
                local hero = scene.hero
                hero:SetMode(MODE.CUTSCENE)
                hero:Say("", 0)  -- a remark of hers gives way to the talk
                Talk(self, hero)
                hero:SetMode(MODE.FOLLOWCLICKS)
            end
        end,
        on_arrive = function(hero, self) self:Signal() end,
        -- Offered an item, he tells what it is for and the hero keeps it.
        on_use_inv = function(item, hero, self)
            game:ClearInvUsage()
            Remark(self, item == "gatekey" and "keeper_gatekey" or "keeper_keepkey")
            return 2
        end,
    }
end

local function Door()
    return {
        name = "door", image = doorOpen and "./door_open.png" or "./door_closed.png", halo = "./door_halo",
        hotspot = { x = 60, y = 250 }, point_at_name = "door_name",
        command = function(self)
            self:SetPositionXY(1400, 336)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(300)
        end,
        on_arrive = function(hero, self)
            if game:Get("door_open") == 1 then
                LeaveFor(hero, "garden")
            elseif BAG_INV:CheckInventory("key") then
                Remark(hero, "hero_usekey")
            else
                Remark(hero, "hero_locked")
            end
        end,
        on_use_inv = function(item, hero, self)
            if item ~= "key" or game:Get("door_open") == 1 then return 3 end
            BAG_INV:RemoveInventory("key")
            self:LoadImage("./door_open.png")
            sfx:PlaySFX("audio/sfx/door_open.ogg", false)
            game:Set("door_open", 1)
            LeaveFor(hero, "garden")
            return 2
        end,
    }
end

local actors = {
    doorOpen and HeroSpec(1400, 400, Enter)
        or HeroSpec(200, 470, Enter, SpeakOnFirstVisit("told_intro", "hero_intro")),
    Keeper(),
    Door(),
}
if not keyTaken then
    table.insert(actors, ItemSpec("key", "./key.png", 600, 480, "key", "item_key", "key", "hero_gotkey"))
end

scene_spec = {
    bg_image = "./hall_bg.png",
    ground = "./hall",
    actorlist = actors,
}
