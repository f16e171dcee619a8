-- Grandmother's workshop in the garden shed: her wall clock keeps the gate key; her plans on
-- the wall tell what she was making; a lantern glows on the bench.
local function Enter(hero)
    EnterRoomWithReturn("audio/music/workshop.ogg", "garden")
end

local function Clock()
    return Thing({ name = "clock", image = game:Get("clock_open") == 1 and "./clock_open.png" or "./clock.png",
                   x = 520, y = 60, depth = 290,
        wrong = { key = "hero_wclock_key", broom = "hero_wclock_broom", specs = "hero_wclock_specs" },
        click = function(hero, self)
            if game:Get("clock_open") == 1 then
                Remark(hero, "hero_wclock_empty")
                return true
            end
            hero:StartProc(function(h)
                Busy(h)
                sfx:PlaySFX("audio/sfx/clock_tick.ogg", false)
                SayAndWait(h, "hero_wclock_open")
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

local function Lantern()
    local spec = Thing({ name = "lantern", image = "./lantern.png", x = 230, y = 232, depth = 330,
                         wrong = { smoketorch = "hero_lantern_torch" } })
    local setup = spec.command
    spec.command = function(self)
        setup(self)
        self:SetPartyOffset({ x = 22, y = 44 })
        self:LoadPartyContainer("particles/glow.lua")
    end
    return spec
end

scene_spec = {
    bg_image = "./workshop_bg.png",
    ground = "./workshop",
    actorlist = {
        HeroSpec(720, 440, Enter, SpeakOnFirstVisit("told_workshop", "hero_workshop_intro")),
        Exit({ name = "gardendoor", image = "./gardendoor.png", x = 692, y = 102, depth = 300, to = "garden",
               sound = "audio/sfx/door_open.ogg" }),
        Clock(),
        Thing({ name = "plans", image = "./plans.png", x = 360, y = 200, depth = 200,
                click = function(hero)
                    Remark(hero, "hero_plans_look")
                    Diary("diary_plans")
                    return true
                end }),
        Lantern(),
        Thing({ name = "bench", x = 40, y = 300, depth = 320, wrong = { broom = "hero_bench_broom" } }),
        Watcher(),
    },
}
