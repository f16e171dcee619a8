// TEvent: one platform event as handed out by TPlatform::GetEvent and consumed by the game's
// main loop and the window manager.
#pragma once

#include <cstdint>

struct TEvent {
    enum EType : int32_t {
        kIdle = 1,
        // Never made by the platform; the window manager drops it before anything else.
        kIgnored = 2,
        kCloseRequest = 3,
        kQuit = 4,
        kMouseDown = 5,
        kOtherMouse = 6,
        kMouseUp = 7,
        kMouseMove = 8,
        kMouseLeave = 9,
        // The pointer rests over a window; routed like the other mouse events.
        kMouseHover = 10,
        kKeyDown = 11,
        kKeyUp = 12,
        kChar = 13,
        kUnicodeChar = 14,
        kRedraw = 15,
        // Drops the render target of the window manager's cached layer pass.
        kReleaseScreenTarget = 17,
        kActivate = 18,
        kFullscreenToggle = 19,
    };
    // True for the types that carry a pointer position routed to the window under it.
    static constexpr bool IsMouseType(int32_t type) {
        return type == kMouseDown || type == kOtherMouse || type == kMouseUp || type == kMouseMove ||
               type == kMouseHover;
    }
    // Codes of type 6.
    enum EOtherMouseCode : int32_t {
        kRightUp = 0,
        kRightDown = 1,
        kMiddleUp = 2,
        kMiddleDown = 3,
        kWheelHorizontalPositive = 4,
        kWheelHorizontalNegative = 5,
        kWheelVerticalPositive = 6,
        kWheelVerticalNegative = 7,
    };
    // Key codes of type 11 and 12: the system's character codes of these keys. The function
    // keys from F5 on also give kPaste.
    static constexpr int32_t kLeft = 28;
    static constexpr int32_t kRight = 29;
    static constexpr int32_t kUp = 30;
    static constexpr int32_t kDown = 31;
    static constexpr int32_t kEnter = 13;
    static constexpr int32_t kEscape = 27;
    static constexpr int32_t kDelete = 127;
    static constexpr int32_t kPaste = 0;
    // Modifier bits.
    enum EModifier : int32_t { kShift = 1, kControl = 2, kOption = 4 };

    int32_t type = 0;
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t modifiers = 0;
};
