-- The entrance hall: the keeper keeps grandmother's letter but cannot read it without his
-- spectacles; the wedding picture holds the numbers of the workshop's lock; a parcel's twine
-- ties a bundle of reeds. Doors lead out to the lane, to the kitchen and to the garden.
local from = game:GetLastScene()

local function Enter(hero)
    EnterRoomWithReturn("audio/music/hall.ogg", nil)
    scene:SetCameraMargin({ x = 380, y = 140 })
end

local FirstVisit = SpeakOnFirstVisit("told_hall", "hero_hall_intro")

-- The keeper reads grandmother's letter at last: the close-up shows it, then he tells the rest.
local function ReadTheLetter(keeper, hero)
    Scene(keeper, "keeper_specs_thanks", keeper, "keeper_reads", keeper, "keeper_reads2")
    CloseUp(hero, "letter", "gran")
    Busy(hero)
    game:Set("gran_letter_read", 1)
    Diary("diary_letter")
    Scene(hero, "hero_letter_twist", keeper, "keeper_letter_more", keeper, "keeper_letter_after", hero, "hero_letter_after",
          hero, "hero_letter_hurry")
    SaveProgress(hero)
end

-- A hint for where the story stands; asking costs points.
local function Hint()
    if game:Get("has_twine") == 0 and game:Get("has_torch") == 0 then return "keeper_hint_twine" end
    if game:Get("has_jar") == 0 then return "keeper_hint_nell" end
    if game:Get("honey_given") == 0 then return "keeper_hint_smoke" end
    if game:Get("has_rod") == 0 and game:Get("thimble_found") == 0 then return "keeper_hint_kite" end
    if game:Get("thimble_found") == 0 then return "keeper_hint_fish" end
    if game:Get("specs_given") == 0 then return "keeper_hint_raven" end
    if game:Get("lock_open") == 0 then return "keeper_hint_picture" end
    if not BAG_INV:CheckInventory("gatekey") and game:Get("gate_open") == 0 then return "keeper_hint_clock" end
    return "keeper_hint_lantern"
end

local Talk = Conversation({ name = "keeper", hello = { "keeper_hello", "hero_keeper_hello", "keeper_hello2" },
    diary = "diary_keeper", again = "keeper_again", bye = "keeper_bye",
    topics = {
        { id = "ask_gran", once = true, run = function(keeper)
            Scene(keeper, "keeper_gran", keeper, "keeper_gran2")
            game:Set("specs_wanted", 1)
            Diary("diary_specs")
        end },
        { id = "ask_specs", once = true, when = function() return game:Get("specs_wanted") == 1 and game:Get("specs_given") == 0 end,
          run = function(keeper) Scene(keeper, "keeper_specs_where", keeper, "keeper_specs_wings") end },
        { id = "ask_readit", once = true, when = function() return game:Get("specs_wanted") == 1 and game:Get("specs_given") == 0 end,
          run = function(keeper) SayAndWait(keeper, "keeper_readit") end },
        { id = "ask_workshop", once = true, when = function() return game:Get("lock_seen") == 1 and game:Get("lock_open") == 0 end,
          run = function(keeper) SayAndWait(keeper, "keeper_workshop") end },
        -- the follow-up: once the workshop was asked about, the keeper is asked for her wedding day
        { id = "ask_wedding", once = true,
          when = function() return Asked("ask_workshop") and game:Get("lock_open") == 0 end,
          run = function(keeper)
              Scene(keeper, "keeper_wedding", keeper, "keeper_wedding2")
              Diary("diary_wedding")
          end },
        { id = "ask_hint", run = function(keeper)
            Add("hints")
            SayAndWait(keeper, Hint())
        end },
    },
})

local function Keeper()
    return Person({ name = "keeper", x = 900, y = 470, talk = Talk,
        wrong = { broom = "keeper_broom", honey = "keeper_honey", note = "keeper_note", kite = "keeper_kite",
                  rod = "keeper_rod", coin = "keeper_coin", lantern_lit = "keeper_lantern", thimble = "keeper_thimble", gatekey = "keeper_gatekey" },
        give = function(item, hero, self)
            if item ~= "specs" then return false end
            BAG_INV:RemoveInventory("specs")
            game:Set("specs_given", 1)
            EarnAward("award_specs")
            PlayWith(self, ReadTheLetter)
            return true
        end })
end

local function Parcel()
    return Thing({ name = "parcel", image = game:Get("has_twine") == 1 and "./parcel_bare.png" or nil,
        click = function(hero, self)
            if game:Get("has_twine") == 1 then
                Remark(hero, "hero_parcel_bare")
            else
                TakeOnce(hero, self, "twine", "./parcel_bare.png", "hero_parcel_twine")
            end
            return true
        end })
end

local function Painting()
    return Thing({ name = "painting",
        click = function(hero, self)
            Remark(hero, "hero_painting_look")
            game:Set("painting_seen", 1)
            Diary("diary_date")
            return true
        end,
        wrong = { specs = "hero_painting_specs" } })
end

scene_spec = {
    bg_image = "./hall_bg.png",
    ground = "./hall",
    actorlist = {
        HeroSpec(from, Enter, FirstVisit),
        Keeper(),
        Exit({ name = "frontdoor", to = "lane", sound = "audio/sfx/door_open.ogg" }),
        Exit({ name = "kitchendoor", to = "kitchen", sound = "audio/sfx/door_open.ogg" }),
        Exit({ name = "door", to = "garden", sound = "audio/sfx/door_open.ogg" }),
        Thing({ name = "clock",
                wrong = { key = "hero_clock_key", gatekey = "hero_clock_gatekey" } }),
        Scenery("pendulum", "quest/hall/pendulum", OnThing("clock", 40, 74, 1)),  -- in its case
        Parcel(),
        Painting(),
        -- drawn in the hall's picture
        Thing({ name = "portrait" }),
        Thing({ name = "portrait2" }),
        Thing({ name = "window", look = "hero_hallwindow_look" }),
        Thing({ name = "coatstand" }),
        Thing({ name = "table", look = "hero_halltable_look" }),
        Thing({ name = "hallbench" }),
        Watcher(),
    },
}
