-- written by tools/assetgen: where the props and doors of the pond stand (the top left
-- corner of each picture or click zone), the depth each is drawn at and its picture.
layout = {
    kite = { x = 600, y = 120, depth = 200, picture = "./kite.png" },
    reeds = { x = 60, y = 360, depth = 460, picture = "./reeds.png" },
    water = { x = 60, y = 310, depth = 310, picture = "./water.png" },
    willow = { x = 540, y = 80, depth = 150 },
    gardenpath = { x = 0, y = 440, depth = 440, picture = "./gardenpath.png" },
}
