// A scripted event host: system events come from a list, side effects are counted.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "events/eventhost.h"

// The side effects go into one list in call order, so a test can compare whole sequences. Sleeps
// are kept apart in their own list and never disturb such a comparison.
class TFakeEventHost : public TEventHost {
public:
    std::deque<TSystemEvent> pending;
    std::vector<unsigned> sleeps;
    std::vector<std::string> calls;
    int32_t modifiers = 0;
    bool fullscreen = false;
    // Independent of fullscreen: SetFullscreen does not change it, so a test sets it by hand.
    bool displayFullscreen = false;

    int32_t Modifiers() override { return modifiers; }
    EWaitResult WaitSystemEvent(unsigned timeoutMs, TSystemEvent* event) override {
        // Returns at once whatever the timeout, so tests never wait in real time. An empty list
        // counts as a time-out and leaves *event unwritten.
        if (pending.empty()) return kTimedOut;
        *event = pending.front();
        pending.pop_front();
        return kGotEvent;
    }
    void Sleep(unsigned ms) override { sleeps.push_back(ms); }
    bool IsFullscreen() override { return fullscreen; }
    bool IsDisplayFullscreen() override { return displayFullscreen; }
    bool SetFullscreen(bool on) override {
        calls.push_back(on ? "SetFullscreen(1)" : "SetFullscreen(0)");
        // Stored so that the next IsFullscreen sees the change; toggling twice goes there and
        // back.
        fullscreen = on;
        return true;
    }
    void SwapDisplayMode() override { calls.push_back("SwapDisplayMode"); }
    void BringWindowToFront() override { calls.push_back("BringWindowToFront"); }
    void HideApplication() override { calls.push_back("HideApplication"); }
    void BuildMouseTracker() override { calls.push_back("BuildMouseTracker"); }
    void HideSystemCursorOverContent() override { calls.push_back("HideCursor"); }
    void ShowSystemCursorOutsideContent() override { calls.push_back("ShowCursor"); }
    void ToggleHUD() override { calls.push_back("ToggleHUD"); }
    void InvalidateScreen() override { calls.push_back("InvalidateScreen"); }
    void AppActivate(bool active) override { calls.push_back(active ? "AppActivate(1)" : "AppActivate(0)"); }
    void NotifyCloseRequested() override { calls.push_back("CloseRequested"); }
    void RunIdleTasks() override { calls.push_back("IdleTasks"); }
    void HandleSoundNotifications() override { calls.push_back("Sound"); }
};

inline TSystemEvent Key(int32_t kind, uint8_t character, int32_t keyNumber = 0) {
    TSystemEvent e;
    e.kind = kind;
    e.character = character;
    e.keyNumber = keyNumber;
    // A fixed position with two different values, so that key records show whether x and y were
    // carried over and not swapped.
    e.x = 3;
    e.y = 4;
    return e;
}

inline TSystemEvent Mouse(int32_t kind, int32_t button, int32_t x, int32_t y) {
    TSystemEvent e;
    e.kind = kind;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

// Takes one UTF-16 unit; a character above 0xFFFF needs two calls, high half first.
inline TSystemEvent Text(uint16_t unit) {
    TSystemEvent e;
    e.kind = TSystemEvent::kTextInput;
    e.textUnit = unit;
    return e;
}

// Leaves all other fields at their defaults; a test for another window clears forGameWindow
// itself.
inline TSystemEvent Kind(int32_t kind) {
    TSystemEvent e;
    e.kind = kind;
    return e;
}
