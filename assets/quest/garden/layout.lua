-- written by tools/assetgen: where the props and doors of the garden stand (the top left
-- corner of each picture or click zone), the depth each is drawn at and its picture.
layout = {
    backdoor = { x = 30, y = 148, depth = 380, picture = "./backdoor.png" },
    gate = { x = 548, y = 212, depth = 372, picture = "./gate.png" },
    hive = { x = 270, y = 300, depth = 400, picture = "./hive.png" },
    tree = { x = 740, y = 170, depth = 150 },
    sheddoor = { x = 1008, y = 250, depth = 384, picture = "./sheddoor.png" },
    wall = { x = 170, y = 228, depth = 100 },
    shedwindow = { x = 1106, y = 196, depth = 200 },
    pondpath = { x = 1130, y = 400, depth = 400, picture = "./pondpath.png" },
}
