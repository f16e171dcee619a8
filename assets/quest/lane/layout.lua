-- written by tools/assetgen: where the props and doors of the lane stand (the top left
-- corner of each picture or click zone), the depth each is drawn at and its picture.
layout = {
    frontdoor = { x = 1330, y = 236, depth = 300, picture = "./frontdoor.png" },
    letterbox = { x = 1230, y = 310, depth = 420, picture = "./letterbox.png" },
    hare = { x = 1480, y = 350, depth = 414, picture = "./hare.png" },
    frog = { x = 1160, y = 346, depth = 410, picture = "./frog.png" },
    flowerpot = { x = 1530, y = 360, depth = 410, picture = "./flowerpot.png" },
    well = { x = 240, y = 250, depth = 420, picture = "./well.png" },
    signpost = { x = 660, y = 270, depth = 420, picture = "./signpost.png" },
    fence = { x = 0, y = 290, depth = 300 },
    window = { x = 1126, y = 186, depth = 300 },
    window2 = { x = 1456, y = 186, depth = 300 },
}
