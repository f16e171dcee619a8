-- The peer of the engine's scene frame (bench/scene_bench.cpp): the frames that the engine drew
-- of the hall, recorded in QM_SCENE_FRAMES, drawn again with LOVE's own calls: the same images
-- from the data set at the same places in the same order, with the same colours and blend
-- modes, the same particle quads, and the spoken text printed in LOVE's font at the same size
-- where the engine placed it. Prints "scene frame_ms=<ms> rss_mb=<MB>" over FRAMES frames
-- (default 100) after 10 warm-up frames; rss_mb is the resident memory with the images loaded,
-- read after 120 frames, where the engine's benchmark reads its own (after its warm-up frames).
local FRAMES = tonumber(os.getenv("FRAMES") or "100")
local kResidentFrame = 120
local record, images, frames, draws = nil, {}, 0, {}
local t0, rss, dt
local kBlend = { [0] = "alpha", [1] = "replace", [2] = "add", [4] = "multiply" }

local function readFile(path)
  local f = assert(io.open(path, "rb"))
  local data = f:read("*a")
  f:close()
  return data
end

local function image(name)
  if not images[name] then
    local data = love.filesystem.newFileData(readFile(record.assets .. "/" .. name), name)
    images[name] = love.graphics.newImage(love.image.newImageData(data))
  end
  return images[name]
end

local function residentMegabytes()
  local statm = readFile("/proc/self/statm")
  local resident = tonumber(statm:match("^%d+%s+(%d+)"))
  return resident * 4096 / (1024 * 1024)
end

function love.load()
  record = assert(loadstring(readFile(assert(os.getenv("QM_SCENE_FRAMES"), "set QM_SCENE_FRAMES"))))()
  love.graphics.setNewFont(record.font_size)
  record.joined = table.concat(record.text, "\n")
  for f, frame in ipairs(record.frames) do
    draws[f] = {}
    for i, d in ipairs(frame) do
      if d.text then
        draws[f][i] = d
      else
        local img = image(d[1])
        draws[f][i] = { img = img, quad = love.graphics.newQuad(d[2], d[3], d[4], d[5], img:getDimensions()),
                        x = d[6], y = d[7], r = d[8], sx = d[9], sy = d[10],
                        c = { d[11] / 255, d[12] / 255, d[13] / 255, d[14] / 255 }, blend = kBlend[d[15]] or "alpha" }
      end
    end
  end
  love.window.setVSync(0)
end

function love.draw()
  local list = draws[frames % #draws + 1]
  for _, d in ipairs(list) do
    if d.text then
      love.graphics.setBlendMode("alpha")
      love.graphics.setColor(0.16, 0.1, 0.12, 1)
      love.graphics.print(record.joined, d.x, d.y)
    else
      if d.blend == "multiply" then love.graphics.setBlendMode("multiply", "premultiplied") else love.graphics.setBlendMode(d.blend) end
      love.graphics.setColor(d.c)
      love.graphics.draw(d.img, d.quad, d.x, d.y, d.r, d.sx, d.sy)
    end
  end
  frames = frames + 1
  if frames == 10 then t0 = love.timer.getTime() end
  if frames == 10 + FRAMES then dt = (love.timer.getTime() - t0) / FRAMES end
  if frames == kResidentFrame then rss = residentMegabytes() end
  if frames >= 10 + FRAMES and frames >= kResidentFrame then
    io.write(string.format("scene frame_ms=%.3f rss_mb=%.1f\n", dt * 1000, rss)); io.flush()
    love.event.quit()
  end
end
