-- Shared by every scene: the speech layout, the hero and the helpers the scene scripts use.
-- Runs in each scene's own Lua state before the scene's file.

kHeroAnim = "quest/actors/hero"

-- The hero's pace: an easy walk, about 80 pixels a second at the default walk speed.
kHeroWalkSpeed = 1.3

-- Speech in the bubbles: dark text on the white balloon, the balloon kept on the screen (one
-- that would rise past the top, as the raven's in the apple tree, hangs below the mouth).
kSpeechLook = { color = { r = 0.16, g = 0.1, b = 0.12, a = 1 }, outline_size = 0, clamp = CLAMP.CLAMP_SCREEN,
                bubble = BUBBLE.BUBBLE_SHOW + BUBBLE.BUBBLE_AUTOVFLIP }

-- The HUD's colours (tools/qmassetgen.cpp draws the HUD in them): its dark ink, its light edge
-- and its light text. The hover texts over the rooms and the bag's captions use them too.
kHudInk = { r = 0.17, g = 0.1, b = 0.2, a = 0.93 }
kHudEdge = { r = 0.78, g = 0.59, b = 0.82, a = 1 }
kHudText = { r = 1, g = 0.98, b = 0.94, a = 1 }

-- The scene's own text layout: the choice lines, written on the panel of the conversation
-- overlay (x 170..630, y 14..142: at the top, clear of the speakers' heads and their bubbles'
-- room), five lines at most, and the hover texts, light on the HUD's ink.
kChoiceLook = { x = 190, y = 16, w = 420, h = 124, flags = 5, lineheight = 20, linepadding = 3,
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
    return 70 + 3 * string.len(scene:grabstring(label) or "")
end

-- The lines an actor is given are counted, so that a wait which ends takes away only its own
-- line: the hero may be free while she still tells what the note said, and the answer to the
-- player's next click would be gone as soon as it showed.
local function NewLine(actor)
    actor.lines_given = (actor.lines_given or 0) + 1
    return actor.lines_given
end

-- Says a scene string with its voice line and waits until it has been heard, or read when
-- there is no sound: the text stays for a time that grows with its length.
function SayAndWait(actor, label)
    local steps = LineSteps(label)
    actor:Say(label, steps)
    local line = NewLine(actor)
    Wait(RESUME.ON_VOXDONE, RESUME.ON_DELAY, steps)
    WaitSteps(10)
    if actor.lines_given == line then actor:Say("", 0) end
end

-- Says a line and goes on at once (a remark while the player plays on).
function Remark(actor, label)
    actor:Say(label, LineSteps(label))
    NewLine(actor)
end

-- Offers the lines of a choice (scene string labels) and returns the label of the one the
-- player clicked: each line is a link whose id is its label, and the pick is that id. The
-- HUD's goodbye button ends the conversation: that counts as the last line, the goodbye.
function Choose(actor, labels)
    local lines = {}
    for i, label in ipairs(labels) do
        lines[i] = "<a id='" .. label .. "' color='ffe080ff'>" .. (scene:grabstring(label) or label) .. "</a>"
    end
    while gNoticesShown > 0 do WaitSteps(1) end  -- an award's notice leaves the panel's place first
    scene:AbortBGConversation(false)
    scene:SetMode(MODE.DIALOG)  -- the pointer stays the arrow over the lines
    scene:ConversationMode(actor)
    actor:SayRaw(table.concat(lines, "<br>"), -1)
    NewLine(actor)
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

-- Notices shown at once stand one below the other; each has a name of its own in the room.
gNoticesMade, gNoticesShown = 0, 0

-- The award notice: a strip fixed on the screen, its text written on it, gone after a while.
kAwardNoticeSteps = 240
function AwardNotice(name)
    gNoticesMade = gNoticesMade + 1
    return {
        name = gNoticesMade == 1 and "award_notice" or ("award_notice" .. gNoticesMade),
        image = "quest/hud/award_notice.png", hotspot = { x = 0, y = 0 },
        command = function(self)
            local slot = gNoticesShown
            gNoticesShown = gNoticesShown + 1
            self:SetPositionXY(220, 12 + 70 * slot)
            self:AddFlag(AFLAG.AFLAG_FIXED_SCREEN + AFLAG.AFLAG_NO_VOX)
            self:SetMode(MODE.STATIC)
            self:ModifySaySpec({ x = 286, y = 16 + 70 * slot, w = 284, h = 56, fixed = 1, font = "fonts/arialbold.mvec",
                                 lineheight = 18, linepadding = 2, color = kHudText, halign = HALIGN.LEFT,
                                 anchor = ANCHOR.CENTER, bubble = BUBBLE.BUBBLE_NONE, outline_size = 0 })
            self:SayRaw((scene:grabstring("award_notice") or "") .. "<br>" .. (scene:grabstring(name .. "_title") or ""), -1)
            WaitSteps(kAwardNoticeSteps)
            self:Say("", 0)
            gNoticesShown = gNoticesShown - 1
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

-- Whether the room's first-visit moment (the game variable `flag`) comes now, once in a game.
-- It is marked in the saved game at once, so that a Continue comes back without it; the mark
-- waits a step, since the room's entry is saved once its scripts have started, with the state
-- from before they ran.
function FirstVisitNow(flag)
    WaitSteps(1)
    if game:Get(flag) == 1 then return false end
    game:Set(flag, 1)
    game:SaveGame()
    return true
end

-- Once in a game, a while after the room has faded in, the hero says what she makes of it.
function SpeakOnFirstVisit(flag, label)
    return function(hero)
        if not FirstVisitNow(flag) then return end
        WaitSteps(45)
        Remark(hero, label)
    end
end

-- Where the hero comes in: the point of the room's walk mesh labelled `entrance` (rooms label
-- them by the room she comes from), else the one labelled "start".
local function Entrance(entrance)
    local mesh = scene.mesh
    if not (entrance and mesh:VertExists(entrance)) then entrance = "start" end
    local at = mesh:LookupVertByLabel(entrance)
    return at.x, at.y
end

-- The hero: follows the player's clicks; the camera follows her. She comes in at `entrance`
-- (a label of the room's walk mesh, see Entrance). `enter`, when given, runs first: the scene's
-- own set-up once its actors exist (music, fade, camera); `settled`, when given, once she
-- stands in place.
function HeroSpec(entrance, enter, settled)
    return {
        name = "hero", anim = kHeroAnim, hotspot = { x = 32, y = 124 },
        point_at_name = "hero_name",
        command = function(self)
            scene:ModifySaySpec(kChoiceLook)
            if enter then enter(self) end
            self:SetPositionXY(StartingPlace(Entrance(entrance)))
            self:StopWalking()  -- she stands where she starts, not on her way to (0, 0)
            self:SetDepthMode(DEPTH.DEPTH_BY_Y)
            self:ModifySaySpec(kSpeechLook)
            self:FaceNow(DIR.S)
            self:SetWalkSpeed(kHeroWalkSpeed)
            scene:SetCameraFollowActor(self)
            self:AddFlag(AFLAG.AFLAG_X_FLIPPABLE)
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

-- Takes the item `key` from a thing in the room (the parcel's twine, the broom, the reeds, the
-- lantern), once: the thing's picture becomes what is left of it (`left`, "" for nothing, and
-- the thing goes with its zone), the
-- item goes into the bag (GiveItem remembers it in "has_" .. key, which the thing asks before it
-- gives it again), the game is saved and the hero says `line`.
function TakeOnce(hero, thing, key, left, line)
    thing:LoadImage(left)
    if left == "" then thing:DumpZone() end  -- nothing left to point at
    GiveItem(key, "item_" .. key, key)
    SaveProgress(hero)
    Remark(hero, line)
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

-- An item used where it does nothing: the hero says why, in words that fit the item, and
-- puts it back in the bag.
function on_use_inv(item, hero, target)
    game:ClearInvUsage()
    Remark(hero, NoUseLine(item))
    return RESPONSE.INV_HANDLED
end

-- A click on the floor with an item held puts it back; held out to the hero herself (the click
-- on her figure, 64 x 140 above her feet), she says why it does not work there.
function on_misuse_inv(item, hero, point)
    game:ClearInvUsage()
    local p, at = scene:GetClickedAtWorld(), hero:GetPosition()
    if math.abs(p.x - at.x) < 32 and p.y < at.y and p.y > at.y - 140 then Remark(hero, NoUseLine(item)) end
    return RESPONSE.INV_HANDLED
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
    game:Set("room_can_return", 0)
    scene:SetFadeTarget({ r = 0, g = 0, b = 0, a = 1 })
    hero:StartProc(function(h)
        h:SetMode(MODE.CUTSCENE)
        Wait(RESUME.ON_FADE)
        scene:ChainTo(room)
    end)
end

-- ---------------------------------------------------------------------------------------------
-- The story's helpers: things in the rooms, their looks and wrong uses, conversations, the diary,
-- the item combinations, the score and the room's watcher.

-- What the hero says when an item is used where it does nothing: the item's own line.
function NoUseLine(item)
    local label = "hero_nouse_" .. (item or "")
    if scene:grabstring(label) then return label end
    return "hero_nouse"
end

-- The hero busy (a scene plays; clicks do not move her, the diary waits) or free again.
function Busy(hero)
    hero:SetMode(MODE.CUTSCENE)
    hero:Say("", 0)
    game:Set("busy", 1)
end

function Free(hero)
    game:Set("busy", 0)
    hero:SetMode(MODE.FOLLOWCLICKS)
end

-- Game variables that count.
function Add(name, n) game:Set(name, game:Get(name) + (n or 1)) end

-- A thing in a room: where it stands, as the room's layout table has it (`layout[name]`, which
-- tools/assetgen writes with the room's art: x and y of its picture's top-left corner, its depth
-- and its picture; `image` replaces the picture, "" for none), its name when pointed at, what
-- the hero says when she looks at it ("hero_<name>_look" unless `look` says otherwise, a
-- function may choose), and what happens when an item is held out to it: `use(item, hero, self)`
-- takes the items it wants (true when it did); any other item gets the pair's own line from
-- `wrong` (item -> label), else the item's own line. `click(hero, self)` replaces the look
-- when it returns true. The hero walks up to it (its zone's walk-to point) and turns to it; a
-- thing too wide or too far to walk up to (`at_once`: a wall, a fence) answers where she
-- stands. A thing that is `gone` (its item taken) has no zone: nothing to point at or click.
function Thing(t)
    local at = layout and layout[t.name]
    if not at then
        GlobalLuaError("Thing", "the room's layout table has no place for " .. tostring(t.name))
        at = { x = 0, y = 0, depth = 0 }
    end
    local function Look()
        local look = t.look
        if type(look) == "function" then look = look() end
        return look or ("hero_" .. t.name .. "_look")
    end
    local function Refuse(item, hero) Remark(hero, (t.wrong and t.wrong[item]) or NoUseLine(item)) end
    local spec = {
        name = t.name, image = t.image or at.picture or "", halo = t.halo or ("./" .. t.name .. "_halo"), hotspot = { x = 0, y = 0 },
        point_at_name = t.name .. "_name",
        command = function(self)
            self:SetPositionXY(at.x, at.y)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(at.depth)
            if t.gone and t.gone() then self:DumpZone() end
            if t.setup then t.setup(self) end
        end,
        on_arrive = function(hero, self)
            hero:FaceActor(self)
            if t.click and t.click(hero, self) then return end
            Remark(hero, Look())
        end,
        on_use_inv = function(item, hero, self)
            hero:FaceActor(self)
            game:ClearInvUsage()
            if t.use and t.use(item, hero, self) then return RESPONSE.INV_HANDLED end
            Refuse(item, hero)
            return RESPONSE.INV_HANDLED
        end,
    }
    if t.at_once then
        spec.on_click = function(hero, self)
            local item = game:GetInvUsage() or ""
            game:ClearInvUsage()
            if item ~= "" then Refuse(item, hero) else Remark(hero, Look()) end
            return RESPONSE.IGNORE
        end
    end
    return spec
end

-- A way out of the room: a door or a path that takes the hero to the named room.
function Exit(t)
    local spec = Thing(t)
    spec.on_arrive = function(hero, self)
        if t.click and t.click(hero, self) then return end
        if t.sound then sfx:PlaySFX(t.sound, false) end
        LeaveFor(hero, t.to)
    end
    return spec
end

-- A person: an animated figure at its feet (x, y) facing `facing`, who answers a click with
-- `talk(self, hero)` (a conversation, the two turned to each other; the hero is busy meanwhile)
-- and an item with `give`, which may leave a scene to play in `self.pending` (run in the
-- person's own coroutine).
function Person(t)
    return {
        name = t.name, anim = "quest/actors/" .. (t.figure or t.name), halo = "./" .. t.name .. "_halo",
        hotspot = t.hotspot or { x = 32, y = 124 }, point_at_name = t.name .. "_name",
        command = function(self)
            self:SetPositionXY(t.x, t.y)
            self:SetDepthMode(DEPTH.DEPTH_BY_Y)
            self:SetMode(MODE.STATIC)
            self:AddFlag(AFLAG.AFLAG_X_FLIPPABLE)
            self:FaceNow(t.facing or DIR.S)
            self:PlayAnim("DoStand" .. (t.facing_name or "S"))
            self:ModifySaySpec(kSpeechLook)
            if t.setup then t.setup(self) end
            while true do
                Wait(RESUME.ON_SIGNAL)
                local hero = scene.hero
                Busy(hero)
                hero:FaceActor(self)
                self:FaceActor(hero)
                local pending = self.pending
                self.pending = nil
                if pending then pending(self, hero) else t.talk(self, hero) end
                Free(hero)
            end
        end,
        on_arrive = function(hero, self) CallOn(self, hero) end,
        on_use_inv = function(item, hero, self)
            game:ClearInvUsage()
            hero:FaceActor(self)
            self:FaceActor(hero)
            if t.give and t.give(item, hero, self) then return RESPONSE.INV_HANDLED end
            local label = (t.wrong and t.wrong[item]) or (t.name .. "_nothanks")
            Remark(self, label)
            return RESPONSE.INV_HANDLED
        end,
    }
end

-- The hero turns to a person, whose coroutine answers from the next step on: she waits for
-- that answer busy, so no click in between finds her free with the person's scene on its way;
-- the person frees her when its scene ends.
function CallOn(person, hero)
    Busy(hero)
    person:Signal()
end

-- Has the person play a scene with the hero in its own coroutine (after taking an item).
function PlayWith(person, play)
    person.pending = play
    CallOn(person, scene.hero)
end

-- Whether a topic was asked in this game: the game state keeps "asked_<topic>" (the id without
-- its "ask_"), so a question stays asked from one conversation to the next and after a Continue.
function Asked(id)
    return game:Get("asked_" .. string.gsub(id, "^ask_", "")) == 1
end

local function MarkAsked(id)
    game:Set("asked_" .. string.gsub(id, "^ask_", ""), 1)
end

-- A conversation: the topics on offer are those whose `when` holds and that were not used up
-- (`once`: asked once, never offered again; a follow-up's `when` may ask for it); the hero says
-- the line the player picks ("hero_" .. id), then the topic runs. Goodbye (the last line, or the
-- HUD's button) ends it.
function Converse(actor, hero, topics, bye)
    while true do
        local lines, byLabel = {}, {}
        for _, topic in ipairs(topics) do
            if not (topic.once and Asked(topic.id)) and (not topic.when or topic.when()) then
                table.insert(lines, "choice_" .. topic.id)
                byLabel["choice_" .. topic.id] = topic
            end
        end
        table.insert(lines, "choice_bye")
        local pick = Choose(actor, lines)
        if pick == "choice_bye" then
            SayAndWait(hero, "hero_goodbye")
            if bye then SayAndWait(actor, bye) end
            return
        end
        local topic = byLabel[pick]
        MarkAsked(topic.id)
        SayAndWait(hero, "hero_" .. topic.id)
        topic.run(actor, hero)
    end
end

-- A person's talk (Person's `talk`): the first time in a game (the game variable "met_<name>"),
-- the greeting `hello`, labels said in turn (those that begin with "hero_" by the hero, the
-- others by the person), and its `diary` entry; afterwards the line `again` (a label, or a
-- function that chooses one); then the conversation on the `topics`, ended by the person's `bye`.
function Conversation(t)
    return function(actor, hero)
        local met = "met_" .. t.name
        if game:Get(met) == 0 then
            game:Set(met, 1)
            for _, label in ipairs(t.hello) do SayAndWait(string.find(label, "^hero_") and hero or actor, label) end
            if t.diary then Diary(t.diary) end
        else
            local again = t.again
            if type(again) == "function" then again = again() end
            SayAndWait(actor, again)
        end
        Converse(actor, hero, t.topics, t.bye)
    end
end

-- Lines said in turn, each waited for: pairs of speaker and label.
function Scene(...)
    local lines = { ... }
    for i = 1, #lines, 2 do SayAndWait(lines[i], lines[i + 1]) end
end

-- The diary: its entries are labels, kept in order in the game state ("diary"), so the diary
-- close-up lists what the hero has learnt; a new entry makes the HUD's diary button pulse
-- until the diary is opened.
function Diary(entry)
    local list = game:GetString("diary") or ""
    for e in string.gmatch(list, "[^,]+") do
        if e == entry then return end
    end
    game:SetString("diary", list == "" and entry or (list .. "," .. entry))
    game:Set("flash_diary", 1)
    sfx:PlaySFX("audio/sfx/page_turn.ogg", false)
end

-- Items combined in the bag: the game screen leaves the pair in "combine" ("held+clicked");
-- the room's watcher hands it here.
kRecipes = {
    ["reeds+twine"] = { make = "torch", line = "hero_madetorch", award = nil },
}
function Combine(hero, pair)
    local a, b = string.match(pair, "^([^+]+)%+(.+)$")
    if not a then return end
    local key = a < b and (a .. "+" .. b) or (b .. "+" .. a)
    local recipe = kRecipes[key]
    if not recipe then
        local label = "hero_combine_" .. string.gsub(key, "%+", "_")
        Remark(hero, scene:grabstring(label) and label or "hero_combine_no")
        return
    end
    BAG_INV:RemoveInventory(a)
    BAG_INV:RemoveInventory(b)
    GiveItem(recipe.make, "item_" .. recipe.make, recipe.make)
    Remark(hero, recipe.line)
    SaveProgress(hero)
end

-- The score of a finished game: a base, the optional finds, the fish of the best catch, less
-- the hints asked and the time taken (a point for every ten seconds), so players rank apart.
function FinalScore()
    local score = 1500 + 150 * game:Get("finds") + 20 * game:Get("fish_best") - 100 * game:Get("hints")
                  - math.floor(game:Get("play_seconds") / 10)
    return math.max(100, score)
end

-- Every room and close-up has a watcher, an actor without a picture: it counts the time
-- played; a room's also speaks the items combined in the bag and gives back the room's return
-- arrow after the diary.
-- What the watcher of a room looks after at each step, besides the time.
local function WatchTheRoom(steps)
    if game:Get("room_can_return") == 1 and game:Get("canreturnfromscene") == 0 and game:Get("closeup_open") == 0 then
        game:Set("canreturnfromscene", 1)  -- a close-up took the way back; it is shut now
    end
    local pair = math.fmod(steps, 5) == 0 and game:GetString("combine") or ""
    if pair ~= "" and scene.hero then
        game:SetString("combine", "")
        Combine(scene.hero, pair)
    end
end

-- A close-up's watcher only counts the time.
function Watcher(closeUp)
    return {
        name = "watcher", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetMode(MODE.STATIC)
            local steps = 0
            while true do
                WaitSteps(1)
                steps = steps + 1
                if steps >= 62 then
                    steps = 0
                    Add("play_seconds")
                end
                if not closeUp then WatchTheRoom(steps) end
            end
        end,
    }
end

-- A looping picture (scenery: a pendulum, a bird, ripples) placed at (x, y), behind or in front.
function Scenery(name, anim, x, y, depth, play)
    return {
        name = name, anim = anim, hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(x, y)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(depth or y)
            self:PlayAnim(play or "DoAnim")
        end,
    }
end

-- A bird that flies across the room again and again, at the height y, left to right or back,
-- resting a while off the edge between flights.
function FlyingBird(name, y, speed, width, pause)
    return {
        name = name, anim = "quest/shared/scenery/bird_fly", hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(5)
            local east = true
            while true do
                self:PlayAnim(east and "DoFlyE" or "DoFlyW")
                local x, dx = east and -40 or width + 40, east and speed or -speed
                for step = 0, math.floor((width + 80) / speed) do
                    self:SetPositionXY(x + dx * step, y + 12 * math.sin(step / 20))
                    WaitSteps(1)
                end
                east = not east
                WaitSteps(pause)
            end
        end,
    }
end

-- A particle effect in the room at (x, y): smoke, sparks, fireflies, bees.
function Effect(name, file, x, y, depth)
    return {
        name = name, hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(x, y)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(depth or y)
            self:LoadPartyDepth(file, depth or y)
        end,
    }
end

-- An effect sprite in the room at (x, y): the effect drawn by a sprite of its own.
function EffectSprite(name, file, x, y, depth)
    return {
        name = name, hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetPositionXY(x, y)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(depth or y)
            self:LoadPartyContainer(file)
        end,
    }
end

-- A plane of the background that scrolls at its own rate: `rate` 1 moves with the room, 0
-- stands still on the screen, more than 1 passes in front faster.
function Plane(name, image, rate, depth, x)
    return {
        name = name, image = image, hotspot = { x = 0, y = 0 },
        command = function(self)
            self:SetMode(MODE.STATIC)
            self:SetDepthValue(depth)
            while true do
                local camera = scene:GetCameraPosition()
                self:SetPositionXY((x or 0) + camera.x * (1 - rate), 0)
                WaitSteps(1)
            end
        end,
    }
end

-- Fades in with the room's music, ambience and footsteps (its floor), and keeps the way back:
-- the diary and the close-ups take it while they are open.
kRoomFloors = { lane = "gravel", hall = "wood", kitchen = "wood", garden = "grass", pond = "grass", workshop = "wood" }

function EnterRoomWithReturn(music, back)
    local room = string.match(music, "([%w_]+)%.ogg$") or ""
    local ambience = "audio/ambience/" .. room .. ".ogg"
    EnterRoom(music, FileExists(ambience) and ambience or nil, kRoomFloors[room])
    if back then game:SetReturnFromScene(back) end
    game:Set("room_can_return", back and 1 or 0)
end

-- Opens a close-up over the room (a letter, the lock, the fishing game) and waits until it is
-- closed; the hero is busy meanwhile.
function CloseUp(hero, name, page)
    Busy(hero)
    if page then game:SetString("letter_page", page) end
    game:Set("closeup_open", 1)
    scene:ChainToSubScene(name)
    while game:Get("closeup_open") == 1 do WaitSteps(1) end
    if game:Get("room_can_return") == 1 then game:Set("canreturnfromscene", 1) end
    Free(hero)
end

-- A close-up's way out: back to the room under it.
function CloseTheCloseUp()
    game:Set("closeup_open", 0)
    scene:ReturnFromScene()
end

-- Earns an award for a find the story does not need: it counts in the score too.
function OptionalFind(award)
    if game:Get("found_" .. award) == 1 then return end
    game:Set("found_" .. award, 1)
    Add("finds")
    if award ~= "" then EarnAward(award) end
end
