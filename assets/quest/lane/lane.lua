-- The lane at dusk, before grandmother's house: the sky stands still, the hills, the village,
-- the lane and the hedge in front scroll apart as the camera follows the hero. Grandmother's
-- note waits in the letterbox; the house key lies where the note says, under the stone hare.
local doorOpen = game:Get("frontdoor_open") == 1

local function Enter(hero)
    EnterRoomWithReturn("audio/music/lane.ogg", nil)
    scene:SetCameraMargin({ x = 360, y = 140 })
end

local function Arrive(hero)
    if not FirstVisitNow("told_lane") then return end
    Busy(hero)
    WaitSteps(45)
    Scene(hero, "hero_lane_intro", hero, "hero_lane_intro2")
    Diary("diary_arrive")
    Free(hero)
end

local function FrontDoor()
    local spec = Thing({ name = "frontdoor", image = doorOpen and "./frontdoor_open.png" or nil,
                         wrong = { note = "hero_frontdoor_note", rod = "hero_frontdoor_rod" },
        use = function(item, hero, self)
            if item ~= "key" then return false end
            BAG_INV:RemoveInventory("key")
            self:LoadImage("./frontdoor_open.png")
            sfx:PlaySFX("audio/sfx/door_open.ogg", false)
            game:Set("frontdoor_open", 1)
            LeaveFor(hero, "hall")
            return true
        end,
        click = function(hero, self)
            if game:Get("frontdoor_open") == 1 then
                LeaveFor(hero, "hall")
            elseif BAG_INV:CheckInventory("key") then
                Remark(hero, "hero_frontdoor_usekey")
            else
                sfx:PlaySFX("audio/sfx/knock.ogg", false)
                Remark(hero, "hero_frontdoor_knock")
            end
            return true
        end })
    return spec
end

local function Letterbox()
    return Thing({ name = "letterbox",
        wrong = { key = "hero_letterbox_key" },
        click = function(hero, self)
            hero:StartProc(function(h)
                CloseUp(h, "letter", "note")
                if game:Get("note_read") == 0 then
                    game:Set("note_read", 1)
                    GiveItem("note", "item_note", "note")
                    SaveProgress(h)
                    Diary("diary_note")
                    SayAndWait(h, "hero_note_read")
                else
                    SayAndWait(h, "hero_note_again")
                end
            end)
            return true
        end })
end

local function Hare()
    return Thing({ name = "hare",
        click = function(hero, self)
            if game:Get("has_key") == 1 then
                Remark(hero, "hero_hare_done")
            elseif game:Get("note_read") == 1 then
                GiveItem("key", "item_key", "key")
                EarnAward("award_key")
                SaveProgress(hero)
                Remark(hero, "hero_hare_key")
            else
                Remark(hero, "hero_hare_look")
            end
            return true
        end })
end

-- The well: a glint far down; the fishing rod reaches it (a find the story does not need).
local function Well()
    return Thing({ name = "well",
        look = function() return game:Get("found_award_well") == 1 and "hero_well_empty" or "hero_well_look" end,
        wrong = { jar = "hero_well_jar", broom = "hero_well_broom", kite = "hero_well_kite" },
        use = function(item, hero, self)
            if item ~= "rod" then return false end
            if game:Get("found_award_well") == 1 then
                Remark(hero, "hero_well_empty")
                return true
            end
            hero:StartProc(function(h)
                Busy(h)
                sfx:PlaySFX("audio/sfx/splash.ogg", false)
                WaitSteps(60)
                GiveItem("coin", "item_coin", "coin")
                OptionalFind("award_well")
                SaveProgress(h)
                SayAndWait(h, "hero_well_coin")
                Free(h)
            end)
            return true
        end })
end

-- The far planes' pictures reach this far past the screen on either side (tools/assetgen draws
-- them so): a plane is placed a game step behind the camera.
local kPlaneLead = 24

local actors = {
    Plane("sky", "./lane_sky.png", 0, 1, -kPlaneLead),
    Plane("hills", "./lane_hills.png", 0.1, 2, -kPlaneLead),
    Plane("village", "./lane_village.png", 0.2, 3, -kPlaneLead),
    Plane("hedge", "./lane_hedge.png", 1.3, 900, 0),
    Plane("hedge2", "./lane_hedge.png", 1.3, 900, 500),
    Plane("hedge3", "./lane_hedge.png", 1.3, 900, 1000),
    Plane("hedge4", "./lane_hedge.png", 1.3, 900, 1500),
    doorOpen and HeroSpec("hall", Enter) or HeroSpec("start", Enter, Arrive),
    FrontDoor(),
    Letterbox(),
    Hare(),
    Thing({ name = "frog",
            wrong = { key = "hero_frog_key", rod = "hero_frog_rod" },
            look = "hero_frog_look" }),
    Thing({ name = "flowerpot", wrong = { jar = "hero_flowerpot_jar" } }),
    Well(),
    Thing({ name = "signpost" }),
    -- drawn in the lane's picture: the fence along it and the house's lit windows
    Thing({ name = "fence", at_once = true }),
    Thing({ name = "window", look = "hero_lanewindow_look" }),
    Thing({ name = "window2", look = "hero_lanewindow_look" }),
    Effect("chimney_smoke", "particles/smoke.lua", 1500, 70, 5),
    FlyingBird("bird", 120, 1.6, 1600, 200),
    Scenery("leaf", "quest/shared/scenery/leaf_fall", 700, 240, 420),
    Watcher(),
}

scene_spec = {
    bg_image = { { "./lane_bg.png", 10 } },
    ground = "./lane",
    actorlist = actors,
}
