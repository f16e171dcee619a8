-- The kitchen: Nell's pie wants honey; the hearth's fire lights a torch of reeds; her broom
-- is hers until the honey comes; the cat sleeps by the fire.
local function Enter(hero)
    EnterRoomWithReturn("audio/music/kitchen.ogg", "hall")
end

local function FirstVisit(hero)
    if not FirstVisitNow("told_kitchen") then return end
    WaitSteps(40)
    Remark(hero, "hero_kitchen_intro")
end

local function Bake(nell, hero)
    Scene(nell, "nell_honey_thanks", nell, "nell_honey_bake", nell, "nell_honey_bake2", hero, "hero_nell_bake")
    scene.pie:LoadImage("./pie_baked.png")
    sfx:PlaySFX("audio/sfx/fire.ogg", false)
    Diary("diary_pie")
    WaitSteps(40)
    Scene(nell, "nell_honey_broom", hero, "hero_nell_broom")
    Diary("diary_broom")
    SaveProgress(hero)
end

local Talk = Conversation({ name = "nell", hello = { "nell_hello", "hero_nell_hello", "nell_hello2" },
    again = function() return game:Get("honey_given") == 1 and "nell_again_happy" or "nell_again" end, bye = "nell_bye",
    topics = {
        { id = "ask_pie", once = true, when = function() return game:Get("has_jar") == 0 end, run = function(nell, hero)
            Scene(nell, "nell_pie", nell, "nell_pie_smoke")
            GiveItem("jar", "item_jar", "jar")
            game:Set("has_jar", 1)
            Diary("diary_honey")
            SaveProgress(hero)
            SayAndWait(nell, "nell_pie_jar")
        end },
        { id = "ask_nellraven", once = true, when = function() return game:Get("specs_wanted") == 1 end, run = function(nell)
            Scene(nell, "nell_raven", nell, "nell_raven2")
            Diary("diary_raven")
        end },
        { id = "ask_nellgran", once = true, run = function(nell) Scene(nell, "nell_gran", nell, "nell_gran2") end },
        { id = "ask_tobin", once = true, run = function(nell) SayAndWait(nell, "nell_tobin") end },
    },
})

local function Nell()
    return Person({ name = "nell", x = 560, y = 450, facing = DIR.W, facing_name = "W", talk = Talk,
        wrong = { broom = "nell_broom_back", jar = "nell_jar_empty", reeds = "nell_reeds", kite = "nell_kite",
                  specs = "nell_specs", note = "nell_note", lantern = "nell_lantern", torch = "nell_torch", smoketorch = "nell_smoketorch" },
        give = function(item, hero, self)
            if item == "honey" then
                BAG_INV:RemoveInventory("honey")
                game:Set("honey_given", 1)
                EarnAward("award_honey")
                PlayWith(self, Bake)
                return true
            end
            if item == "broom" and game:Get("broom_used") == 1 then
                BAG_INV:RemoveInventory("broom")
                game:Set("broom_back", 1)
                scene.broom:LoadImage("./broom.png")
                scene.broom:LoadZone("./broom_halo")
                OptionalFind("award_tidy")
                Remark(self, "nell_broom_thanks")
                return true
            end
            if item == "thimble" then
                BAG_INV:RemoveInventory("thimble")
                OptionalFind("")
                game:Set("thimble_to_nell", 1)
                Remark(self, "nell_thimble")
                return true
            end
            return false
        end })
end

-- The broom by the hearth: gone while the hero has it, back in its place once she returns it.
local function Lent() return game:Get("has_broom") == 1 and game:Get("broom_back") == 0 end

local function Broom()
    return Thing({ name = "broom", image = Lent() and "" or nil, gone = Lent,
        click = function(hero, self)
            if game:Get("broom_back") == 1 then
                Remark(hero, "hero_broom_back")
            elseif game:Get("honey_given") == 0 then
                Remark(scene.nell, "nell_broom_no")
            else
                TakeOnce(hero, self, "broom", "", "hero_broom_take")
            end
            return true
        end })
end

local function Hearth()
    return Thing({ name = "hearth",
        wrong = { reeds = "hero_hearth_reeds", twine = "hero_hearth_twine", jar = "hero_hearth_jar",
                  honey = "hero_hearth_honey", broom = "hero_hearth_broom", note = "hero_hearth_note" },
        use = function(item, hero, self)
            if item == "lantern" then
                BAG_INV:RemoveInventory("lantern")
                GiveItem("lantern_lit", "item_lantern_lit", "lantern_lit")
                sfx:PlaySFX("audio/sfx/fire.ogg", false)
                SaveProgress(hero)
                Remark(hero, "hero_lantern_lit")
                return true
            end
            if item ~= "torch" then return false end
            BAG_INV:RemoveInventory("torch")
            GiveItem("smoketorch", "item_smoketorch", "smoketorch")
            sfx:PlaySFX("audio/sfx/fire.ogg", false)
            SaveProgress(hero)
            Remark(hero, "hero_torch_lit")
            Diary("diary_torch")
            return true
        end })
end

scene_spec = {
    bg_image = "./kitchen_bg.png",
    ground = "./kitchen",
    actorlist = {
        HeroSpec("start", Enter, FirstVisit),
        Nell(),
        Exit({ name = "halldoor", to = "hall", sound = "audio/sfx/door_open.ogg" }),
        Hearth(),
        -- the fire in the middle of the hearth's glow
        Scenery("flames", "quest/shared/scenery/flame", OnThing("hearth", 90, 18, -2)),
        EffectSprite("sparks", "particles/sparks.lua", OnThing("hearth", 90, 0, 1)),
        Effect("hearth_smoke", "particles/smoke.lua", OnThing("hearth", 90, 0, -1)),
        Broom(),
        Thing({ name = "pie", image = game:Get("honey_given") == 1 and "./pie_baked.png" or nil,
                look = function() return game:Get("honey_given") == 1 and "hero_pie_baked" or "hero_pie_look" end,
                wrong = { honey = "hero_pie_honey" } }),
        -- drawn in the kitchen's picture
        Thing({ name = "window", look = "hero_kitchenwindow_look" }),
        Thing({ name = "jars" }),
        Thing({ name = "dresser" }),
        Thing({ name = "table", look = "hero_kitchentable_look" }),
        Thing({ name = "cat",
                wrong = { broom = "hero_cat_broom", rod = "hero_cat_rod", smoketorch = "hero_cat_torch", honey = "hero_cat_honey" } }),
        Watcher(),
    },
}
