-- Grandmother's garden: the gate in the wall leads home and wants its key; bees guard the hive;
-- the raven in the apple tree swaps one shiny thing for another; the workshop in the shed has a
-- dial lock; the path at the right goes down to the pond.
local from = game:GetLastScene()
local calm = game:Get("bees_calm") == 1

local function Enter(hero)
    EnterRoomWithReturn("audio/music/garden.ogg", "hall")
    scene:SetCameraMargin({ x = 360, y = 140 })
end

local function Hive()
    return Thing({ name = "hive",
        look = function()
            if game:Get("has_honey") == 1 or game:Get("honey_given") == 1 then return "hero_hive_done" end
            return game:Get("bees_calm") == 1 and "hero_hive_calm" or "hero_hive_look"
        end,
        wrong = { jar = "hero_hive_jar_bees", torch = "hero_hive_torch", lantern = "hero_hive_lantern", reeds = "hero_hive_reeds",
                  broom = "hero_hive_broom", twine = "hero_hive_twine" },
        use = function(item, hero, self)
            if item == "smoketorch" and game:Get("bees_calm") == 0 then
                game:Set("bees_calm", 1)
                scene.bees:DumpParty()
                scene.bees:LoadPartyDepth("particles/smoke.lua", 401)
                SaveProgress(hero)
                Remark(hero, "hero_hive_smoked")
                return true
            end
            if item == "jar" and game:Get("bees_calm") == 1 then
                BAG_INV:RemoveInventory("jar")
                GiveItem("honey", "item_honey", "honey")
                game:Set("has_honey", 1)
                Diary("diary_gothoney")
                SaveProgress(hero)
                Remark(hero, "hero_hive_honey")
                return true
            end
            return false
        end })
end

-- The raven takes a shiny thing and lets fall what it held: the keeper's spectacles.
local function Swap(raven, hero)
    local item = raven.offered
    BAG_INV:RemoveInventory(item)
    sfx:PlaySFX("audio/sfx/raven_caw.ogg", false)
    Scene(raven, "raven_shiny", raven, "raven_shiny2", hero, "hero_raven_swap")
    GiveItem("specs", "item_specs", "specs")
    game:Set("specs_swapped", 1)
    EarnAward("award_raven")
    Diary("diary_specs_found")
    SaveProgress(hero)
    SayAndWait(hero, "hero_raven_specs")
end

local function Raven()
    return Person({ name = "raven", x = 860, y = 226, talk = function(raven, hero)
            sfx:PlaySFX("audio/sfx/raven_caw.ogg", false)
            if game:Get("specs_swapped") == 1 then
                SayAndWait(raven, "raven_after")
            else
                Scene(raven, "raven_krrah", hero, "hero_raven_talk")
            end
        end,
        wrong = { note = "raven_note", honey = "raven_honey", jar = "raven_jar", broom = "raven_broom",
                  rod = "raven_rod", kite = "raven_kite", specs = "raven_specs" },
        give = function(item, hero, self)
            if (item == "thimble" or item == "coin" or item == "gatekey") and game:Get("specs_swapped") == 0 then
                if item == "gatekey" then
                    Remark(hero, "hero_raven_gatekey")
                    return true
                end
                self.offered = item
                PlayWith(self, Swap)
                return true
            end
            return false
        end })
end

local function ShedDoor()
    local open = game:Get("lock_open") == 1
    return Thing({ name = "sheddoor", image = open and "./sheddoor_open.png" or nil,
        wrong = { key = "hero_shed_key", gatekey = "hero_shed_gatekey", broom = "hero_shed_broom" },
        click = function(hero, self)
            if game:Get("lock_open") == 1 then
                LeaveFor(hero, "workshop")
                return true
            end
            hero:StartProc(function(h)
                if game:Get("lock_seen") == 0 then
                    game:Set("lock_seen", 1)
                    Diary("diary_lock")
                    Busy(h)
                    SayAndWait(h, "hero_shed_lock")
                end
                CloseUp(h, "lock")
                if game:Get("lock_open") == 1 then
                    Busy(h)
                    self:LoadImage("./sheddoor_open.png")
                    sfx:PlaySFX("audio/sfx/lock_open.ogg", false)
                    SaveProgress(h)
                    SayAndWait(h, "hero_shed_open")
                    Free(h)
                end
            end)
            return true
        end })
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

