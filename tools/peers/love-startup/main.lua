-- The peer of the engine's start-up (tools/bench-compare --only startup, which times the process
-- to its first frame and from there to its end): what the game's first frame, the main menu,
-- needs, done with LOVE's own calls. An
-- 800x600 window; the menu's pictures read from the data set at their sizes (the sky, the three
-- states of the menu button, the particle sparkle, the pointer as the mouse cursor); its sounds
-- (the menu music started as a stream, the buttons' click and roll-over effects); the title,
-- greeting and nine button captions printed in LOVE's font at the menu's sizes (40, 22, 20 and
-- the empty hint line's 18) over the sky, with the sparkles' particle system; one frame drawn and
-- presented ("first frame" is written then), then the program ends; with QM_PLAY=1 the menu is
-- drawn again and again in LOVE's pace until the program is stopped. QM_ASSETS names the data
-- set (default: assets/ of the checkout holding this folder).
local assets

-- No error screen: a headless run would wait on it for ever.
function love.errorhandler(message)
  io.stderr:write("love-startup: " .. tostring(message) .. "\n")
end

local function readFile(path)
  local f = assert(io.open(assets .. "/" .. path, "rb"))
  local data = f:read("*a")
  f:close()
  return love.filesystem.newFileData(data, path)
end

local function image(path)
  return love.graphics.newImage(love.image.newImageData(readFile(path)))
end

local left = { "New Game", "Change Player", "Options", "Choose Scene" }
local right = { "Awards", "Credits", "Hiscores", "More Games", "Quit" }

function love.run()
  assets = os.getenv("QM_ASSETS") or (love.filesystem.getSource() .. "/../../../assets")
  local sky = image("gfx/menu_bg.png")
  local button = { image("gfx/button_up.png"), image("gfx/button_over.png"), image("gfx/button_down.png") }
  local sparkles = love.graphics.newParticleSystem(image("particles/sparkle.png"), 80)
  sparkles:setEmissionArea("uniform", 400, 65)
  sparkles:setParticleLifetime(3, 12)
  sparkles:emit(12)
  local pointer = love.image.newImageData(readFile("cursor/cursor.png"))
  if love.mouse.isCursorSupported() then love.mouse.setCursor(love.mouse.newCursor(pointer, 1, 1)) end
  local music = love.audio.newSource(love.sound.newDecoder(readFile("audio/music/mainmenumusic.ogg")), "stream")
  music:setLooping(true)
  music:play()
  local effects = { love.audio.newSource(readFile("audio/sfx/button_click.ogg"), "static"),
                    love.audio.newSource(readFile("audio/sfx/button_over.ogg"), "static") }
  local title, greeting, caption, hint = love.graphics.newFont(40), love.graphics.newFont(22),
                                         love.graphics.newFont(20), love.graphics.newFont(18)
  local play = os.getenv("QM_PLAY")
  return function()
    love.event.pump()
    love.graphics.origin()
    love.graphics.clear(0, 0, 0)
    love.graphics.draw(sky, 0, 0)
    love.graphics.setBlendMode("add")
    love.graphics.draw(sparkles, 400, 55)
    love.graphics.setBlendMode("alpha")
    love.graphics.setColor(1, 0.98, 0.94)
    love.graphics.setFont(title)
    love.graphics.printf("Tinderloft: The Garden Key", 0, 40, 800, "center")
    love.graphics.setFont(greeting)
    love.graphics.printf("Welcome, Player!", 0, 100, 800, "center")
    love.graphics.setFont(caption)
    for column, labels in ipairs({ left, right }) do
      for i, label in ipairs(labels) do
        local x, y = column == 1 and 60 or 300, 108 + i * 52
        love.graphics.setColor(1, 1, 1)
        love.graphics.draw(button[1], x, y)
        love.graphics.setColor(1, 0.98, 0.94)
        love.graphics.printf(label, x, y + 22 - caption:getHeight() / 2, 220, "center")
      end
    end
    love.graphics.setFont(hint)
    love.graphics.printf("", 60, 430, 460, "center")
    love.graphics.present()
    if play then  -- the menu stays, its sparkles moving, in the pace of LOVE's own main loop
      for event in love.event.poll() do
        if event == "quit" then return 0 end
      end
      sparkles:update(love.timer.step())
      love.timer.sleep(0.001)
      return nil
    end
    io.write("first frame\n")
    io.flush()
    music:stop()
    return 0
  end
end
