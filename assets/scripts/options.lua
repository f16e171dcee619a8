-- Options: volumes and speeds on sliders, full screen and mute; the window fills the sliders
-- when it opens, and OK stores them.
function OptionSlider(name, label, y)
    return Group {
        Label(name .. "_label", label, 24, y, 180, 30, 20, kInkColor, kHAlignLeft + kVAlignCenter),
        LevelSlider(name, 210, y + 3, 260),
    }
end

function SaveAndClose()
    SaveVolumes()
    CloseWindow("done")
end

MakeDialog {
    TOptions { name = "options", x = 0, y = 0, w = 800, h = 600,
        Panel(500, 380, "gfx/dialog_bg", {
            Title("options_title", 500),
            OptionSlider("sfxlevelslider", "options_sfx", 66),
            OptionSlider("musiclevelslider", "options_music", 106),
            OptionSlider("voxlevelslider", "options_vox", 146),
            OptionSlider("walkspeedslider", "options_walk", 186),
            OptionSlider("talkspeedslider", "options_talk", 226),
            SwitchButton("fullscreen", "options_fullscreen", 24, 276, { command = function() ToggleFullScreen() end }),
            SwitchButton("mutebox", "options_mute", 210, 276, { command = function() ToggleSoundMute() end }),
            SmallButton("done", "ok", RowX(500, 3, 3), kBottomRowY, { default = true, cancel = true, command = SaveAndClose }),
        }),
    },
}
