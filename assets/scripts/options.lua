-- Options: volumes and speeds on sliders, full screen and mute; the window fills and saves them.
function OptionSlider(name, label, y)
    return Group {
        Label(name .. "_label", label, 20, y, 180, 30, 20, kInkColor, kHAlignLeft),
        Slider { name = name, x = 200, y = y + 4, w = 260, h = 24, hslider = true, length = 1000,
                 railmid = "gfx/smallbutton_off", sliderimage = "gfx/smallbutton_up", sliderrollimage = "gfx/smallbutton_over" },
    }
end

MakeDialog {
    TOptions { name = "options", x = 0, y = 0, w = 800, h = 600,
        Panel(500, 380, "gfx/dialog_bg", {
            Title("options_title", 500),
            OptionSlider("sfxlevelslider", "options_sfx", 70),
            OptionSlider("musiclevelslider", "options_music", 110),
            OptionSlider("voxlevelslider", "options_vox", 150),
            OptionSlider("walkspeedslider", "options_walk", 190),
            OptionSlider("talkspeedslider", "options_talk", 230),
            SmallButton("fullscreen", "options_fullscreen", 20, 280, { type = kToggle, command = function() ToggleFullScreen() end }),
            SmallButton("mutebox", "options_mute", 170, 280, { type = kToggle, command = function() ToggleSoundMute() end }),
            CloseButton("done", "ok", 320, 320, { default = true, cancel = true }),
        }),
    },
}
