-- Shared by every scene: the speech layout, the hero and the helpers the scene scripts use.
-- Runs in each scene's own Lua state before the scene's file.

kHeroAnim = "quest/actors/hero"

-- Speech in the bubbles: dark text on the white balloon.
kSpeechLook = { color = { r = 0.16, g = 0.1, b = 0.12, a = 1 }, outline_size = 0 }

-- The HUD's colours (tools/qmassetgen.cpp draws the HUD in them): its dark ink, its light edge
-- and its light text. The hover texts over the rooms and the bag's captions use them too.
kHudInk = { r = 0.17, g = 0.1, b = 0.2, a = 0.93 }
kHudEdge = { r = 0.78, g = 0.59, b = 0.82, a = 1 }
kHudText = { r = 1, g = 0.98, b = 0.94, a = 1 }

-- The scene's own text layout: the choice lines, written on the panel of the conversation
-- overlay (x 170..630, y 226..354), and the hover texts, light on the HUD's ink.
kChoiceLook = { x = 190, y = 236, w = 420, h = 108, flags = 5, lineheight = 22, linepadding = 8,
                color = kHudText, outline_size = 0 }

SetToolTipFillColor(kHudInk)
SetToolTipEdgeColor(kHudEdge)
SetCaptionColorIn(kHudInk)
SetCaptionColorEdge(kHudEdge)

-- Yields one wait; the coroutine resumes when one of the codes holds.
function Wait(...) return coroutine.yield(...) end
function WaitSteps(n) return coroutine.yield(RESUME.ON_DELAY, n) end

-- How long a line stays when nobody waits for it: longer for a longer text.
function LineSteps(label)
    return 40 + 2 * string.len(scene:grabstring(label) or "")
end

-- Says a scene string with its voice line and waits until it has been heard, or read when
-- there is no sound: the text stays for a time that grows with its length.
function SayAndWait(actor, label)
    local steps = LineSteps(label)
    actor:Say(label, steps)
    Wait(RESUME.ON_VOXDONE, RESUME.ON_DELAY, steps)
    WaitSteps(10)
    actor:Say("", 0)
end

-- Says a line and goes on at once (a remark while the player plays on).
function Remark(actor, label)
    actor:Say(label, LineSteps(label))
end

