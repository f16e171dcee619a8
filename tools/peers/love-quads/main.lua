-- The peer of the engine's sprite frame (bench/sprites_bench.cpp, BM_SpriteFrame): N textured
-- 64 x 64 quads drawn at ((i * 37) mod 736, (i * 53) mod 536) every frame, the texture's texels
-- the engine's own bytes (red x * 4, green y * 4, blue 128; alpha 255 and 128 in a
-- checkerboard). Prints "N=<n> frame_ms=<ms>".
package.path = love.filesystem.getSource() .. "/../lovepeer/?.lua;" .. package.path
local peer = require("framepeer")
local N = tonumber(os.getenv("N") or "2000")
local img

peer.run("N=" .. N, {
  load = function()
    local d = love.image.newImageData(64, 64)
    d:mapPixel(function(x, y) return x * 4 / 255, y * 4 / 255, 128 / 255, ((x + y) % 2 == 0) and 1 or 128 / 255 end)
    img = love.graphics.newImage(d)
  end,
  draw = function()
    for i = 0, N - 1 do love.graphics.draw(img, (i * 37) % 736, (i * 53) % 536) end
  end,
})
