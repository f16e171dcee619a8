-- Grandmother's workshop in the garden shed: her wall clock keeps the gate key; her plans on
-- the wall tell what she was making; a lantern glows on the bench.
local function Enter(hero)
    EnterRoomWithReturn("audio/music/workshop.ogg", "garden")
end

local function Clock()
    return Thing({ name = "clock", image = game:Get("clock_open") == 1 and "./clock_open.png" or nil,
        wrong = { key = "hero_wclock_key", broom = "hero_wclock_broom", specs = "hero_wclock_specs" },
        click = function(hero, self)
            if game:Get("clock_open") == 1 then
                Remark(hero, "hero_wclock_empty")
                return true
            end
            -- Only grandmother's letter tells where the gate key hangs.
            if game:Get("gran_letter_read") ~= 1 then
                Remark(hero, "hero_wclock_shut")
                return true
            end
            hero:StartProc(function(h)
                Busy(h)
                sfx:PlaySFX("audio/sfx/clock_tick.ogg", false)
                SayAndWait(h, "hero_wclock_open")
                SayAndWait(h, "hero_wclock_open2")
                game:Set("clock_open", 1)
                self:LoadImage("./clock_open.png")
                GiveItem("gatekey", "item_gatekey", "gatekey")
                Diary("diary_gatekey")
                SaveProgress(h)
                SayAndWait(h, "hero_gotgatekey")
                Free(h)
            end)
            return true
        end })
end

-- Grandmother's lantern, cold: the hills will want a light.
local function Lantern()
    local function Taken() return game:Get("has_lantern") == 1 end
    return Thing({ name = "lantern", image = Taken() and "" or nil, gone = Taken,
                   wrong = { smoketorch = "hero_lantern_torch" },
        click = function(hero, self)
            TakeOnce(hero, self, "lantern", "", "hero_lantern_take")
            return true
        end })
end

scene_spec = {
    bg_image = "./workshop_bg.png",
    ground = "./workshop",
    actorlist = {
        HeroSpec("start", Enter, function(hero)
            if not FirstVisitNow("told_workshop") then return end
            Busy(hero)
            WaitSteps(40)
            Scene(hero, "hero_workshop_intro", hero, "hero_workshop_intro2")
            Free(hero)
        end),
        Exit({ name = "gardendoor", to = "garden", sound = "audio/sfx/door_open.ogg" }),
        Clock(),
        Thing({ name = "plans",
                click = function(hero)
                    Remark(hero, "hero_plans_look")
                    Diary("diary_plans")
                    return true
                end }),
        Lantern(),
        Scenery("candle_flame", "quest/shared/scenery/candle", OnThing("candle", 12, 28, -4)),
        Thing({ name = "bench", wrong = { broom = "hero_bench_broom" } }),
        -- drawn in the workshop's picture (the candle's flame is scenery of its own)
        Thing({ name = "window", look = "hero_workshopwindow_look" }),
        Thing({ name = "halfkite" }),
        Thing({ name = "toolrack" }),
        Thing({ name = "seedbox" }),
        Thing({ name = "candle" }),
        Thing({ name = "pots" }),
        Thing({ name = "drawers" }),
        Watcher(),
    },
}
