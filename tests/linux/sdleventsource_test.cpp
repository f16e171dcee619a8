// SDL events become neutral system events, and through the real SDL queue become the game's
// records.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <deque>
#include <vector>

#include "linux/platformdata.h"
#include "platformfixture.h"
#include "linux/sdleventsource.h"

namespace {

std::deque<TSystemEvent> Convert(SDL_Event const& e, uint32_t gameWindow = 7) {
    std::deque<TSystemEvent> out;
    TSdlEventSource::Convert(e, gameWindow, out);
    return out;
}

SDL_Event Button(uint32_t type, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(SdlEventSource, ButtonsAreNumberedLeftRightMiddle) {
    struct Case { uint8_t sdl; int32_t button; };
    for (Case c : {Case{SDL_BUTTON_LEFT, 1}, Case{SDL_BUTTON_RIGHT, 2}, Case{SDL_BUTTON_MIDDLE, 3},
                   Case{SDL_BUTTON_X1, 4}}) {
        auto out = Convert(Button(SDL_MOUSEBUTTONUP, c.sdl, 12, 34));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, TSystemEvent::kMouseUp);
        EXPECT_EQ(out[0].button, c.button);
        EXPECT_EQ(out[0].x, 12);
        EXPECT_EQ(out[0].y, 34);
    }
}

TEST(SdlEventSource, TextBecomesUtf16UnitsOneEach) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    strcpy(e.text.text, "a\xc3\xa9\xf0\x9f\x98\x80");  // a, e acute, U+1F600
    auto out = Convert(e);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].textUnit, 'a');
    EXPECT_EQ(out[1].textUnit, 0xE9);
    EXPECT_EQ(out[2].textUnit, 0xD83D);
    EXPECT_EQ(out[3].textUnit, 0xDE00);
    // Damaged text is skipped and still gives one record.
    strcpy(e.text.text, "\xff\xc3");
    out = Convert(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, TSystemEvent::kOther);
}

TEST(SdlEventSource, WheelOnBothAxesGivesTwoEvents) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = -1;
    e.wheel.y = 2;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    auto out = Convert(e);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].wheelAxis, TSystemEvent::kAxisY);
    EXPECT_EQ(out[0].wheelDelta, -2);
    EXPECT_EQ(out[1].wheelAxis, TSystemEvent::kAxisX);
    EXPECT_EQ(out[1].wheelDelta, 1);
}

TEST(SdlEventSource, KeysCarryTheirCharacterAndKeyNumber) {
    struct Case { SDL_Keycode sym; uint16_t mod; uint8_t character; int32_t keyNumber; };
    for (Case c : {Case{SDLK_a, 0, 'a', -1}, Case{SDLK_a, KMOD_LSHIFT, 'A', -1},
                   Case{SDLK_a, KMOD_CAPS | KMOD_LSHIFT, 'a', -1}, Case{SDLK_RETURN, 0, 13, -1},
                   Case{SDLK_ESCAPE, 0, 27, -1}, Case{SDLK_DELETE, 0, 127, -1},
                   Case{SDLK_LEFT, 0, 28, -1}, Case{SDLK_DOWN, 0, 31, -1},
                   Case{SDLK_F1, 0, 16, 122}, Case{SDLK_F2, 0, 16, 120}, Case{SDLK_F3, 0, 16, 99},
                   Case{SDLK_F4, 0, 16, 118}, Case{SDLK_F5, 0, 16, 96}}) {
        SDL_Keysym key{};
        key.sym = c.sym;
        key.mod = c.mod;
        EXPECT_EQ(TSdlEventSource::KeyCharacter(key), c.character) << c.sym;
        if (c.keyNumber >= 0) {
            EXPECT_EQ(TSdlEventSource::KeyNumber(key), c.keyNumber) << c.sym;
        }
    }
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LCTRL;
    EXPECT_EQ(Convert(e)[0].kind, TSystemEvent::kModifiersChanged);
    e.key.keysym.sym = SDLK_b;
    e.key.repeat = 1;
    EXPECT_EQ(Convert(e)[0].kind, TSystemEvent::kKeyRepeat);
}

