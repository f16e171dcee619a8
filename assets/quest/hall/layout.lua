-- written by tools/assetgen: where the props and doors of the hall stand (the top left
-- corner of each picture or click zone), the depth each is drawn at and its picture.
layout = {
    frontdoor = { x = 70, y = 110, depth = 300, picture = "./frontdoor.png" },
    kitchendoor = { x = 500, y = 110, depth = 300, picture = "./kitchendoor.png" },
    door = { x = 1330, y = 110, depth = 300, picture = "./door_closed.png" },
    clock = { x = 330, y = 96, depth = 96, picture = "./clock.png" },
    parcel = { x = 700, y = 284, depth = 334, picture = "./parcel.png" },
    painting = { x = 1150, y = 60, depth = 100, picture = "./painting.png" },
    portrait = { x = 230, y = 60, depth = 60 },
    portrait2 = { x = 1450, y = 60, depth = 60 },
    window = { x = 636, y = 56, depth = 60 },
    coatstand = { x = 978, y = 100, depth = 300 },
    table = { x = 600, y = 330, depth = 330 },
    hallbench = { x = 1060, y = 360, depth = 360 },
}
