-- New player: a name entry whose OK button lights up once a letter is typed.
function CreatePlayerFromEntry()
    local name = GetLabel("nameentry")
    if name ~= "" and not IsNameInUse(name) then
        CreateNewUser(name)
        CloseWindow("ok")
    end
end

MakeDialog {
    Panel(420, 220, "gfx/popup_bg", {
        Title("newplayer_title", 420),
        TextEdit { name = "nameentry", x = 60, y = 80, w = 300, h = 32, label = GetString("newplayer_prompt"), length = 12,
                   clearinitial = true, enablewindow = "ok", font = { kFont, 22, kInkColor } },
        SmallButton("ok", "ok", 40, 150, { default = true, command = CreatePlayerFromEntry }),
        CloseButton("cancel", "cancel", 220, 150, { cancel = true }),
    }),
}
SetFocus("nameentry")