// Keys of control characters come with the text input SDL leaves out; printable keys get
// their text from SDL itself, and a release has none. Alt+Enter is the full-screen switch, not
// an Enter that would press a dialog's default button.
TEST(SdlEventSource, ControlCharacterKeysAlsoArriveAsText) {
    struct Case { SDL_Keycode sym; uint32_t type; size_t events; uint16_t mod = KMOD_NONE; };
    for (Case c : {Case{SDLK_ESCAPE, SDL_KEYDOWN, 2}, Case{SDLK_RETURN, SDL_KEYDOWN, 2},
                   Case{SDLK_BACKSPACE, SDL_KEYDOWN, 2}, Case{SDLK_LEFT, SDL_KEYDOWN, 2},
                   Case{SDLK_a, SDL_KEYDOWN, 1}, Case{SDLK_F1, SDL_KEYDOWN, 1}, Case{SDLK_ESCAPE, SDL_KEYUP, 1},
                   Case{SDLK_RETURN, SDL_KEYDOWN, 1, KMOD_LALT}, Case{SDLK_KP_ENTER, SDL_KEYDOWN, 1, KMOD_LALT},
                   Case{SDLK_ESCAPE, SDL_KEYDOWN, 2, KMOD_LALT}}) {
        SDL_Event e{};
        e.type = c.type;
        e.key.type = c.type;
        e.key.keysym.sym = c.sym;
        e.key.keysym.mod = c.mod;
        std::deque<TSystemEvent> out = Convert(e);
        ASSERT_EQ(out.size(), c.events) << c.sym;
        if (c.events == 2) {
            EXPECT_EQ(out[1].kind, TSystemEvent::kTextInput);
            EXPECT_EQ(out[1].textUnit, out[0].character);
        }
    }
}

TEST(SdlEventSource, LeftHandModifiersOnly) {
    EXPECT_EQ(TSdlEventSource::ModifierBits(KMOD_LSHIFT), 1);
    EXPECT_EQ(TSdlEventSource::ModifierBits(KMOD_LCTRL), 2);
    EXPECT_EQ(TSdlEventSource::ModifierBits(KMOD_LALT), 4);
    EXPECT_EQ(TSdlEventSource::ModifierBits(SDL_Keymod(KMOD_RSHIFT | KMOD_RCTRL | KMOD_RALT | KMOD_LGUI)), 0);
}

TEST(SdlEventSource, WindowEventsKnowTheirWindow) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = 7;
    EXPECT_EQ(Convert(e)[0].kind, TSystemEvent::kWindowClose);
    EXPECT_TRUE(Convert(e)[0].forGameWindow);
    e.window.windowID = 8;
    EXPECT_FALSE(Convert(e)[0].forGameWindow);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(Convert(e)[0].kind, TSystemEvent::kAppDeactivated);
    e.window.event = SDL_WINDOWEVENT_SHOWN;
    EXPECT_EQ(Convert(e)[0].kind, TSystemEvent::kOther);
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_EQ(Convert(e)[0].kind, TSystemEvent::kWindowExposed);
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    auto minimised = Convert(e);
    ASSERT_EQ(minimised.size(), 2u);
    EXPECT_EQ(minimised[0].kind, TSystemEvent::kWindowCollapsed);
    EXPECT_EQ(minimised[1].kind, TSystemEvent::kAppHidden);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    auto restored = Convert(e);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].kind, TSystemEvent::kAppShown);
    EXPECT_EQ(restored[1].kind, TSystemEvent::kWindowExpanded);
    e.type = SDL_QUIT;
    EXPECT_EQ(Convert(e)[0].kind, TSystemEvent::kQuitRequest);
}

