-- Shared by every scene: the speech layout, the hero and the helpers the scene scripts use.
-- Runs in each scene's own Lua state before the scene's file.

kHeroAnim = "quest/actors/hero"

-- Speech in the bubbles: dark text on the white balloon.
kSpeechLook = { color = { r = 0.16, g = 0.1, b = 0.12, a = 1 }, outline_size = 0 }

-- Yields one wait; the coroutine resumes when one of the codes holds.
function Wait(...) return coroutine.yield(...) end
function WaitSteps(n) return coroutine.yield(RESUME.ON_DELAY, n) end

-- Says a scene string with its voice line and waits until it has been heard, or read when
-- there is no sound: the text stays for a time that grows with its length.
function SayAndWait(actor, label)
    local text = scene:grabstring(label) or ""
    local steps = 40 + 2 * string.len(text)
    actor:Say(label, steps)
    Wait(RESUME.ON_VOXDONE, RESUME.ON_DELAY, steps)
    WaitSteps(10)
    actor:Say("", 0)
end

-- Offers the lines of a choice (scene string labels) and returns the label of the one the
-- player clicked: each line is a link whose id is its label, and the pick is that id.
function Choose(actor, labels)
    local lines = {}
    for i, label in ipairs(labels) do
        lines[i] = "<a id='" .. label .. "' color='ffe080ff'>" .. (scene:grabstring(label) or label) .. "</a>"
    end
    scene:ConversationMode(actor)
    actor:SayRaw(table.concat(lines, "<br>"), -1)
    Wait(RESUME.ON_SIGNAL, RESUME.ON_CHOICE)
    scene:ConversationMode(false)
    local picked = game:GetString("conv") or ""
    for i, label in ipairs(labels) do
        if picked == label then return label end
    end
    return labels[#labels]
end

-- The hero: follows the player's clicks; the camera follows her. `enter`, when given, runs
-- first: the scene's own set-up once its actors exist (music, fade, camera).
function HeroSpec(x, y, enter)
    return {
        name = "hero", anim = kHeroAnim, hotspot = { x = 32, y = 124 },
        point_at_name = "hero_name",
        command = function(self)
            if enter then enter(self) end
            self:SetPositionXY(x, y)
            self:StopWalking()  -- she stands where she starts, not on her way to (0, 0)
            self:SetDepthMode(DEPTH.DEPTH_BY_Y)
            self:ModifySaySpec(kSpeechLook)
            self:FaceNow(DIR.S)
            self:SetMode(MODE.FOLLOWCLICKS)
            self:PlayAnim("DoStandS")
        end,
    }
end

-- An item lying in the scene, picked up into the bag on arrival; the hero says `line` then.
function ItemSpec(name, image, x, y, key, text, cursor, line)
    return {
        name = name, image = image, halo = "./" .. name .. "_halo", hotspot = { x = 24, y = 12 },
        point_at_name = name .. "_name",
        command = function(self)
            self:SetPositionXY(x, y)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(y)
        end,
        on_arrive = function(hero, self)
            BAG_INV:AddInventory({ key = key, text = text, anim = "quest/hud/" .. key .. "_icon",
                                   bar_anim = "quest/hud/" .. key .. "_icon", cursor = cursor })
            sfx:PlaySFX("audio/sfx/pickup.ogg", false)
            game:Set("has_" .. key, 1)
            if line then hero:Say(line, 120) end
            self:Expire()
        end,
    }
end

-- Fades the scene in from black and starts its music.
function EnterRoom(music)
    sfx:PlayMusic(music, true)
    scene:SetFadeColor({ r = 0, g = 0, b = 0, a = 1 })
    scene:SetFadeTarget({ r = 0, g = 0, b = 0, a = 0 })
    scene:SetFadeSpeed(0.05)
end
