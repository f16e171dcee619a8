// Reading SDL events and converting them into neutral system events.
#include "linux/sdleventsource.h"

#include <algorithm>

namespace {

// The focus of the two windows the application may show, and the movie window's toolkit.
struct TFocus {
    bool game = true;
    bool movie = false;
    void (*pump)() = nullptr;
} gFocus;

constexpr unsigned kPumpStepMs = 4;

struct TFunctionKey {
    SDL_Keycode sym;
    int32_t keyNumber;
};

// The key numbers the function keys carry, F1 to F15.
constexpr TFunctionKey kFunctionKeys[] = {
    {SDLK_F1, TSystemEvent::kKeyF1}, {SDLK_F2, TSystemEvent::kKeyF2}, {SDLK_F3, TSystemEvent::kKeyF3},
    {SDLK_F4, TSystemEvent::kKeyF4}, {SDLK_F5, 96}, {SDLK_F6, 97}, {SDLK_F7, 98}, {SDLK_F8, 100},
    {SDLK_F9, 101}, {SDLK_F10, 109}, {SDLK_F11, 103}, {SDLK_F12, 111}, {SDLK_F13, 105},
    {SDLK_F14, 107}, {SDLK_F15, 113},
};

bool IsModifierKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
        case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
        case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK: case SDLK_MODE:
            return true;
        default: return false;
    }
}

// Keys whose character is not their SDL key code.
uint8_t SpecialKeyCharacter(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LEFT: return 28;
        case SDLK_RIGHT: return 29;
        case SDLK_UP: return 30;
        case SDLK_DOWN: return 31;
        case SDLK_HOME: return 1;
        case SDLK_END: return 4;
        case SDLK_INSERT: return 5;
        case SDLK_PAGEUP: return 11;
        case SDLK_PAGEDOWN: return 12;
        case SDLK_KP_ENTER: return 13;
        case SDLK_KP_DIVIDE: return '/';
        case SDLK_KP_MULTIPLY: return '*';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_PERIOD: return '.';
        case SDLK_KP_EQUALS: return '=';
        case SDLK_KP_0: return '0';
        default:
            if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<uint8_t>('1' + (sym - SDLK_KP_1));
            return 0;
    }
}

int32_t ButtonNumber(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return TSystemEvent::kButtonLeft;
        case SDL_BUTTON_RIGHT: return TSystemEvent::kButtonRight;
        case SDL_BUTTON_MIDDLE: return TSystemEvent::kButtonMiddle;
        default: return sdlButton;
    }
}

TSystemEvent AtMouse(int32_t kind) {
    TSystemEvent e;
    e.kind = kind;
    SDL_GetMouseState(&e.x, &e.y);
    return e;
}

void ConvertKey(SDL_KeyboardEvent const& key, std::deque<TSystemEvent>& out) {
    if (IsModifierKey(key.keysym.sym)) {
        out.push_back(AtMouse(TSystemEvent::kModifiersChanged));
        return;
    }
    int32_t kind = key.type == SDL_KEYUP ? TSystemEvent::kKeyUp
                   : key.repeat           ? TSystemEvent::kKeyRepeat
                                          : TSystemEvent::kKeyDown;
    TSystemEvent e = AtMouse(kind);
    e.character = TSdlEventSource::KeyCharacter(key.keysym);
    e.keyNumber = TSdlEventSource::KeyNumber(key.keysym);
    out.push_back(e);
    // SDL sends no text for the keys of control characters (Escape, Enter, Backspace, Tab, the
    // arrows, Delete), which the text input of the system the game was written for did send:
    // without it those keys would not reach the game at all in the Unicode keyboard mode.
    // Alt+Enter is the full-screen switch only: as text it would also press a dialog's default
    // button.
    uint8_t c = e.character;
    bool control = (c < 32 && c != 0 && c != TSystemEvent::kFunctionKeyChar) || c == 127;
    bool fullscreenSwitch = c == 13 && (key.keysym.mod & KMOD_LALT);
    if (kind != TSystemEvent::kKeyUp && control && !fullscreenSwitch) {
        TSystemEvent text;
        text.kind = TSystemEvent::kTextInput;
        text.textUnit = c;
        out.push_back(text);
    }
}