// Through SDL's own queue: a click, and a close button together with a quit signal.
std::vector<TEvent> gRecords;

void PushingMain(TPlatform* platform, char const*) {
    platform->SetDisplay(64, 48, false);
    TEvent e;
    // The window's own events (shown, the pointer moved to its centre) are not looked at.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6);
    SDL_Event up = Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 7, 8);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = platform->GetData()->mWindow.GetId();
    SDL_PushEvent(&close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    for (int i = 0; i < 9; ++i) {
        platform->GetEvent(&e);
        gRecords.push_back(e);
    }
}

using SdlQueue = PlatformFixture;

TEST_F(SdlQueue, ClickAndCloseRequestsComeThroughSdl) {
    gRecords.clear();
    Run({}, PushingMain);
    std::vector<int32_t> types;
    for (TEvent const& e : gRecords) types.push_back(e.type);
    // down, up, its move, the close box (idle, then the request), the quit signal (idle, then
    // its own request), then nothing more.
    EXPECT_EQ(types, (std::vector<int32_t>{5, 7, 8, 1, 3, 1, 3, 1, 1}));
    EXPECT_EQ(gRecords[0].x, 5);
    EXPECT_EQ(gRecords[2].x, 7);
    EXPECT_EQ(gRecords[2].y, 8);
}

}  // namespace

namespace {

std::vector<int32_t> gTypes;
int gSignal = 0;

void SignalledMain(TPlatform* platform, char const*) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    raise(gSignal);
    TEvent e;
    for (int i = 0; i < 20; ++i) {
        platform->GetEvent(&e);
        gTypes.push_back(e.type);
    }
}

// The signals that end a program are the quit event, as a confirmed Quit is, never a close
// request that asks; the first record after the signal is the quit.
TEST_F(SdlQueue, EndingSignalsAreTheQuitEventNotACloseRequest) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        gTypes.clear();
        gSignal = signal;
        Run({}, SignalledMain);
        ASSERT_FALSE(gTypes.empty());
        EXPECT_EQ(gTypes[0], TEvent::kQuit) << strsignal(signal);
        EXPECT_EQ(std::count(gTypes.begin(), gTypes.end(), TEvent::kQuit), 1) << strsignal(signal);
        EXPECT_EQ(std::count(gTypes.begin(), gTypes.end(), TEvent::kCloseRequest), 0) << strsignal(signal);
    }
    // The platform is gone: the handlers it installed are too.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace

#include "windows/windowmanager.h"
#include "windows/windowscriptlink.h"

namespace {

class CountingScript : public TWindowScriptLink {
public:
    void AddWindowType(str const&, intptr_t) override {}
    bool EnableStringTable(bool) override { return false; }
    void PushWindow(TWindow*) override {}
    void PopWindow() override {}
    void NewModalWindow(TWindow*) override {}
    bool OnMessage(TMessage*, TLuaFunction*) override { return false; }
    void Resume() override {}
    void DoLuaString(str const&) override {}
    lua_State* GetLuaState() override { return nullptr; }
    TTask* GetTask() override { return nullptr; }
    void CloseRequested() override { ++closeRequests; }
    int closeRequests = 0;
};

CountingScript* gScript = nullptr;
std::vector<int32_t> gCloseTypes;

void CloseBoxMain(TPlatform* platform, char const*) {
    platform->SetDisplay(64, 48, false);
    platform->GetWindowManager()->AttachWindowScript(gScript);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = platform->GetData()->mWindow.GetId();
    SDL_PushEvent(&close);
    TEvent e;
    for (int i = 0; i < 4; ++i) {
        platform->GetEvent(&e);
        gCloseTypes.push_back(e.type);
    }
    platform->GetWindowManager()->AttachWindowScript(nullptr);
}

TEST_F(SdlQueue, CloseBoxTellsTheWindowScriptOnceBeforeTheCloseEvent) {
    CountingScript script;
    gScript = &script;
    gCloseTypes.clear();
    Run({}, CloseBoxMain);
    EXPECT_EQ(gCloseTypes, (std::vector<int32_t>{1, 3, 1, 1}));
    EXPECT_EQ(script.closeRequests, 1);
}

}  // namespace

