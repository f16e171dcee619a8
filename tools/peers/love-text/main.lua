-- The peer of the engine's text frame (bench/text_bench.cpp, BM_TextFrame): 50 lines of 60
-- characters of a pangram in white at the engine's size 12, 12 px apart, in the font the engine's own is made
-- from, laid out once in a Text object and drawn every frame. Prints "text frame_ms=<ms>".
package.path = love.filesystem.getSource() .. "/../lovepeer/?.lua;" .. package.path
local peer = require("framepeer")
local base = "The quick brown fox jumps over the lazy dog, 0123456789 times. Pack my box with five dozen"
local text

peer.run("text", {
  load = function()
    text = love.graphics.newText(peer.font(12))
    -- LOVE's lines of this font sit a pixel lower in their line than the engine's.
    for i = 0, 49 do text:add(base:sub(i % 30 + 1, i % 30 + 60), 0, i * 12 - 1) end
  end,
  draw = function() love.graphics.draw(text) end,
})
