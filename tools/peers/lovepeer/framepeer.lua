-- What every frame peer shares: LOVE set up as a competent user sets it up for 2-D pictures drawn
-- at their own size (nearest filtering, no depth or stencil buffer: see conf.lua), and a frame
-- loop that ends each frame as the engine's frame benchmarks end theirs, with a read-back of one
-- pixel, which waits until the rasteriser has finished the frame. The frames are timed over
-- FRAMES frames (default 100) after 10 warm-up frames. With QM_FRAME_DUMP=<file> set, the frame
-- numbered QM_DUMP_AT (default 0) is written there, 800 x 600, top row first, 4 bytes a pixel in
-- R, G, B, A order, for the comparison with the engine's pixels. With QM_PLAY=1 set, the frames
-- are drawn in LOVE's own main loop for as long as the program runs, as a game would draw them.
local ffi = require("ffi")
ffi.cdef [[
void* SDL_GL_GetProcAddress(const char* name);
typedef void (*TReadPixels)(int x, int y, int width, int height, unsigned format, unsigned type, void* data);
]]

local M = {}
local kWarmUp = 10
local kRGBA, kUnsignedByte = 0x1908, 0x1401

-- The peers' files are read from their own folders by path, not through LOVE's file system.
function M.readFile(path)
  local f = assert(io.open(path, "rb"))
  local data = f:read("*a")
  f:close()
  return data
end

function M.image(path)
  local data = love.filesystem.newFileData(M.readFile(path), path)
  return love.graphics.newImage(love.image.newImageData(data))
end

-- Whether every pixel of the image data is opaque; such a picture drawn at its own size in white
-- needs no blending, and a LOVE user draws it with the "replace" blend mode.
function M.isOpaque(data)
  local bytes = ffi.cast("const uint8_t*", data:getPointer())
  local count = data:getWidth() * data:getHeight()
  if data:getFormat() ~= "rgba8" then return false end
  for i = 0, count - 1 do
    if bytes[i * 4 + 3] ~= 255 then return false end
  end
  return true
end

-- The font the engine's is made from, unhinted as the engine draws it, at the engine's text size:
-- the engine's size is that of the glyphs' height with the line's spacing, and LOVE's at 11/12
-- of it draws lines of the same length.
function M.font(engineSize)
  local path = os.getenv("QM_FONT_FILE") or "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  return love.graphics.newFont(love.filesystem.newFileData(M.readFile(path), "font.ttf"),
                               math.floor(engineSize * 11 / 12 + 0.5), "none")
end

local function dumpTo(path)
  return function(shot)
    local f = assert(io.open(path, "wb"))
    f:write(shot:getString())
    f:close()
  end
end

-- Runs the frames: peer.load() once, peer.draw(frame) each frame on a cleared screen,
-- peer.after(frame) after each, if given; then prints "<name> frame_ms=<ms>" and what
-- peer.report() returns.
function M.run(name, peer)
  love.graphics.setDefaultFilter("nearest", "nearest")
  if os.getenv("QM_PLAY") then
    local frame = 0
    love.load = peer.load
    function love.draw()
      peer.draw(frame)
      frame = frame + 1
    end
    return
  end
  local frames = tonumber(os.getenv("FRAMES") or "100")
  local dump, dumpAt = os.getenv("QM_FRAME_DUMP"), tonumber(os.getenv("QM_DUMP_AT") or "0")
  local readPixels = ffi.cast("TReadPixels", ffi.C.SDL_GL_GetProcAddress("glReadPixels"))
  local pixel = ffi.new("uint8_t[4]")
  function love.run()
    if peer.load then peer.load() end
    love.window.setVSync(0)
    local frame, t0, ms = 0, nil, nil
    return function()
      love.event.pump()
      for event in love.event.poll() do
        if event == "quit" then return 0 end
      end
      if frame == kWarmUp then t0 = love.timer.getTime() end
      love.graphics.origin()
      love.graphics.clear(0, 0, 0, 1)
      peer.draw(frame)
      if dump and frame == dumpAt then love.graphics.captureScreenshot(dumpTo(dump)) end
      love.graphics.present()
      readPixels(0, 0, 1, 1, kRGBA, kUnsignedByte, pixel)
      if peer.after then peer.after(frame) end
      frame = frame + 1
      if frame == kWarmUp + frames then ms = (love.timer.getTime() - t0) / frames * 1000 end
      if ms and (not peer.finished or peer.finished(frame)) then
        io.write(string.format("%s frame_ms=%.3f%s\n", name, ms, peer.report and (" " .. peer.report()) or ""))
        io.flush()
        return 0
      end
    end
  end
end

return M
