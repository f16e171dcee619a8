// The translation of neutral system events into TEvent records.
#include "events/eventtranslator.h"

// Maps one system event to game records and host side effects. Translate samples the modifiers
// once, picks a handler by event kind and adds an idle record when the handler appended none, so
// handlers may simply return. Because the poll takes records from the back of the queue, a handler
// appends first what the game should see last. Close requests travel as a flag in the shared state
// instead of as a record. The keyboard mode decides whether characters come from key events or
// from text input.
bool gbOrblintUnicode = false;
bool gbQMUnicode = false;
bool gbFlashPlaying = false;

namespace {

int32_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
// Reads the low byte as signed, so codes above 127 become negative: 233 gives -23.
int32_t SignedByte(int32_t c) { return static_cast<int8_t>(static_cast<uint8_t>(c)); }

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u < 0xD800 + 1024; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u < 0xDC00 + 1024; }

// What a function key gives: the letters p to s for F1 to F4, 0 for every other one.
int32_t FunctionKeyCode(int32_t keyNumber) {
    switch (keyNumber) {
        case TSystemEvent::kKeyF1: return 112;
        case TSystemEvent::kKeyF2: return 113;
        case TSystemEvent::kKeyF3: return 114;
        case TSystemEvent::kKeyF4: return 115;
        default: return 0;
    }
}

int32_t WheelCode(int32_t axis, int32_t delta) {
    if (axis == TSystemEvent::kAxisX)
        return delta >= 0 ? TEvent::kWheelHorizontalPositive : TEvent::kWheelHorizontalNegative;
    if (axis == TSystemEvent::kAxisY)
        return delta >= 0 ? TEvent::kWheelVerticalPositive : TEvent::kWheelVerticalNegative;
    return 0;
}

}  // namespace

// What the handlers of one Translate call share. The modifiers are sampled once, so all records of
// one event carry the same bits, and appended tells Translate whether an idle record is still
// owed.
struct TEventTranslator::TContext {
    TSystemEvent const& event;
    TEventHost& host;
    TEventState& state;
    int32_t modifiers;
    bool appended;

    void Append(int32_t type, int32_t code, int32_t x, int32_t y) {
        state.queue.push_back(TEvent{type, code, x, y, modifiers});
        appended = true;
    }
    void AppendAtEvent(int32_t type, int32_t code) { Append(type, code, event.x, event.y); }
    void AppendIdle() { Append(TEvent::kIdle, 0, 0, 0); }
};

TEventTranslator::EKeyboardMode TEventTranslator::ModeFromFlags(bool orblintUnicode, bool qmUnicode) {
    // The Unicode flag wins when both flags are set.
    if (qmUnicode) return kUnicode;
    return orblintUnicode ? kTextInput8Bit : kRaw8Bit;
}

void TEventTranslator::Translate(TSystemEvent const& event, TEventHost& host, TEventState& state) {
    TContext c{event, host, state, host.Modifiers(), false};
    switch (event.kind) {
        case TSystemEvent::kKeyDown:
        case TSystemEvent::kKeyRepeat: TranslateKeyDown(c); break;
        case TSystemEvent::kKeyUp: TranslateKeyUp(c); break;
        case TSystemEvent::kMouseDown:
        case TSystemEvent::kMouseUp:
        case TSystemEvent::kMouseMoved:
        case TSystemEvent::kMouseDragged:
        case TSystemEvent::kMouseEntered:
        case TSystemEvent::kMouseExited:
        case TSystemEvent::kMouseWheel: TranslateMouse(c); break;
        case TSystemEvent::kAppActivated:
        case TSystemEvent::kAppDeactivated:
        case TSystemEvent::kAppHidden:
        case TSystemEvent::kAppShown: TranslateApplication(c); break;
        case TSystemEvent::kWindowCollapsed:
        case TSystemEvent::kWindowExpanded:
        case TSystemEvent::kWindowClose:
        case TSystemEvent::kWindowBoundsChanged:
        case TSystemEvent::kWindowExposed: TranslateWindow(c); break;
        case TSystemEvent::kTextInput: TranslateText(c); break;
        // A system quit becomes a close request, not a quit event. This call still yields an idle
        // record, and the next GetEvent reports the close unless a quit event goes first.
        case TSystemEvent::kQuitRequest: state.closeRequested = true; break;
        default: break;
    }
    // Every system event yields a record, so the poll always has one to return.
    if (!c.appended) c.AppendIdle();
}

