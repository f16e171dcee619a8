-- The game's scenes in order (scene 0 starts a new game), its named cursors and its awards.
scenelist = {
    { "hall", "quest/hall/", "hall" },
    { "garden", "quest/garden/", "garden" },
    { "letter", "quest/letter/", "letter" },
}

cursorlist = {
    { "cursor", "cursor/arrow", 1, 1 },
    { "cursor_object", "cursor/object", 16, 16 },
    { "cursor_inactive", "cursor/inactive", 16, 16 },
    { "key", "cursor/key", 4, 16 },
    { "gatekey", "cursor/gatekey", 4, 16 },
}

awardlist = {
    { "award_key", 100 },
    { "award_end", 200 },
}