-- Offers the lines of a choice (scene string labels) and returns the label of the one the
-- player clicked: each line is a link whose id is its label, and the pick is that id. The
-- HUD's goodbye button ends the conversation: that counts as the last line, the goodbye.
function Choose(actor, labels)
    local lines = {}
    for i, label in ipairs(labels) do
        lines[i] = "<a id='" .. label .. "' color='ffe080ff'>" .. (scene:grabstring(label) or label) .. "</a>"
    end
    scene:AbortBGConversation(false)
    scene:SetMode(MODE.DIALOG)  -- the pointer stays the arrow over the lines
    scene:ConversationMode(actor)
    actor:SayRaw(table.concat(lines, "<br>"), -1)
    Wait(RESUME.ON_SIGNAL, RESUME.ON_CHOICE, RESUME.ON_BGABORT)
    local aborted = scene:IsBGConversationAborted()
    scene:AbortBGConversation(false)
    scene:ConversationMode(false)
    scene:SetMode(MODE.NONE)
    if aborted then
        actor:Say("", 0)  -- takes the lines away
        return labels[#labels]
    end
    local picked = game:GetString("conv") or ""
    for i, label in ipairs(labels) do
        if picked == label then return label end
    end
    return labels[#labels]
end

-- Earns an award. The first time, the award sound plays and a notice with the award's title
-- shows at the top of the screen for a few seconds; an award the player already holds (awards
-- stay with the player from game to game) is not announced again.
function EarnAward(name)
    if game:HasAward(name) then return end
    game:EarnAward(name)
    sfx:PlaySFX("audio/sfx/award.ogg", false)
    scene:Spawn(AwardNotice(name))
end

-- The award notice: a strip fixed on the screen, its text written on it, gone after a while.
kAwardNoticeSteps = 240
function AwardNotice(name)
    return {
        name = "award_notice", image = "quest/hud/award_notice.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(220, 12)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:ModifySaySpec({ x = 286, y = 16, w = 284, h = 56, fixed = 1, font = "fonts/arialbold.mvec",
                                 lineheight = 18, linepadding = 2, color = kHudText, halign = HALIGN.LEFT,
                                 anchor = ANCHOR.CENTER, bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
            self:SayRaw((scene:grabstring("award_notice") or "") .. "<br>" .. (scene:grabstring(name .. "_title") or ""), -1)
            WaitSteps(kAwardNoticeSteps)
            self:Say("", 0)
            self:Expire()
        end,
    }
end

-- Saves the game at a step of the story, with where the hero stands: Continue comes back to
-- this moment of the room, not to its entrance. (Changing rooms saves the game too.)
function SaveProgress(hero)
    local at = hero:GetPosition()
    game:SetString("saved_room", game:GetCurrentScene())
    game:Set("saved_x", math.floor(at.x + 0.5))
    game:Set("saved_y", math.floor(at.y + 0.5))
    game:SaveGame()
end

-- Where the hero starts: where she stood at the last save in this room when the game continues
-- there, else the room's entrance. The place is used once: the next room starts at its entrance.
local function StartingPlace(x, y)
    local room = game:GetString("saved_room") or ""
    game:SetString("saved_room", "")
    if room ~= "" and room == game:GetCurrentScene() then return game:Get("saved_x"), game:Get("saved_y") end
    return x, y
end

-- Once in a game, a while after the room has faded in, the hero says what she makes of it.
function SpeakOnFirstVisit(flag, label)
    return function(hero)
        if game:Get(flag) == 1 then return end
        game:Set(flag, 1)
        WaitSteps(45)
        Remark(hero, label)
    end
end

-- The hero: follows the player's clicks; the camera follows her. `enter`, when given, runs
-- first: the scene's own set-up once its actors exist (music, fade, camera); `settled`, when
-- given, once she stands in place.
function HeroSpec(x, y, enter, settled)
    return {
        name = "hero", anim = kHeroAnim, hotspot = { x = 32, y = 124 },
        point_at_name = "hero_name",
        command = function(self)
            scene:ModifySaySpec(kChoiceLook)
            if enter then enter(self) end
            self:SetPositionXY(StartingPlace(x, y))
            self:StopWalking()  -- she stands where she starts, not on her way to (0, 0)
            self:SetDepthMode(DEPTH.DEPTH_BY_Y)
            self:ModifySaySpec(kSpeechLook)
            self:FaceNow(DIR.S)
            self:SetMode(MODE.FOLLOWCLICKS)
            self:PlayAnim("DoStandS")
            if settled then settled(self) end
        end,
    }
end

-- Puts an item into the bag; the game state remembers it was found ("has_" .. key).
function GiveItem(key, text, cursor)
    BAG_INV:AddInventory({ key = key, text = text, anim = "quest/hud/" .. key .. "_icon",
                           bar_anim = "quest/hud/" .. key .. "_icon", cursor = cursor })
    sfx:PlaySFX("audio/sfx/pickup.ogg", false)
    game:Set("has_" .. key, 1)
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
            GiveItem(key, text, cursor)
            if line then Remark(hero, line) end
            self:Expire()
            SaveProgress(hero)
        end,
    }
end

-- An item used where it does nothing: the hero says so and puts it back in the bag.
function on_use_inv(item, hero, target)
    game:ClearInvUsage()
    Remark(hero, "hero_nouse")
    return 2
end

-- A click on the floor with an item held puts it back; held out to the hero herself (the click
-- on her figure, 64 x 124 above her feet), she says it does not work.
function on_misuse_inv(item, hero, point)
    game:ClearInvUsage()
    local camera, at = scene:GetCameraPosition(), hero:GetPosition()
    local x, y = point.x + camera.x, point.y + camera.y
    if math.abs(x - at.x) < 32 and y < at.y and y > at.y - 124 then Remark(hero, "hero_nouse") end
    return 2
end

-- Fades the scene in from black and starts its music and, when given, its ambience (a loop
-- among the effects, which the next scene's load stops) and the kind of floor its actors'
-- footsteps sound on ("wood", "stone", "grass", "gravel").
function EnterRoom(music, ambience, floor)
    sfx:PlayMusic(music, true)
    if ambience then sfx:PlaySFX(ambience, true) end
    if floor then scene:SetFootsteps(floor) end
    scene:SetFadeColor({ r = 0, g = 0, b = 0, a = 1 })
    scene:SetFadeTarget({ r = 0, g = 0, b = 0, a = 0 })
    scene:SetFadeSpeed(0.05)
end

-- Fades to black, then goes to the named room; the HUD's return arrow is gone meanwhile.
function LeaveFor(hero, room)
    game:Set("canreturnfromscene", 0)
    scene:SetFadeTarget({ r = 0, g = 0, b = 0, a = 1 })
    hero:StartProc(function(h)
        h:SetMode(MODE.CUTSCENE)
        Wait(RESUME.ON_FADE)
        scene:ChainTo(room)
    end)
end
