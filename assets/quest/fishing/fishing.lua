-- The fishing game, a close-up over the pond: fish cross the water and a click on one lands it;
-- a golden one counts three. After the third catch something glints among the lilies: a click
-- on it brings it up. It lasts forty-five seconds (or until the bar at the top is clicked); the catch
-- is left in "fish_last" for the pond.
local kSteps = 45 * 62
local seed = 7 + 13 * game:Get("fish_games")
game:Set("fish_games", game:Get("fish_games") + 1)
local function Random(n)
    seed = math.fmod(seed * 1103 + 12345, 65536)
    return math.fmod(seed, n)
end

local fish, caught, count = {}, 0, 0

local function Fish(index, fromLeft, y, speed, gold)
    return {
        name = "fish" .. index, image = gold and "./fish_gold.png" or "./fish.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(20)
            local x = fromLeft and -70 or 800
            local dx = fromLeft and speed or -speed
            if not fromLeft then self:SetScaleX(-1) end
            self.gold = gold
            while x > -80 and x < 810 do
                x = x + dx
                self:SetPositionXY(fromLeft and x or x + 70, y + 6 * math.sin(x / 40))
                self.at = { x = x, y = y }
                WaitSteps(1)
            end
            fish[index] = nil
            self:Expire()
        end,
    }
end

local function Glint()
    return {
        name = "glint", image = "./thimble.png", hotspot = { x = 20, y = 20 },
        command = function(self)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(10)
            self:SetPositionXY(600, 420)
            local t = 0
            while true do
                t = t + 1
                self:SetAlpha(0.7 + 0.3 * math.sin(t / 6))  -- it twinkles, never gone from sight
                WaitSteps(1)
            end
        end,
    }
end

local function Near(p, x, y, w, h) return p.x >= x - 6 and p.x < x + w + 6 and p.y >= y - 8 and p.y < y + h + 8 end

local function Pond()
    return {
        name = "pond", image = "./fishing_bg.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(0, 0)
            self:SetDepthMode(DEPTH.DEPTH_BACKMOST)  -- beneath the fish and the glint
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_ALWAYS_ACCEPT_CLICKS + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.DIALOG)
            sfx:PlayMusic("audio/music/minigame.ogg", true)
            sfx:PlaySFX("audio/sfx/minigame_start.ogg", false)
            self:ModifySaySpec({ x = 20, y = 8, w = 760, h = 40, fixed = 1, font = "fonts/arialbold.mvec", lineheight = 22,
                                 halign = HALIGN.CENTER, anchor = ANCHOR.CENTER, color = { r = 1, g = 0.98, b = 0.94, a = 1 },
                                 bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
            local glint, index, step, next = nil, 0, 0, 20
            while step < kSteps do
                step = step + 1
                if step >= next then
                    index = index + 1
                    local gold = Random(7) == 0
                    fish[index] = scene:Spawn(Fish(index, Random(2) == 0, 80 + Random(380), 2 + Random(3), gold))
                    next = step + 30 + Random(40)
                end
                if math.fmod(step, 15) == 1 then
                    self:SayRaw(scene:grabformattedstring("fishing_score", { tostring(caught), tostring(math.floor((kSteps - step) / 62)) }) or "", -1)
                end
                if caught >= 3 and not glint and game:Get("thimble_found") == 0 then glint = scene:Spawn(Glint()) end
                Wait(RESUME.ON_CLICK, RESUME.ON_DELAY, 1)
                if self:WasClicked() then
                    local p = scene:GetClickedAtScreen()
                    if p.y < 56 then break end
                    if glint and Near(p, 580, 400, 40, 40) then
                        game:Set("thimble_found", 1)
                        sfx:PlaySFX("audio/sfx/splash.ogg", false)
                        glint:Expire()
                        glint = nil
                    end
                    for i, f in pairs(fish) do
                        if f.at and Near(p, f.at.x, f.at.y, 70, 30) then
                            caught = caught + (f.gold and 3 or 1)
                            count = count + 1
                            sfx:PlaySFX("audio/sfx/minigame_catch.ogg", false)
                            fish[i] = nil
                            f:Expire()
                            break
                        end
                    end
                end
            end
            game:Set("fish_last", caught)
            sfx:PlaySFX(caught > 0 and "audio/sfx/minigame_win.ogg" or "audio/sfx/minigame_miss.ogg", false)
            self:SayRaw(scene:grabformattedstring("fishing_result", { tostring(caught) }) or "", -1)
            WaitSteps(90)
            sfx:PlayMusic("audio/music/pond.ogg", true)
            CloseTheCloseUp()
        end,
    }
end

scene_spec = {
    ground = "./fishing",
    actorlist = { Pond(), Watcher(true) },
}
