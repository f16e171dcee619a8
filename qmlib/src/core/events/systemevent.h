// TSystemEvent: one desktop-system event in a neutral form, as the platform layer reads it from
// the window system. The event translation turns it into TEvent records; tests build these
// records by hand, so the translation runs without a display.
#pragma once

#include <cstdint>

struct TSystemEvent {
    enum EKind : int32_t {
        kUnknown = 0,
        // Keyboard: character and keyNumber are set, x and y hold the mouse position.
        kKeyDown,
        kKeyRepeat,
        kKeyUp,
        kModifiersChanged,
        // Mouse: x and y are the event's location in window coordinates.
        kMouseDown,
        kMouseUp,
        kMouseMoved,
        kMouseDragged,
        kMouseEntered,
        kMouseExited,
        kMouseWheel,
        // Application.
        kAppActivated,
        kAppDeactivated,
        kAppHidden,
        kAppShown,
        // Window; forGameWindow tells whether the event is about the game window.
        kWindowCollapsed,
        kWindowExpanded,
        kWindowClose,
        kWindowBoundsChanged,
        // The window's contents were lost (uncovered, restored) and must be drawn again.
        kWindowExposed,
        // One UTF-16 code unit of typed text.
        kTextInput,
        // The system asks the application to quit (a quit request from outside the window).
        kQuitRequest,
        // Anything else the system delivers (menu commands and the like).
        kOther,
    };
    enum EWheelAxis : int32_t { kAxisX = 0, kAxisY = 1 };
    enum EButton : int32_t { kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 3 };

    // The character code a function key produces.
    static constexpr uint8_t kFunctionKeyChar = 16;
    // Key numbers of the first function keys.
    enum EKeyNumber : int32_t { kKeyF1 = 122, kKeyF2 = 120, kKeyF3 = 99, kKeyF4 = 118 };

    int32_t kind = kUnknown;
    uint8_t character = 0;     // 8-bit character of a key event
    int32_t keyNumber = 0;     // virtual key number of a key event
    int32_t button = 0;        // mouse button number, EButton
    int32_t x = 0;             // mouse position in window coordinates
    int32_t y = 0;
    int32_t wheelAxis = kAxisY;
    int32_t wheelDelta = 0;    // signed; positive is away from the user
    uint16_t textUnit = 0;     // text input: one UTF-16 code unit
    bool forGameWindow = true;
};
