-- The front end's shared look: fonts, colours and small builders for the dialog files.
-- Run once by mainloop.lua in the window manager's script; the dialog files use its globals.

kFont = "fonts/arial.mvec"
kBoldFont = "fonts/arialbold.mvec"
kInkColor = Color(50, 25, 60)
kLightColor = Color(255, 250, 240)
kClickSound = "audio/sfx/button_click.ogg"
kOverSound = "audio/sfx/button_over.ogg"

-- Errors, a screen that cannot open among them, are told in the game's own message dialog.
gErrorDialogScript = "scripts/ok.lua"

gDefaultLook = { font = { kFont, 20, kInkColor }, sound = kClickSound, rolloversound = kOverSound }
SetDefaultStyle(gDefaultLook)

-- The table with the keys of extra (when given) added or replaced.
function Extended(t, extra)
    if extra then for k, v in pairs(extra) do t[k] = v end end
    return t
end

-- A push button with a picture per state and a centred caption (a string label).
function MenuButton(name, label, x, y, extra)
    local t = { name = name, x = x, y = y, graphics = { "gfx/button_up", "gfx/button_over", "gfx/button_down" },
        Text { x = 0, y = 0, w = 220, h = 44, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 20, kLightColor } } }
    return Button(Extended(t, extra))
end

kSmallButtonWidth = 148
kBottomRowY = 326  -- the row of small buttons along the bottom of a 500 x 380 dialog

-- The x of small button i (from 1) of a row of count buttons across a panel that wide, with
-- equal space before, between and after them.
function RowX(panelWidth, count, i)
    local space = (panelWidth - count * kSmallButtonWidth) / (count + 1)
    space = space - space % 1  -- whole pixels (the dialogs' Lua has no math library)
    return space + (i - 1) * (kSmallButtonWidth + space)
end

function SmallButton(name, label, x, y, extra)
    local t = { name = name, x = x, y = y, graphics = { "gfx/smallbutton_up", "gfx/smallbutton_over", "gfx/smallbutton_down" },
        Text { x = 0, y = 0, w = kSmallButtonWidth, h = 36, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 18, kLightColor } } }
    return Button(Extended(t, extra))
end

-- A button of a group of which one is on (a radio button): the chosen one shows lit. Its
-- caption is the text window labelName, filled by the dialog's script.
function ChoiceButton(name, labelName, x, y, extra)
    local t = { name = name, x = x, y = y, type = kRadio,
        graphics = { "gfx/button_up", "gfx/button_on", "gfx/button_over", "gfx/button_on" },
        Text { name = labelName, x = 0, y = 0, w = 220, h = 44, label = "#", flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 18, kLightColor } } }
    return Button(Extended(t, extra))
end

-- A switch (a toggle button) with a box that is ticked while it is on.
function SwitchButton(name, label, x, y, extra)
    local t = { name = name, x = x, y = y, type = kToggle,
        graphics = { "gfx/switch_off", "gfx/switch_on", "gfx/switch_off_over", "gfx/switch_on_over" },
        Text { x = 36, y = 0, w = 124, h = 36, label = label, flags = kHAlignLeft + kVAlignCenter,
               font = { kBoldFont, 18, kLightColor } } }
    return Button(Extended(t, extra))
end

-- A small square button with an arrow sign on it.
function ArrowButton(name, sign, x, y, extra)
    local t = { name = name, x = x, y = y, graphics = { "gfx/arrowbutton_up", "gfx/arrowbutton_over", "gfx/arrowbutton_down" },
        Text { x = 0, y = 0, w = 32, h = 32, label = "#" .. sign, flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 20, kLightColor } } }
    return Button(Extended(t, extra))
end

-- A text entry on a white field (fields carry no picture of their own).
function EntryField(name, x, y, extra)
    local t = { name = name, x = 8, y = 3, w = 284, h = 30, utf8 = true, flags = kHAlignLeft + kVAlignCenter,
                font = { kFont, 20, kInkColor } }
    Extended(t, extra)
    return Bitmap { name = name .. "_field", x = x, y = y, image = "gfx/field_bg", TextEdit(t) }
end

-- A slider on a thin rail with a round knob.
function LevelSlider(name, x, y, w)
    return Slider { name = name, x = x, y = y, w = w, h = 24, hslider = true,
                    railtop = "gfx/slider_end", railmid = "gfx/slider_rail", railbot = "gfx/slider_end",
                    sliderimage = "gfx/slider_knob", sliderrollimage = "gfx/slider_knob_over" }
end

-- Text drawn as it stands: a '<' or a backslash in it starts no markup (names players typed).
function Literal(text)
    return (string.gsub(text, "[\\<]", "\\%0"))
end

-- Asks a question with Yes and No; true for Yes. The texts are string labels (or "#text").
function Confirm(title, body)
    return DisplayDialog({ "scripts/confirm.lua", title = title, body = body }) == "yes"
end

-- A closing button: the dialog returns its name.
function CloseButton(name, label, x, y, extra)
    extra = extra or {}
    extra.close = true
    return SmallButton(name, label, x, y, extra)
end

function Label(name, label, x, y, w, h, size, color, flags)
    return Text { name = name, x = x, y = y, w = w, h = h, label = label, flags = flags or kHAlignCenter,
                  font = { kFont, size or 20, color or kInkColor } }
end

function Title(label, w)
    return Text { name = "title", x = 0, y = 18, w = w, h = 36, label = label, flags = kHAlignCenter,
                  font = { kBoldFont, 28, kInkColor } }
end

-- A dialog panel centred on the 800 x 600 screen.
function Panel(w, h, image, contents)
    local t = { name = "panel", x = (800 - w) / 2, y = (600 - h) / 2, w = w, h = h, image = image }
    for i, c in ipairs(contents) do t[i] = c end
    return Bitmap(t)
end

-- Only where a score server is set up does sending a score make sense.
kHiscoreServer = "hiscoreserver"
function HasScoreServer()
    return GetConfig(kHiscoreServer, "") ~= ""
end

-- Ends the program: the window manager quits when it dispatches this message.
function QuitNow()
    PostMessage(CreateNamedMessage(kQuitNow, "quit"))
end

-- Shows the quit confirmation (once, however often it is asked for) and returns its modal id.
function ShowQuitConfirm()
    if not gQuitConfirmId then
        gQuitConfirmId = PushModal("quitconfirm")
        ReadFile("scripts/quitconfirm.lua")
        DoFitToChildren()
    end
    return gQuitConfirmId
end
