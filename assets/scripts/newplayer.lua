-- New player: a name entry (any letters the game's font can write, UTF-8) whose OK button shows
-- once a visible letter is typed: a name of spaces alone is no name.
function CreatePlayerFromEntry()
    local name = GetLabel("nameentry")
    if IsBlankName(name) then return end
    if IsNameInUse(name) then
        EnableWindow("nameinuse", true)
        return
    end
    CreateNewUser(name)
    CloseWindow("ok")
end

-- The very first player names herself before the menu exists: the menu's sky stands behind,
-- and there is nothing to go back to, so OK stands alone.
local first = GetNumUsers() == 0
if first then MakeDialog { Bitmap { name = "backdrop", x = 0, y = 0, image = "gfx/menu_bg" } } end
local buttons = first and 1 or 2
local panel = {
    Title("newplayer_title", 420),
    EntryField("nameentry", 60, 76, { label = GetString("newplayer_prompt"), length = 12, clearinitial = true,
                                      enablewindow = "ok", hidewindow = "nameinuse", refusedwindow = "badletter" }),
    Label("nameinuse", "newplayer_inuse", 20, 116, 380, 28, 16),
    Label("badletter", "newplayer_badletter", 20, 116, 380, 28, 16),
    SmallButton("ok", "ok", RowX(420, buttons, 1), 150, { default = true, command = CreatePlayerFromEntry }),
}
if not first then table.insert(panel, CloseButton("cancel", "cancel", RowX(420, 2, 2), 150, { cancel = true })) end
MakeDialog { Panel(420, 220, "gfx/popup_bg", panel) }
-- Nothing is typed yet: there is no name to confirm.
EnableWindow("ok", false)
EnableWindow("nameinuse", false)
EnableWindow("badletter", false)
SetFocus("nameentry")
