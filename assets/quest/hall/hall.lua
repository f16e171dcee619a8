-- The hall: wider than the screen, an L-shaped floor. The keeper talks; the old key lies by
-- the window; the garden door opens only with the key and chains to the garden.
local function Enter(hero)
    EnterRoom("audio/music/hall.ogg")
    scene:SetCameraMargin({ x = 380, y = 140 })  -- the camera keeps the hero near the middle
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
                SayAndWait(self, "keeper_hello")
                local choice = Choose(self, { "choice_key", "choice_bye" })
                if choice == "choice_key" then
                    SayAndWait(self, "keeper_key")
                    game:Set("asked_key", 1)
                else
                    SayAndWait(self, "keeper_bye")
                end
                hero:SetMode(MODE.FOLLOWCLICKS)
            end
        end,
        on_arrive = function(hero, self) self:Signal() end,
    }
end

local function Door()
    return {
        name = "door", image = "./door_closed.png", halo = "./door_halo", hotspot = { x = 60, y = 250 },
        point_at_name = "door_name",
        command = function(self)
            self:SetPositionXY(1400, 336)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(300)
        end,
        on_arrive = function(hero, self)
            hero:Say("hero_locked", 120)
        end,
        on_use_inv = function(item, hero, self)
            if item ~= "key" then return 3 end
            BAG_INV:RemoveInventory("key")
            self:LoadImage("./door_open.png")
            sfx:PlaySFX("audio/sfx/door_open.ogg", false)
            game:Set("door_open", 1)
            scene:SetFadeTarget({ r = 0, g = 0, b = 0, a = 1 })
            hero:StartProc(function(h)
                h:SetMode(MODE.CUTSCENE)
                Wait(RESUME.ON_FADE)
                scene:ChainTo("garden")
            end)
            return 2
        end,
    }
end

function on_use_inv(item, hero, target)
    hero:Say("hero_locked", 100)
    return 2
end

function on_misuse_inv(item, hero, point)
    game:ClearInvUsage()
    return 2
end

scene_spec = {
    bg_image = "./hall_bg.png",
    ground = "./hall",
    actorlist = {
        HeroSpec(200, 470, Enter),
        Keeper(),
        ItemSpec("key", "./key.png", 600, 480, "key", "item_key", "key", "hero_gotkey"),
        Door(),
    },
}
