-- The front end's shared look: fonts, colours and small builders for the dialog files.
-- Run once by mainloop.lua in the window manager's script; the dialog files use its globals.

kFont = "fonts/arial.mvec"
kBoldFont = "fonts/arialbold.mvec"
kInkColor = Color(50, 25, 60)
kLightColor = Color(255, 250, 240)
kClickSound = "audio/sfx/button_click.ogg"
kOverSound = "audio/sfx/button_over.ogg"

gDefaultLook = { font = { kFont, 20, kInkColor }, sound = kClickSound, rolloversound = kOverSound }
SetDefaultStyle(gDefaultLook)

-- A push button with a picture per state and a centred caption (a string label).
function MenuButton(name, label, x, y, extra)
    local t = { name = name, x = x, y = y, graphics = { "gfx/button_up", "gfx/button_over", "gfx/button_down" },
        Text { x = 0, y = 0, w = 220, h = 44, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 20, kLightColor } } }
    if extra then for k, v in pairs(extra) do t[k] = v end end
    return Button(t)
end

function SmallButton(name, label, x, y, extra)
    local t = { name = name, x = x, y = y, graphics = { "gfx/smallbutton_up", "gfx/smallbutton_over", "gfx/smallbutton_down" },
        Text { x = 0, y = 0, w = 160, h = 36, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { kBoldFont, 18, kLightColor } } }
    if extra then for k, v in pairs(extra) do t[k] = v end end
    return Button(t)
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
