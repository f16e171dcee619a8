-- The peer of the engine's scene frame (bench/scene_bench.cpp): the frames that the engine drew
-- of the hall, recorded in QM_SCENE_FRAMES, drawn again with LOVE's own calls: the same images
-- from the data set at the same places in the same order, with the same colours and blend
-- modes, the same particle quads, and the spoken text, laid out once in a Text object in the
-- font the engine's own is made from, at the same size where the engine placed it. An opaque
-- image drawn at its own size in white is drawn with "replace", as a LOVE user would; images
-- are filtered nearest where they are drawn at their own size, linearly elsewhere. The sounds
-- that played in the engine's hall (its music and ambience) play too, streamed from files as the
-- engine streams them: copied into LOVE's save folder, the one place it streams from; a Speex
-- voice line, which LOVE cannot decode, is left out. Prints
-- "scene frame_ms=<ms> rss_mb=<MB>"; rss_mb is the resident memory with the images loaded (every
-- picture the engine's hall holds, which the record lists, not only those its frames draw), read
-- after 120 frames, where the engine's benchmark reads its own (after its warm-up frames).
package.path = love.filesystem.getSource() .. "/../lovepeer/?.lua;" .. package.path
local peer = require("framepeer")
local kResidentFrame = 120
local kBlend = { [0] = "alpha", [1] = "replace", [2] = "add", [4] = "multiply" }
local record, images, opaque, draws, text, rss = nil, {}, {}, {}, nil, nil
local sources = {}  -- the playing sounds, kept from the collector

local function image(name)
  if not images[name] then
    local path = record.assets .. "/" .. name
    local data = love.image.newImageData(love.filesystem.newFileData(peer.readFile(path), name))
    opaque[name] = peer.isOpaque(data)
    images[name] = love.graphics.newImage(data)
  end
  return images[name]
end

local function playSounds(sounds)
  for i, sound in ipairs(sounds or {}) do
    local file, looping = sound[1], sound[2]
    if file:match("%.ogg$") then
      local copy = "sound" .. i .. ".ogg"
      love.filesystem.write(copy, peer.readFile(record.assets .. "/" .. file))
      local source = love.audio.newSource(copy, "stream")
      source:setLooping(looping)
      source:play()
      sources[#sources + 1] = source
    end
  end
  collectgarbage()  -- the copies' bytes
end

local function residentMegabytes()
  local resident = tonumber(peer.readFile("/proc/self/statm"):match("^%d+%s+(%d+)"))
  return resident * 4096 / (1024 * 1024)
end

-- Nearest filtering where texels map onto pixels, mirrored or not, linear elsewhere, as the
-- engine chooses.
local function filterOf(d)
  return (d[8] == 0 and math.abs(d[9]) == 1 and math.abs(d[10]) == 1 and d[6] == math.floor(d[6])
          and d[7] == math.floor(d[7])) and "nearest" or "linear"
end

local function atOwnSizeInWhite(d)
  return filterOf(d) == "nearest" and d[11] == 255 and d[12] == 255 and d[13] == 255 and d[14] == 255
end

local function blendOf(d)
  local blend = kBlend[d[15]] or "alpha"
  if blend == "alpha" and opaque[d[1]] and atOwnSizeInWhite(d) then return "replace" end
  return blend
end

peer.run("scene", {
  load = function()
    record = assert(loadstring(peer.readFile(assert(os.getenv("QM_SCENE_FRAMES"), "set QM_SCENE_FRAMES"))))()
    text = love.graphics.newText(peer.font(record.font_size), table.concat(record.text, "\n"))
    playSounds(record.sounds)
    -- Every picture the engine's hall holds, drawn or not (an actor off screen, the HUD's atlas),
    -- so that both sides hold the same room.
    for _, name in ipairs(record.held or {}) do image(name) end
    for f, frame in ipairs(record.frames) do
      draws[f] = {}
      for i, d in ipairs(frame) do
        if d.text then
          draws[f][i] = d
        else
          local img = image(d[1])
          draws[f][i] = { img = img, quad = love.graphics.newQuad(d[2], d[3], d[4], d[5], img:getDimensions()),
                          x = d[6], y = d[7], r = d[8], sx = d[9], sy = d[10],
                          c = { d[11] / 255, d[12] / 255, d[13] / 255, d[14] / 255 }, blend = blendOf(d),
                          filter = filterOf(d) }
        end
      end
    end
  end,
  draw = function(frame)
    for _, d in ipairs(draws[frame % #draws + 1]) do
      if d.text then
        love.graphics.setBlendMode("alpha")
        love.graphics.setColor(0.16, 0.1, 0.12, 1)
        love.graphics.draw(text, d.x, d.y)
      else
        if d.blend == "multiply" then love.graphics.setBlendMode("multiply", "premultiplied") else love.graphics.setBlendMode(d.blend) end
        love.graphics.setColor(d.c)
        if d.img:getFilter() ~= d.filter then d.img:setFilter(d.filter, d.filter) end
        love.graphics.draw(d.img, d.quad, d.x, d.y, d.r, d.sx, d.sy)
      end
    end
    love.graphics.setBlendMode("alpha")
    love.graphics.setColor(1, 1, 1, 1)
  end,
  after = function(frame)
    if frame + 1 == kResidentFrame then rss = residentMegabytes() end
  end,
  finished = function(frames) return frames >= kResidentFrame end,
  report = function() return string.format("rss_mb=%.1f", rss) end,
})
