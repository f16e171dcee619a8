-- written by tools/assetgen: where the props and doors of the workshop stand (the top left
-- corner of each picture or click zone), the depth each is drawn at and its picture.
layout = {
    gardendoor = { x = 692, y = 102, depth = 300, picture = "./gardendoor.png" },
    clock = { x = 520, y = 60, depth = 290, picture = "./clock.png" },
    plans = { x = 360, y = 200, depth = 200, picture = "./plans.png" },
    lantern = { x = 230, y = 232, depth = 330, picture = "./lantern.png" },
    bench = { x = 40, y = 300, depth = 320 },
    window = { x = 56, y = 66, depth = 60 },
    halfkite = { x = 108, y = 58, depth = 70 },
    toolrack = { x = 248, y = 58, depth = 60 },
    seedbox = { x = 58, y = 268, depth = 300 },
    candle = { x = 88, y = 242, depth = 305 },
    pots = { x = 148, y = 258, depth = 300 },
    drawers = { x = 468, y = 208, depth = 300 },
}