void ConvertWheel(SDL_MouseWheelEvent const& wheel, std::deque<TSystemEvent>& out) {
    int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    TSystemEvent e = AtMouse(TSystemEvent::kMouseWheel);
    if (wheel.y != 0 || wheel.x == 0) {
        e.wheelAxis = TSystemEvent::kAxisY;
        e.wheelDelta = wheel.y * sign;
        out.push_back(e);
    }
    if (wheel.x != 0) {
        e.wheelAxis = TSystemEvent::kAxisX;
        e.wheelDelta = wheel.x * sign;
        out.push_back(e);
    }
}

// Typed text arrives as UTF-8; it goes on as UTF-16 code units, one record each.
void ConvertText(char const* text, std::deque<TSystemEvent>& out) {
    size_t before = out.size();
    for (char const* p = text; *p;) {
        unsigned char lead = static_cast<unsigned char>(*p);
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        ++p;
        bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
        for (int i = 0; i < extra; ++i, ++p) {
            if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(*p) & 0x3F);
        }
        if (!valid || code > 0x10FFFF) continue;  // damaged text is skipped
        TSystemEvent e;
        e.kind = TSystemEvent::kTextInput;
        if (code >= 0x10000) {
            e.textUnit = static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10));
            out.push_back(e);
            e.textUnit = static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            e.textUnit = static_cast<uint16_t>(code);
        }
        out.push_back(e);
    }
    if (out.size() == before) out.push_back(TSystemEvent{TSystemEvent::kOther});
}

int32_t WindowEventKind(uint8_t windowEvent) {
    switch (windowEvent) {
        case SDL_WINDOWEVENT_ENTER: return TSystemEvent::kMouseEntered;
        case SDL_WINDOWEVENT_LEAVE: return TSystemEvent::kMouseExited;
        case SDL_WINDOWEVENT_FOCUS_GAINED: return TSystemEvent::kAppActivated;
        case SDL_WINDOWEVENT_FOCUS_LOST: return TSystemEvent::kAppDeactivated;
        case SDL_WINDOWEVENT_CLOSE: return TSystemEvent::kWindowClose;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return TSystemEvent::kWindowBoundsChanged;
        case SDL_WINDOWEVENT_EXPOSED: return TSystemEvent::kWindowExposed;
        default: return TSystemEvent::kOther;
    }
}

void ConvertWindow(SDL_WindowEvent const& window, uint32_t gameWindowId, std::deque<TSystemEvent>& out) {
    bool game = window.windowID == gameWindowId;
    auto push = [&](int32_t kind) {
        bool mouse = kind == TSystemEvent::kMouseEntered || kind == TSystemEvent::kMouseExited;
        TSystemEvent e = mouse ? AtMouse(kind) : TSystemEvent{kind};
        e.forGameWindow = game;
        out.push_back(e);
    };
    // The game window is the application's only window: minimising it both collapses the
    // window and hides the application (a full-screen game then gives the desktop its display
    // mode back), and restoring it does both in reverse. Shown and hidden notices follow the
    // platform's own calls and mean nothing here.
    if (window.event == SDL_WINDOWEVENT_MINIMIZED) {
        push(TSystemEvent::kWindowCollapsed);
        push(TSystemEvent::kAppHidden);
    } else if (window.event == SDL_WINDOWEVENT_RESTORED) {
        push(TSystemEvent::kAppShown);
        push(TSystemEvent::kWindowExpanded);
    } else {
        push(WindowEventKind(window.event));
    }
}

TSystemEvent MouseButton(SDL_MouseButtonEvent const& button) {
    TSystemEvent e;
    e.kind = button.type == SDL_MOUSEBUTTONDOWN ? TSystemEvent::kMouseDown : TSystemEvent::kMouseUp;
    e.button = ButtonNumber(button.button);
    e.x = button.x;
    e.y = button.y;
    return e;
}

}  // namespace

int32_t TSdlEventSource::ModifierBits(SDL_Keymod mod) {
    int32_t bits = 0;
    if (mod & KMOD_LSHIFT) bits |= 1;
    if (mod & KMOD_LCTRL) bits |= 2;
    if (mod & KMOD_LALT) bits |= 4;
    return bits;
}

