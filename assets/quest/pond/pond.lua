-- The pond below the garden: Tobin fishes from the jetty while his kite hangs in the willow;
-- dry reeds grow at the water's edge; something glints far out among the lilies.
local function Enter(hero)
    EnterRoomWithReturn("audio/music/pond.ogg", "garden")
end

local function GiveKite(tobin, hero)
    Scene(tobin, "tobin_kite_thanks", tobin, "tobin_rod", tobin, "tobin_rod2")
    GiveItem("rod", "item_rod", "rod")
    game:Set("has_rod", 1)
    EarnAward("award_kite")
    Diary("diary_rod")
    SaveProgress(hero)
    SayAndWait(hero, "hero_rod_thanks")
end

local Talk = Conversation({ name = "tobin", hello = { "tobin_hello", "hero_tobin_hello", "tobin_hello2" },
    diary = "diary_kite", again = function() return game:Get("has_rod") == 1 and "tobin_again_kite" or "tobin_again" end,
    bye = "tobin_bye",
    topics = {
        { id = "ask_fish", once = true, run = function(tobin)
            Scene(tobin, "tobin_fish", tobin, "tobin_fish_glint")
            Diary("diary_glint")
        end },
        { id = "ask_tobinraven", once = true, when = function() return game:Get("specs_wanted") == 1 end,
          run = function(tobin) Scene(tobin, "tobin_raven", tobin, "tobin_raven2") end },
        { id = "ask_fair", once = true, run = function(tobin) SayAndWait(tobin, "tobin_fair") end },
    },
})

-- Tobin fishes from the far end of the jetty, out over the water towards the willow that holds
-- his kite; the hero talks to him from the planks beside him (his halo's walk-to point) and
-- fishes from there too (the water's).
local function Tobin()
    return Person({ name = "tobin", x = 355, y = 402, facing = DIR.E, facing_name = "E", talk = Talk,
        wrong = { broom = "tobin_broom", honey = "tobin_honey", jar = "tobin_jar", specs = "tobin_specs",
                  coin = "tobin_coin", thimble = "tobin_thimble", note = "tobin_note", smoketorch = "tobin_torch" },
        give = function(item, hero, self)
            if item ~= "kite" then return false end
            BAG_INV:RemoveInventory("kite")
            PlayWith(self, GiveKite)
            return true
        end })
end

-- Tobin's kite in the willow: gone from the tree once the broom brought it down.
local function Kite()
    local function Down() return game:Get("kite_down") == 1 end
    return Thing({ name = "kite", image = Down() and "" or nil, gone = Down,
        look = "hero_kite_look",
        wrong = { rod = "hero_kite_rod", twine = "hero_kite_twine", torch = "hero_kite_torch", smoketorch = "hero_kite_torch" },
        use = function(item, hero, self)
            if item ~= "broom" or Down() then return false end
            game:Set("kite_down", 1)
            game:Set("broom_used", 1)
            self:LoadImage("")
            self:DumpZone()
            GiveItem("kite", "item_kite", "kite")
            SaveProgress(hero)
            Remark(hero, "hero_kite_down")
            return true
        end })
end

local function Reeds()
    return Thing({ name = "reeds", image = game:Get("has_reeds") == 1 and "./reeds_cut.png" or nil,
        click = function(hero, self)
            if game:Get("has_reeds") == 1 then
                Remark(hero, "hero_reeds_cut")
            else
                TakeOnce(hero, self, "reeds", "./reeds_cut.png", "hero_reeds_take")
            end
            return true
        end })
end

-- The water: the rod in hand, the fishing game opens; it ends with what was caught.
local function Water()
    return Thing({ name = "water",
        look = function() return game:Get("thimble_found") == 1 and "hero_water_done" or "hero_water_look" end,
        wrong = { jar = "hero_water_jar", broom = "hero_water_broom", kite = "hero_water_kite", smoketorch = "hero_water_torch" },
        use = function(item, hero, self)
            if item ~= "rod" then return false end
            hero:StartProc(function(h)
                local before = game:Get("thimble_found")
                CloseUp(h, "fishing")
                Busy(h)
                local caught = game:Get("fish_last")
                if caught > game:Get("fish_best") then game:Set("fish_best", caught) end
                if caught >= 8 then OptionalFind("award_angler") end
                if before == 0 and game:Get("thimble_found") == 1 then
                    GiveItem("thimble", "item_thimble", "thimble")
                    EarnAward("award_fish")
                    Diary("diary_thimble")
                    SaveProgress(h)
                    SayAndWait(h, "hero_fish_thimble")
                else
                    SayAndWait(h, caught > 0 and "hero_fish_some" or "hero_fish_none")
                end
                Free(h)
            end)
            return true
        end })
end

-- A leaf falls from the willow's crown.
local willow = PlaceOf("willow")

scene_spec = {
    bg_image = "./pond_bg.png",
    ground = "./pond",
    actorlist = {
        HeroSpec("start", Enter, SpeakOnFirstVisit("told_pond", "hero_pond_intro")),
        Tobin(),
        Kite(),
        Reeds(),
        Water(),
        Thing({ name = "willow", wrong = { broom = "hero_willow_broom" } }),
        Exit({ name = "gardenpath", to = "garden" }),
        Effect("fireflies", "particles/fireflies.lua", 0, 0, 600),
        -- on the water, under its zone's picture
        Scenery("ripple1", "quest/shared/scenery/ripple", OnThing("water", 90, 40, -5)),
        Scenery("ripple2", "quest/shared/scenery/ripple", OnThing("water", 360, 75, -5)),
        Scenery("glint", "quest/shared/scenery/water_glint", OnThing("water", 180, 20, -5)),
        Scenery("dragonfly", "quest/shared/scenery/dragonfly", 480, 300, 320),
        Scenery("fish_jump", "quest/shared/scenery/fish_jump", OnThing("water", 270, 50, -4)),
        Scenery("swaying_reeds", "quest/shared/scenery/reeds", 200, 440, 441),
        Scenery("leaf", "quest/shared/scenery/leaf_fall", willow.x + 60, willow.y + 80, 460),
        Watcher(),
    },
}
