-- The game's scenes in order (scene 0 starts a new game: the lane), its named cursors and its
-- awards. The close-ups after the rooms open over a room.
scenelist = {
    { "lane", "quest/lane/", "lane" },
    { "hall", "quest/hall/", "hall" },
    { "kitchen", "quest/kitchen/", "kitchen" },
    { "garden", "quest/garden/", "garden" },
    { "pond", "quest/pond/", "pond" },
    { "workshop", "quest/workshop/", "workshop" },
    { "letter", "quest/letter/", "letter" },
    { "lock", "quest/lock/", "lock" },
    { "diary", "quest/diary/", "diary" },
    { "fishing", "quest/fishing/", "fishing" },
}

cursorlist = {
    { "cursor", "cursor/arrow", 1, 1 },
    { "cursor_object", "cursor/object", 16, 16 },
    { "cursor_inactive", "cursor/inactive", 16, 16 },
    { "key", "cursor/key", 4, 16 },
    { "gatekey", "cursor/gatekey", 4, 16 },
}
for _, item in ipairs({ "note", "twine", "reeds", "torch", "smoketorch", "jar", "honey", "broom", "kite", "rod",
                        "thimble", "coin", "specs", "lantern", "lantern_lit" }) do
    table.insert(cursorlist, { item, "cursor/" .. item, 16, 16 })
end

-- Twelve awards, every one of this story: the steps of the way home, and the finds it does not
-- need (the angler's catch, the well's coin, the broom given back, a game without hints).
awardlist = {
    { "award_key", 50 },
    { "award_honey", 100 },
    { "award_kite", 100 },
    { "award_fish", 100 },
    { "award_raven", 100 },
    { "award_specs", 100 },
    { "award_lock", 150 },
    { "award_end", 200 },
    { "award_angler", 150 },
    { "award_well", 150 },
    { "award_tidy", 100 },
    { "award_nohints", 200 },
}