namespace {

struct UnfocusedClose {
    std::vector<TEvent> records;
    bool hiddenBefore = false, shownAfter = false;
};
UnfocusedClose gUnfocused;

// The window lost the focus and was put away (as a full-screen game hides itself); the close
// button's request still reaches the game as a close request, and the window comes back so the
// question it asks can be seen.
void UnfocusedCloseMain(TPlatform* platform, char const*) {
    platform->SetDisplay(64, 48, false);
    SDL_Window* window = platform->GetData()->mWindow.GetSdlWindow();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    TEvent e;
    platform->GetEvent(&e);
    gUnfocused.records.push_back(e);
    SDL_HideWindow(window);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    gUnfocused.hiddenBefore = (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    for (int i = 0; i < 3; ++i) {
        platform->GetEvent(&e);
        gUnfocused.records.push_back(e);
    }
    gUnfocused.shownAfter = (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

TEST_F(SdlQueue, CloseButtonOfAnUnfocusedPutAwayWindowReachesTheGameAndBringsItBack) {
    gUnfocused = UnfocusedClose();
    Run({}, UnfocusedCloseMain);
    ASSERT_EQ(gUnfocused.records.size(), 4u);
    EXPECT_EQ(gUnfocused.records[0].type, TEvent::kActivate);
    EXPECT_EQ(gUnfocused.records[0].code, 0);
    EXPECT_EQ(gUnfocused.records[2].type, TEvent::kCloseRequest);
    EXPECT_TRUE(gUnfocused.hiddenBefore);
    EXPECT_TRUE(gUnfocused.shownAfter);
}

}  // namespace

namespace {

std::vector<std::pair<int32_t, int32_t>> gActivations;  // type 18 records: their codes, in order
int gPumped = 0;

void CountPump() { ++gPumped; }

SDL_Event GameWindowEvent(TPlatform* platform, uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = platform->GetData()->mWindow.GetId();
    return e;
}

void TakeActivations(TPlatform* platform, int turns) {
    TEvent e;
    for (int i = 0; i < turns; ++i) {
        platform->GetEvent(&e);
        if (e.type == TEvent::kActivate) gActivations.push_back({e.type, e.code});
    }
}

// A movie window stands in for the hidden game window: the game window's loss of the focus and
// its minimising are not the player leaving, the movie window's are; when the movie window
// closes, the focus is the game window's again.
void MovieFocusMain(TPlatform* platform, char const*) {
    platform->SetDisplay(64, 48, false);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    TSdlEventSource::SetMoviePump(CountPump);
    TSdlEventSource::SetMovieFocus(true);
    for (uint8_t what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        SDL_Event e = GameWindowEvent(platform, what);
        SDL_PushEvent(&e);
    }
    TakeActivations(platform, 6);
    gActivations.push_back({0, platform->IsForeground()});
    TSdlEventSource::SetMovieFocus(false);  // the player went to another program
    TakeActivations(platform, 3);
    TSdlEventSource::SetMoviePump(nullptr);
    TSdlEventSource::HandFocusToGame();
    TakeActivations(platform, 3);
    gActivations.push_back({0, platform->IsForeground()});
}

using MovieFocus = PlatformFixture;

TEST_F(MovieFocus, TheMovieWindowsFocusKeepsTheGameActive) {
    gActivations.clear();
    gPumped = 0;
    Run({}, MovieFocusMain);
    EXPECT_EQ(gActivations, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {18, 0}, {18, 1}, {0, 1}}))
        << "still active while the movie window has the focus, inactive once it lost it, active "
           "again with the game window";
    EXPECT_GT(gPumped, 0) << "the wait drives the movie window's toolkit";
}

}  // namespace
