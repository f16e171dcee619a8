// The game's start-up and main loop: the configuration filled before the platform exists, the
// set-up Main does once the window is there, and the per-turn handling of platform events
// (mouse-button record, movie scheduler, quit, close request, activation, full-screen toggle).
#pragma once

#include <functional>

#include "events/event.h"

class TPlatform;

// The address of the privacy-policy page "LaunchPrivacyPolicy" opens.
extern char const* const kPrivacyPolicyURL;

// Fills the engine's configuration before any platform object exists.
void TinderloftInit();

// The engine's entry into the game: runs the whole game and returns when it ends.
void Main(TPlatform* platform, char const* commandLine);

// The game's window classes (the window-class registry, then the widgets the game names
// itself) as window types of the manager.
class TWindowManager;
void RegisterGameWindowTypes(TWindowManager* manager);

struct lua_State;
class str;

// Opens a dialog as the game's own modal window (a zrModalWindow named name) on the window
// manager's modal stack; its id as eight hexadecimal characters padded with spaces, "" without
// a window manager. Scripts call it as "PushModal".
str zrPushModal(str name);

// Prepares the window manager's script state: the game's Lua environment, and "PushModal"
// replaced by zrPushModal so that every dialog closes through its transition.
void SetUpLua(lua_State* L);

// The game's free functions visible to scripts, as globals of the given state.
void RegisterMainLuaGlobals(lua_State* L);

// For headless runs the loop may stop by itself after a number of idle events: the value of
// the environment variable "TINDERLOFT_DEMO_FRAMES" when it is a whole number >= 0, else -1.
int DemoFramesFromEnvironment();

// One turn after another of the main loop. Delivery to the window manager and running a script
// are hooks so the handling can be exercised without a platform.
class tMainLoop {
public:
    struct tHooks {
        std::function<void(TEvent*)> deliver;           // the window manager's HandleEvent
        std::function<void(char const*)> runScript;     // the window manager's script
    };

    tMainLoop();  // hooks on the platform's window manager
    explicit tMainLoop(tHooks hooks);

    // The loop ends with the given idle event (0 and 1: the first); -1: no limit.
    void SetDemoFrames(int frames) { m_DemoFramesLeft = frames; }

    // Before the next event is taken: the mouse-button record from the previous turn's event,
    // then the movie scheduler.
    void BeginTurn();
    // Handles the event taken this turn; false once the loop is to end: on the quit event,
    // which is not delivered, or after the demo frames.
    bool HandleEvent(TEvent* event);

    bool IsActive() const { return m_Active; }

private:
    void OnCloseRequest();
    // False when the event is dropped.
    bool UpdateActive(TEvent const& event);
    void PauseCheck();

    tHooks m_Hooks;
    int32_t m_PreviousType = 0;
    bool m_Active = true;
    int m_DemoFramesLeft = -1;
};

// What the loop's end tears down: settings and the session's metrics.
void EndGame();
