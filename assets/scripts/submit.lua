-- Score submission: a name (or an online account with its password) and the button that sends
-- it. The window shows the button once something is typed, sends through SubmitToServer, and
-- closes the dialog with "qualified" or "success", or shows the server's message.
assert(loadstring(GetLuaServerSubmitSetupVars(false)))()

function ShowSubmitError(text)
    SetLabel("submiterror", text)
    EnableWindow("submitconnect", false)
    EnableWindow("submiterror", true)
    EnableWindow("submiterrorok", true)
    EnableWindow("submittoserver", false)
    EnableWindow("cancel", false)
end

-- Called by the window with true once the request is under way; false goes back to the form.
function SwitchModes(connecting)
    EnableWindow("submitconnect", connecting)
    EnableWindow("submiterror", false)
    EnableWindow("submiterrorok", false)
    EnableWindow("cancel", not connecting)
    EnableWindow("submittoserver", not connecting and (GetLabel("nameedit") ~= "" or GetLabel("accountedit") ~= ""))
end

function SendScore()
    if not HasScoreServer() then
        ShowSubmitError(GetString("submit_noserver"))
        return
    end
    SubmitToServer(GetLabel("nameedit"), GetLabel("accountedit"), GetLabel("passedit"), gRemember, gMedalsMode)
end

MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        SubmitWindow { name = "submitwindow", x = 0, y = 0, w = 500, h = 380,
            Title("submit_title", 500),
            Label("submit_intro", "#" .. GetString("submit_intro", tostring(gEligibleScore or 0)), 20, 56, 460, 30, 18),
            Label("submit_name_label", "submit_name", 20, 100, 150, 36, 20, kInkColor, kHAlignLeft + kVAlignCenter),
            -- An entry's label is its first text as it stands (entries look nothing up).
            EntryField("nameedit", 180, 100, { label = gNameEdit, length = 20 }),
            Label("submit_account_label", "submit_account", 20, 148, 150, 36, 20, kInkColor, kHAlignLeft + kVAlignCenter),
            EntryField("accountedit", 180, 148, { label = gAccountEdit, length = 20 }),
            Label("submit_password_label", "submit_password", 20, 196, 150, 36, 20, kInkColor, kHAlignLeft + kVAlignCenter),
            EntryField("passedit", 180, 196, { label = gPassEdit, length = 20, password = true }),
            Window { name = "submitconnect", x = 0, y = 250, w = 500, h = 60,
                Label("submitconnecttext", "submit_connecting", 20, 0, 460, 60, 20) },
            Label("submiterror", "#", 20, 246, 460, 70, 18),
            SmallButton("submittoserver", "submit_send", RowX(500, 3, 1), kBottomRowY, { default = true, command = SendScore }),
            SmallButton("submiterrorok", "ok", RowX(500, 3, 3), kBottomRowY, { command = function() SwitchModes(false) end }),
            CloseButton("cancel", "cancel", RowX(500, 3, 3), kBottomRowY, { cancel = true }),
        },
    }),
}
SwitchModes(false)
SetFocus("nameedit")