-- The gate opens on the dusk: home is over the hills, and the hero goes only with a light.
local function OpenTheGate(hero, gate)
    Busy(hero)
    gate:LoadImage("./gate_open.png")
    sfx:PlaySFX("audio/sfx/gate_open.ogg", false)
    game:Set("gate_open", 1)
    SaveProgress(hero)
    WaitSteps(30)
    SayAndWait(hero, "hero_end")
    if not BAG_INV:CheckInventory("lantern_lit") then
        SayAndWait(hero, "hero_gate_dark")
        Diary("diary_lantern")
        Free(hero)
        return false
    end
    return true
end

local function GoHome(hero)
    Busy(hero)
    game:Set("canreturnfromscene", 0)  -- no way back from the ending
    game:Set("room_can_return", 0)
    Scene(hero, "hero_gate_light", hero, "hero_end2", hero, "hero_end3")
    hero:SetPartyOffset({ x = 14, y = -60 })
    hero:LoadParty("particles/glow.lua")  -- the lantern's light goes with her
    GoThrough(hero)
    if FileExists("movies/outro.swf") then
        scene:DisplayFlash("movies/outro.swf")  -- the way home over the hills; the steps wait for its end
    end
    WaitSteps(1)
    local announced = not game:HasAward("award_end")
    EarnAward("award_end")
    if game:Get("hints") == 0 then EarnAward("award_nohints") end
    local score = FinalScore()  -- worked out once: the hiscores keep what the popup shows
    game:SetScore(score)
    game:Set("finished", 1)
    sfx:PlayMusic("audio/music/ending.ogg", true)  -- on under the popup, the hiscores and the credits
    WaitSteps(announced and kAwardNoticeSteps + 10 or 60)  -- the award's notice is read first
    scene:DoPopup("gfx/award_end", scene:grabstring("ending_title") or "The End",
                  scene:grabformattedstring("ending_body", { tostring(score) }) or "")
    WaitSteps(2)
    scene:GameOver()
end

local function Gate()
    return Thing({ name = "gate", image = game:Get("gate_open") == 1 and "./gate_open.png" or nil,
        click = function(hero, self)
            if game:Get("gate_open") == 0 then return false end
            if BAG_INV:CheckInventory("lantern_lit") then
                hero:StartProc(GoHome)
            else
                Remark(hero, "hero_gate_dark")
            end
            return true
        end,
        look = function()
            if BAG_INV:CheckInventory("gatekey") then return "hero_gateusekey" end
            return game:Get("gran_letter_read") == 1 and "hero_gatekeyhint" or "hero_gatelocked"
        end,
        wrong = { key = "hero_gate_key", broom = "hero_gate_broom", specs = "hero_gate_specs" },
        use = function(item, hero, self)
            if item == "lantern_lit" and game:Get("gate_open") == 1 then
                hero:StartProc(GoHome)
                return true
            end
            if item ~= "gatekey" then return false end
            BAG_INV:RemoveInventory("gatekey")
            hero:StartProc(function(h)
                if OpenTheGate(h, self) then GoHome(h) end
            end)
            return true
        end })
end

-- The leaves fall from the apple tree's crown, two birds perch on the wall's top.
local tree, wall = PlaceOf("tree"), PlaceOf("wall")

scene_spec = {
    bg_image = "./garden_bg.png",
    ground = "./garden",
    actorlist = {
        HeroSpec(from, Enter, SpeakOnFirstVisit("told_garden", "hero_garden")),
        Exit({ name = "backdoor", to = "hall", sound = "audio/sfx/door_open.ogg" }),
        Gate(),
        Hive(),
        Effect("bees", calm and "particles/smoke.lua" or "particles/bees.lua", OnThing("hive", 40, 30, 1)),
        Thing({ name = "tree", wrong = { broom = "hero_tree_broom", rod = "hero_tree_rod" } }),
        Raven(),
        ShedDoor(),
        -- drawn in the garden's picture
        Thing({ name = "wall", at_once = true }),
        Thing({ name = "shedwindow" }),
        Exit({ name = "pondpath", to = "pond" }),
        Effect("leaves", "particles/leaves.lua", tree.x + 80, tree.y - 20, 500),
        FlyingBird("bird", 90, 1.4, 1200, 150),
        Scenery("butterfly", "quest/shared/scenery/butterfly", 480, 360, 380),
        Scenery("perched_bird", "quest/shared/scenery/bird_perch", wall.x + 250, wall.y, 240),
        Scenery("perched_bird2", "quest/shared/scenery/bird_perch", wall.x + 530, wall.y, 240),
        Watcher(),
    },
}
