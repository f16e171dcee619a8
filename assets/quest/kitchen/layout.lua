-- written by tools/assetgen: where the props and doors of the kitchen stand (the top left
-- corner of each picture or click zone), the depth each is drawn at and its picture.
layout = {
    halldoor = { x = 692, y = 102, depth = 300, picture = "./halldoor.png" },
    hearth = { x = 70, y = 300, depth = 340, picture = "./hearth.png" },
    broom = { x = 250, y = 200, depth = 370, picture = "./broom.png" },
    pie = { x = 380, y = 330, depth = 380, picture = "./pie_empty.png" },
    cat = { x = 180, y = 352, depth = 396, picture = "./cat.png" },
    window = { x = 326, y = 66, depth = 60 },
    jars = { x = 500, y = 56, depth = 60 },
    dresser = { x = 300, y = 244, depth = 244 },
    table = { x = 330, y = 370, depth = 370 },
}