uint8_t TSdlEventSource::KeyCharacter(SDL_Keysym const& key) {
    for (TFunctionKey const& f : kFunctionKeys)
        if (f.sym == key.sym) return TSystemEvent::kFunctionKeyChar;
    if (uint8_t special = SpecialKeyCharacter(key.sym)) return special;
    if (key.sym <= 0 || key.sym > 255) return 0;
    uint8_t c = static_cast<uint8_t>(key.sym);
    bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
    if (upper && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    return c;
}

int32_t TSdlEventSource::KeyNumber(SDL_Keysym const& key) {
    for (TFunctionKey const& f : kFunctionKeys)
        if (f.sym == key.sym) return f.keyNumber;
    return key.scancode;
}

void TSdlEventSource::Convert(SDL_Event const& sdl, uint32_t gameWindowId, std::deque<TSystemEvent>& out) {
    switch (sdl.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: ConvertKey(sdl.key, out); break;
        case SDL_TEXTINPUT: ConvertText(sdl.text.text, out); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: out.push_back(MouseButton(sdl.button)); break;
        case SDL_MOUSEMOTION: {
            TSystemEvent e;
            e.kind = sdl.motion.state ? TSystemEvent::kMouseDragged : TSystemEvent::kMouseMoved;
            e.x = sdl.motion.x;
            e.y = sdl.motion.y;
            out.push_back(e);
            break;
        }
        case SDL_MOUSEWHEEL: ConvertWheel(sdl.wheel, out); break;
        case SDL_WINDOWEVENT: ConvertWindow(sdl.window, gameWindowId, out); break;
        case SDL_QUIT: out.push_back(TSystemEvent{TSystemEvent::kQuitRequest}); break;
        default: out.push_back(TSystemEvent{TSystemEvent::kOther}); break;
    }
}

void TSdlEventSource::SetMoviePump(void (*pump)()) { gFocus.pump = pump; }

// The game window is hidden while a movie window stands in its place: the window system's
// notices of that (a minimised, then restored window) are not the player's doing.
bool TSdlEventSource::IsOwnHideOrShow(TSystemEvent const& event) {
    if (!gFocus.pump || !event.forGameWindow) return false;
    switch (event.kind) {
        case TSystemEvent::kWindowCollapsed: case TSystemEvent::kWindowExpanded:
        case TSystemEvent::kAppHidden: case TSystemEvent::kAppShown: return true;
        default: return false;
    }
}

void TSdlEventSource::SetMovieFocus(bool focused) { gFocus.movie = focused; }

void TSdlEventSource::HandFocusToGame() {
    gFocus.movie = false;
    gFocus.game = true;
}

bool TSdlEventSource::TakeFocusChange(TSystemEvent* event) {
    bool active = gFocus.game || gFocus.movie;
    if (active == mActive) return false;
    mActive = active;
    *event = TSystemEvent{active ? TSystemEvent::kAppActivated : TSystemEvent::kAppDeactivated};
    event->forGameWindow = true;
    return true;
}

// SDL cannot wait on the movie window's toolkit as well: the wait polls both in short steps.
TEventHost::EWaitResult TSdlEventSource::WaitPumping(unsigned timeoutMs, SDL_Event* sdl) {
    uint32_t start = SDL_GetTicks();
    for (;;) {
        if (gFocus.pump) gFocus.pump();
        if (SDL_PollEvent(sdl)) return TEventHost::kGotEvent;
        if (!gFocus.pump) return SDL_WaitEventTimeout(sdl, static_cast<int>(timeoutMs)) ? TEventHost::kGotEvent
                                                                                        : TEventHost::kTimedOut;
        uint32_t waited = SDL_GetTicks() - start;
        if (waited >= timeoutMs) return TEventHost::kTimedOut;
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(kPumpStepMs, timeoutMs - waited)));
    }
}

TEventHost::EWaitResult TSdlEventSource::Wait(unsigned timeoutMs, TSystemEvent* event) {
    for (;;) {
        if (mPending.empty()) {
            if (!SDL_WasInit(SDL_INIT_EVENTS)) return TEventHost::kWaitFailed;
            // A focus change of the movie window comes as an activation event of its own.
            if (TakeFocusChange(event)) return TEventHost::kGotEvent;
            SDL_Event sdl;
            if (WaitPumping(timeoutMs, &sdl) != TEventHost::kGotEvent)
                return TakeFocusChange(event) ? TEventHost::kGotEvent : TEventHost::kTimedOut;
            Convert(sdl, mGameWindowId, mPending);
        }
        *event = mPending.front();
        mPending.pop_front();
        if (IsOwnHideOrShow(*event)) continue;
        bool activation = event->kind == TSystemEvent::kAppActivated || event->kind == TSystemEvent::kAppDeactivated;
        if (!activation) return TEventHost::kGotEvent;
        if (event->forGameWindow) gFocus.game = event->kind == TSystemEvent::kAppActivated;
        if (TakeFocusChange(event)) return TEventHost::kGotEvent;
    }
}
