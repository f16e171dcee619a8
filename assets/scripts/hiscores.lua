-- The hiscore screen: ten rows of the local table of a game mode, or of a server list with its
-- categories. The THiscore window fills the rows and reports its state; UpdateButtons shows the
-- buttons that fit the state. The buttons without a command tell the window by their names.
kHiscoreLocalState = 0
kHiscoreServerState = 4

-- The rows and their headings; a local-only screen (the setting "hiscorelocal") moves this
-- panel 95 pixels to the right, into the middle of the dialog.
local left = { name = "leftpanel", x = 0, y = 92, w = 310, h = 230,
    Label("local", "hiscores_local", 0, 0, 310, 28, 20),
    Label("topplayers", "hiscores_local", 0, 0, 310, 28, 20),  -- a table of this computer alone
    Label("global", "hiscores_global", 0, 0, 310, 28, 20),
    Label("noscores", "hiscores_none", 0, 112, 310, 28, 18) }
-- A row's rank, name and score are drawn in one size, the one the window gives a name that
-- fits (20, smaller only for a long name), so that the three stand on one line.
kRowTextSize = 20
for i = 1, 10 do
    local y = 10 + i * 20
    table.insert(left, Label(tostring(i), "#" .. i, 0, y, 36, 20, kRowTextSize, kInkColor, kHAlignRight))
    table.insert(left, Bitmap { name = "p1_" .. i, x = 42, y = y + 2, image = "gfx/account_icon" })
    table.insert(left, Text { name = "name" .. i, x = 62, y = y, w = 160, h = 20, label = "#", flags = kHAlignLeft,
                              font = { kFont, kRowTextSize, kInkColor } })
    table.insert(left, Label("score" .. i, "#", 222, y, 78, 20, kRowTextSize, kInkColor, kHAlignRight))
end

-- The adventure keeps its scores in one game mode; the mode arrows show only for a game that
-- plays in more than one.
kGameModesPlayed = 1

function UpdateButtons()
    local state = GetState()
    local localOnly = IsEnabled(kHiscoreLocalOnly)
    local modes = kGameModesPlayed > 1 and (state == kHiscoreLocalState or state == kHiscoreServerState)
    EnableWindow("gamemodeleft", modes)
    EnableWindow("gamemoderight", modes)
    EnableWindow("categoryleft", state == kHiscoreServerState)
    EnableWindow("categoryright", state == kHiscoreServerState)
    EnableWindow("view", state == kHiscoreLocalState and not localOnly)
    EnableWindow("viewlocal", state ~= kHiscoreLocalState)
    EnableWindow("submit", state == kHiscoreLocalState and ScoreAvailable() and HasScoreServer())
end

-- A submission that went through shows the server's list with the outcome.
function SubmitScore()
    local result = DoModal("scripts/submit.lua")
    if result == "qualified" or result == "success" then SubmissionDone(result == "qualified") end
end

MakeDialog {
    Panel(500, 380, "gfx/dialog_bg", {
        THiscore { name = "hiscore", x = 0, y = 0, w = 500, h = 380,
            Title("hiscores_title", 500),
            ArrowButton("gamemodeleft", "<", 96, 54),
            Label("gamemode", "#", 132, 54, 236, 32, 20, kInkColor, kHAlignCenter + kVAlignCenter),
            ArrowButton("gamemoderight", ">", 372, 54),
            Window(left),
            Window { name = "rightpanel", x = 320, y = 92, w = 170, h = 230 },
            Window { name = "rightpanelsmall", x = 320, y = 92, w = 170, h = 40 },
            ArrowButton("categoryleft", "<", 320, 92),
            Label("category", "#", 352, 92, 106, 32, 16, kInkColor, kHAlignCenter + kVAlignCenter),
            ArrowButton("categoryright", ">", 458, 92),
            Label("info", "hiscores_info", 320, 140, 170, 90, 16),
            Label("eligibleasterisk", "#*", 320, 236, 14, 20, 16),
            Label("eligible", "hiscores_eligible", 336, 236, 154, 50, 14, kInkColor, kHAlignLeft),
            Label("yourrank", "#", 320, 140, 170, 50, 16),
            Label("yourrankglobalinfo", "hiscores_notlisted", 320, 196, 170, 60, 14),
            Label("congratulations", "hiscores_qualified", 320, 196, 170, 60, 16),
            Label("dnq", "hiscores_dnq", 320, 196, 170, 60, 16),
            Label("server", "hiscores_server", 20, 170, 460, 60, 18),
            Label("error", "#", 20, 150, 460, 100, 18),
            ArrowButton("scrollup", "^", 282, 120),
            ArrowButton("scrolldown", "v", 282, 286),
            SmallButton("submit", "hiscores_submit", RowX(500, 3, 1), kBottomRowY, { command = SubmitScore }),
            SmallButton("view", "hiscores_view", RowX(500, 3, 2), kBottomRowY),
            SmallButton("viewlocal", "hiscores_viewlocal", RowX(500, 3, 2), kBottomRowY),
        },
        CloseButton("done", "ok", RowX(500, 3, 3), kBottomRowY, { default = true, cancel = true }),
    }),
}
UpdateButtons()