void TEventTranslator::TranslateKeyDown(TContext& c) {
    // The unfolded character is kept for the kChar record, while the key code uses the upper-case
    // form: "a" gives kChar 97 and kKeyDown 65.
    int32_t raw = c.event.character;
    int32_t character = Upper(c.event.character);
    if (character == TSystemEvent::kFunctionKeyChar) {
        character = FunctionKeyCode(c.event.keyNumber);
        // A function key has no text, and zero suppresses its kChar record below.
        raw = 0;
    }
    int32_t code = SignedByte(character);
    bool option = (c.modifiers & TEvent::kOption) != 0;
    if (code == TEvent::kEnter && option) {
        // While a movie plays the shortcut is swallowed: the mode stays as it is and the event
        // becomes idle.
        if (gbFlashPlaying) return;
        c.host.SetFullscreen(!c.host.IsFullscreen());
        c.Append(TEvent::kFullscreenToggle, 0, 0, 0);
    } else if (code == 112 && option) {
        // Code 112 can only mean F1 here, since a typed "p" has been folded to 80. No key record
        // follows, so the game sees just an idle event.
        c.host.ToggleHUD();
    } else if (mMode == kRaw8Bit) {
        // Appended before the key record, so the game receives kKeyDown first and the character on
        // the next call.
        if (raw != 0) c.AppendAtEvent(TEvent::kChar, SignedByte(raw));
        c.AppendAtEvent(TEvent::kKeyDown, code);
    }
    // Otherwise the character arrives as text input.
}

void TEventTranslator::TranslateKeyUp(TContext& c) {
    c.AppendAtEvent(TEvent::kKeyUp, SignedByte(Upper(c.event.character)));
}

void TEventTranslator::TranslateMouse(TContext& c) {
    int32_t button = c.event.button;
    // Held modifiers replace the physical button, and Control is tested before Option: a left
    // click with both held counts as a right click.
    if (c.modifiers & TEvent::kControl)
        button = TSystemEvent::kButtonRight;
    else if (c.modifiers & TEvent::kOption)
        button = TSystemEvent::kButtonMiddle;

    switch (c.event.kind) {
        case TSystemEvent::kMouseDown:
            if (button == TSystemEvent::kButtonLeft) c.AppendAtEvent(TEvent::kMouseDown, 0);
            else if (button == TSystemEvent::kButtonRight) c.AppendAtEvent(TEvent::kOtherMouse, TEvent::kRightDown);
            else if (button == TSystemEvent::kButtonMiddle) c.AppendAtEvent(TEvent::kOtherMouse, TEvent::kMiddleDown);
            break;
        case TSystemEvent::kMouseUp:
            // The move to the release point goes in first, so the release comes out before it.
            c.AppendAtEvent(TEvent::kMouseMove, 0);
            if (button == TSystemEvent::kButtonLeft) c.AppendAtEvent(TEvent::kMouseUp, 0);
            else if (button == TSystemEvent::kButtonRight) c.AppendAtEvent(TEvent::kOtherMouse, TEvent::kRightUp);
            else if (button == TSystemEvent::kButtonMiddle) c.AppendAtEvent(TEvent::kOtherMouse, TEvent::kMiddleUp);
            else c.AppendIdle();
            break;
        case TSystemEvent::kMouseMoved:
        case TSystemEvent::kMouseDragged:
            c.AppendAtEvent(TEvent::kMouseMove, 0);
            c.host.InvalidateScreen();
            break;
        case TSystemEvent::kMouseEntered:
            c.host.HideSystemCursorOverContent();
            break;
        case TSystemEvent::kMouseExited:
            c.host.SetArrowCursor();
            c.host.ShowSystemCursorOutsideContent();
            c.AppendAtEvent(TEvent::kMouseLeave, 0);
            break;
        case TSystemEvent::kMouseWheel:
            c.AppendAtEvent(TEvent::kOtherMouse, WheelCode(c.event.wheelAxis, c.event.wheelDelta));
            break;
        default: break;
    }
}

void TEventTranslator::TranslateApplication(TContext& c) {
    bool fullscreen = c.host.IsFullscreen();
    switch (c.event.kind) {
        case TSystemEvent::kAppActivated:
            // Besides being reported to the game, this flag ends the background sleep that the
            // poll applies when idle.
            c.state.foreground = true;
            c.host.AppActivate(true);
            if (fullscreen) c.host.HideSystemCursorOverContent();
            c.Append(TEvent::kActivate, 1, 0, 0);
            break;
        case TSystemEvent::kAppDeactivated:
            c.state.foreground = false;
            c.host.AppActivate(false);
            if (fullscreen) c.host.HideApplication();
            c.Append(TEvent::kActivate, 0, 0, 0);
            break;
        case TSystemEvent::kAppHidden:
            if (fullscreen) {
                c.host.AppActivate(false);
                c.host.SwapDisplayMode();
                // Remembers that the display mode was swapped, so that kAppShown swaps it back
                // once and ignores a show that had no matching full-screen hide.
                mHiddenWhileFullscreen = true;
            }
            break;
        case TSystemEvent::kAppShown:
            if (fullscreen && mHiddenWhileFullscreen) {
                // Reverses the order used for hiding: the display mode returns before the
                // application is activated again.
                c.host.SwapDisplayMode();
                c.host.AppActivate(true);
                mHiddenWhileFullscreen = false;
            }
            break;
        default: break;
    }
}

void TEventTranslator::TranslateWindow(TContext& c) {
    // Events of other windows cause no side effect and come out as idle records.
    if (!c.event.forGameWindow) return;
    switch (c.event.kind) {
        case TSystemEvent::kWindowCollapsed:
            c.state.foreground = false;
            c.host.AppActivate(false);
            c.host.ShowSystemCursorOutsideContent();
            c.Append(TEvent::kActivate, 0, 0, 0);
            break;
        case TSystemEvent::kWindowExpanded:
            c.state.foreground = true;
            c.host.AppActivate(true);
            c.Append(TEvent::kActivate, 1, 0, 0);
            break;
        // Only the flag is set; the poll later turns it into a kCloseRequest record and notifies
        // the host.
        case TSystemEvent::kWindowClose: c.state.closeRequested = true; break;
        case TSystemEvent::kWindowBoundsChanged: c.host.BuildMouseTracker(); break;
        // The window system keeps no copy of the picture: the next frame draws it whole.
        case TSystemEvent::kWindowExposed: c.host.InvalidateScreen(); break;
        default: break;
    }
}

void TEventTranslator::TranslateText(TContext& c) {
    uint32_t unit = c.event.textUnit;
    if (mMode == kUnicode) {
        TranslateUnicodeUnit(c, unit);
    } else if (mMode == kTextInput8Bit) {
        // Units that do not fit in one byte become a question mark: 0x20AC gives 63, while 233
        // stays 233.
        int32_t character = unit < 256 ? static_cast<int32_t>(unit) : '?';
        c.Append(TEvent::kChar, character, 0, 0);
        // The key code is folded and signed as for a raw key press, so character 233 has key code
        // -23. Being appended last, it reaches the game before the character.
        c.Append(TEvent::kKeyDown, SignedByte(Upper(static_cast<uint8_t>(character))), 0, 0);
    }
    // In raw 8-bit mode no text-input handler exists: the event is idle.
}

void TEventTranslator::TranslateUnicodeUnit(TContext& c, uint32_t unit) {
    // The first half of a pair is only stored, and the event yields an idle record; the character
    // follows with the low half.
    if (IsHighSurrogate(unit)) {
        mPendingHighSurrogate = static_cast<uint16_t>(unit);
        return;
    }
    if (!IsLowSurrogate(unit)) {
        c.Append(TEvent::kUnicodeChar, static_cast<int32_t>(unit), 0, 0);
        // Only ASCII characters also produce a key press: "a" gives kUnicodeChar 97 and kKeyDown
        // 65, with the key press delivered first.
        if (unit <= 127) c.Append(TEvent::kKeyDown, Upper(static_cast<uint8_t>(unit)), 0, 0);
        return;
    }
    if (mPendingHighSurrogate != 0) {
        // Each half carries ten bits above its base. For 0xD83D and 0xDE00 this is 0x10000 + 0x3D
        // * 0x400 + 0x200 = 0x1F600.
        unit = 0x10000 + (mPendingHighSurrogate - 0xD800u) * 0x400 + (unit - 0xDC00u);
        mPendingHighSurrogate = 0;
    }
    // A low surrogate with no stored high half is passed on unchanged.
    c.Append(TEvent::kUnicodeChar, static_cast<int32_t>(unit), 0, 0);
}
