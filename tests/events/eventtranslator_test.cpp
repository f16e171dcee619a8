// The translation of system events into records, read back through the poll in the order the
// game receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "events/eventpoll.h"
#include "fakeeventhost.h"

namespace {

using Rec = std::tuple<int32_t, int32_t, int32_t, int32_t>;

class EventTranslation : public ::testing::Test {
protected:
    TFakeEventHost host;
    TEventPoll poll{host};

    // Feeds one system event and returns every record it gives, in the order GetEvent hands
    // them out.
    std::vector<Rec> Feed(TSystemEvent const& event) {
        // The queue must be empty and no quit or close pending on entry, since the first GetEvent
        // would hand those out before it reached this event.
        host.pending.push_back(event);
        std::vector<Rec> out;
        // The body runs at least once, so an event that produces no record comes back as the
        // single idle record {1, 0, 0, 0}. The loop ends on an empty queue, not on an idle record:
        // one poll more would time out, adding a false entry and the idle tasks to host.calls.
        do {
            TEvent e;
            poll.GetEvent(&e);
            out.emplace_back(e.type, e.code, e.x, e.y);
        } while (!poll.State().queue.empty());
        return out;
    }
    // The mode stays set for the rest of the test. Tests that never call this rely on the
    // translator starting in the raw mode.
    void SetMode(TEventTranslator::EKeyboardMode mode) { poll.Translator().SetKeyboardMode(mode); }
};

TEST_F(EventTranslation, LeftClickGivesDownThenReleaseBeforeItsMove) {
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseDown, 1, 10, 20)), (std::vector<Rec>{{5, 0, 10, 20}}));
    // A release gives two records, the button's own and a move (8) to the same point, in that
    // order.
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseUp, 1, 11, 21)),
              (std::vector<Rec>{{7, 0, 11, 21}, {8, 0, 11, 21}}));
}

TEST_F(EventTranslation, ModifiersChooseTheButton) {
    // Control turns a click of button 1 into type 6 records instead of 5 and 7, with code 1 for
    // the press and 0 for the release. The move that follows a release keeps code 0.
    host.modifiers = TEvent::kControl;
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseDown, 1, 5, 6)), (std::vector<Rec>{{6, 1, 5, 6}}));
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseUp, 1, 5, 6)), (std::vector<Rec>{{6, 0, 5, 6}, {8, 0, 5, 6}}));
    host.modifiers = TEvent::kOption;
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseDown, 1, 5, 6)), (std::vector<Rec>{{6, 3, 5, 6}}));
    // With Option still held, the release of button 2 gives code 2, one below the press code 3, as
    // 0 is one below 1 in the Control pair.
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseUp, 2, 5, 6)), (std::vector<Rec>{{6, 2, 5, 6}, {8, 0, 5, 6}}));
    host.modifiers = TEvent::kControl | TEvent::kOption;
    // With both modifiers held the press gets Control's code 1, not Option's 3.
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseDown, 3, 5, 6)), (std::vector<Rec>{{6, 1, 5, 6}}));
    host.modifiers = 0;
    // Button 4 has no record of its own, so its press is idle. Its release is idle too but still
    // brings the move, which does not depend on the button.
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseDown, 4, 5, 6)), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseUp, 4, 5, 6)), (std::vector<Rec>{{1, 0, 0, 0}, {8, 0, 5, 6}}));
}

TEST_F(EventTranslation, RecordsCarryTheLiveModifiers) {
    host.modifiers = TEvent::kShift;
    // Polled by hand because Feed drops the modifiers. Mouse() puts none in the event, so the
    // shift expected below can only come from the host.
    host.pending.push_back(Mouse(TSystemEvent::kMouseMoved, 0, 1, 2));
    TEvent e;
    poll.GetEvent(&e);
    EXPECT_EQ(e.type, 8);
    EXPECT_EQ(e.modifiers, TEvent::kShift);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"InvalidateScreen", "Sound"}));
}

TEST_F(EventTranslation, WheelCodesByAxisAndSign) {
    struct Case { int32_t axis, delta, code; };
    // Only the sign of the delta counts, not its size: 2 on the X axis gives one record with code
    // 4. A delta of 0 on that axis counts as positive, and an unknown axis (7) still gives a
    // record, with code 0.
    for (Case c : {Case{TSystemEvent::kAxisX, 0, 4}, Case{TSystemEvent::kAxisX, 2, 4},
                   Case{TSystemEvent::kAxisX, -1, 5}, Case{TSystemEvent::kAxisY, 1, 6},
                   Case{TSystemEvent::kAxisY, -3, 7}, Case{7, 1, 0}}) {
        TSystemEvent e = Mouse(TSystemEvent::kMouseWheel, 0, 8, 9);
        e.wheelAxis = c.axis;
        e.wheelDelta = c.delta;
        EXPECT_EQ(Feed(e), (std::vector<Rec>{{6, c.code, 8, 9}})) << c.axis << " " << c.delta;
    }
}

TEST_F(EventTranslation, EnterAndLeaveTheWindow) {
    // Entering gives the game nothing but an idle record; its effect is the hidden cursor. Leaving
    // gives a type 9 record whose position may lie outside the window, as -5 does here.
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseEntered, 0, 1, 1)), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_EQ(Feed(Mouse(TSystemEvent::kMouseExited, 0, -5, 7)), (std::vector<Rec>{{9, 0, -5, 7}}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"HideCursor", "Sound", "ShowCursor", "Sound"}));
}

TEST_F(EventTranslation, RawKeysGiveKeyDownBeforeCharacter) {
    struct Case { int32_t kind; uint8_t character; int32_t keyNumber; std::vector<Rec> out; };
    // For 'a' (97) the key record carries the upper-case 65 and the character record the 97; a
    // release has no character record. Character 16 marks a function key, whose press takes its
    // code from the key number (F1 is 112, F4 is 115, the unknown 96 gives 0) and has no
    // character, while its release keeps the plain 16. Character 200 is read as a signed byte, 200
    // - 256 = -56, in both records. Character 0 gives only the key record.
    std::vector<Case> cases = {
        {TSystemEvent::kKeyDown, 'a', 0, {{11, 65, 3, 4}, {13, 97, 3, 4}}},
        {TSystemEvent::kKeyRepeat, 'a', 0, {{11, 65, 3, 4}, {13, 97, 3, 4}}},
        {TSystemEvent::kKeyUp, 'a', 0, {{12, 65, 3, 4}}},
        {TSystemEvent::kKeyDown, 16, TSystemEvent::kKeyF1, {{11, 112, 3, 4}}},
        {TSystemEvent::kKeyDown, 16, TSystemEvent::kKeyF4, {{11, 115, 3, 4}}},
        {TSystemEvent::kKeyDown, 16, 96, {{11, 0, 3, 4}}},
        {TSystemEvent::kKeyUp, 16, TSystemEvent::kKeyF1, {{12, 16, 3, 4}}},
        {TSystemEvent::kKeyDown, 28, 0, {{11, TEvent::kLeft, 3, 4}, {13, 28, 3, 4}}},
        {TSystemEvent::kKeyDown, 200, 0, {{11, -56, 3, 4}, {13, -56, 3, 4}}},
        {TSystemEvent::kKeyDown, 0, 0, {{11, 0, 3, 4}}},
        {TSystemEvent::kModifiersChanged, 0, 0, {{1, 0, 0, 0}}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Feed(Key(c.kind, c.character, c.keyNumber)), c.out) << int(c.character);
}

TEST_F(EventTranslation, OptionEnterTogglesFullscreenUnlessAMoviePlays) {
    host.modifiers = TEvent::kOption;
    host.fullscreen = true;
    // The shortcut replaces the usual 11 and 13 records of Enter with a single type 19 record.
    EXPECT_EQ(Feed(Key(TSystemEvent::kKeyDown, 13)), (std::vector<Rec>{{19, 0, 0, 0}}));
    EXPECT_FALSE(host.fullscreen);
    // While this is set the key press is swallowed whole: no mode change, no key record, only the
    // sound pass. The flag is global and outlives the fixture, so it is reset below; EXPECT does
    // not leave the test on failure, so the reset is reached.
    gbFlashPlaying = true;
    EXPECT_EQ(Feed(Key(TSystemEvent::kKeyDown, 13)), (std::vector<Rec>{{1, 0, 0, 0}}));
    gbFlashPlaying = false;
    EXPECT_EQ(host.calls, (std::vector<std::string>{"SetFullscreen(0)", "Sound", "Sound"}));
}

TEST_F(EventTranslation, OptionF1TogglesTheStatisticsOverlay) {
    host.modifiers = TEvent::kOption;
    // Without Option the same key gives {11, 112}; here the press is used up by the overlay and
    // the game sees only an idle record.
    EXPECT_EQ(Feed(Key(TSystemEvent::kKeyDown, 16, TSystemEvent::kKeyF1)), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_EQ(host.calls.front(), "ToggleHUD");
}

TEST_F(EventTranslation, UnicodeModeTakesCharactersFromTextInput) {
    SetMode(TEventTranslator::kUnicode);
    // The raw press stays silent in this mode; otherwise the letter would arrive twice, once from
    // the key and once from the text input.
    EXPECT_EQ(Feed(Key(TSystemEvent::kKeyDown, 'a')), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_EQ(Feed(Text('a')), (std::vector<Rec>{{11, 65, 0, 0}, {14, 97, 0, 0}}));
    // 0xE9 gives its character record alone, without the key record that 'a' gets. Text events
    // carry no position here, hence the zeros, while the raw release below has Key()'s 3 and 4.
    EXPECT_EQ(Feed(Text(0xE9)), (std::vector<Rec>{{14, 0xE9, 0, 0}}));
    // A key release still comes from the raw key.
    EXPECT_EQ(Feed(Key(TSystemEvent::kKeyUp, 'a')), (std::vector<Rec>{{12, 65, 3, 4}}));
}

TEST_F(EventTranslation, SurrogatePairIsOneCharacter) {
    SetMode(TEventTranslator::kUnicode);
    // The high half is held back and gives no record. The low half completes it: 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(Feed(Text(0xD83D)), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_EQ(Feed(Text(0xDE00)), (std::vector<Rec>{{14, 0x1F600, 0, 0}}));
    // A lone low surrogate passes unchanged; the pending unit was used up.
    EXPECT_EQ(Feed(Text(0xDC01)), (std::vector<Rec>{{14, 0xDC01, 0, 0}}));
}

TEST_F(EventTranslation, TextInputEightBitModeReplacesWideCharacters) {
    SetMode(TEventTranslator::kTextInput8Bit);
    EXPECT_EQ(Feed(Text('b')), (std::vector<Rec>{{11, 66, 0, 0}, {13, 98, 0, 0}}));
    // The key record holds the byte as signed, 233 - 256 = -23, but the character record keeps
    // 233. In raw mode both records are signed. 0x263A does not fit in eight bits and becomes 63,
    // a question mark, in both.
    EXPECT_EQ(Feed(Text(0xE9)), (std::vector<Rec>{{11, -23, 0, 0}, {13, 0xE9, 0, 0}}));
    EXPECT_EQ(Feed(Text(0x263A)), (std::vector<Rec>{{11, 63, 0, 0}, {13, 63, 0, 0}}));
}

TEST_F(EventTranslation, RawModeIgnoresTextInput) {
    EXPECT_EQ(Feed(Text('a')), (std::vector<Rec>{{1, 0, 0, 0}}));
}

TEST_F(EventTranslation, KeyboardModeFromStartupFlags) {
    // The second flag decides for kUnicode by itself; the first matters only while the second is
    // false.
    EXPECT_EQ(TEventTranslator::ModeFromFlags(false, false), TEventTranslator::kRaw8Bit);
    EXPECT_EQ(TEventTranslator::ModeFromFlags(true, false), TEventTranslator::kTextInput8Bit);
    EXPECT_EQ(TEventTranslator::ModeFromFlags(false, true), TEventTranslator::kUnicode);
    EXPECT_EQ(TEventTranslator::ModeFromFlags(true, true), TEventTranslator::kUnicode);
}

TEST_F(EventTranslation, ActivationFollowsTheApplication) {
    EXPECT_EQ(Feed(Kind(TSystemEvent::kAppDeactivated)), (std::vector<Rec>{{18, 0, 0, 0}}));
    EXPECT_FALSE(poll.State().foreground);
    EXPECT_EQ(Feed(Kind(TSystemEvent::kAppActivated)), (std::vector<Rec>{{18, 1, 0, 0}}));
    EXPECT_TRUE(poll.State().foreground);
    // Collapsing and expanding the window give the same records and foreground changes as losing
    // and gaining activation. The call list below shows the one difference: collapsing also shows
    // the cursor.
    EXPECT_EQ(Feed(Kind(TSystemEvent::kWindowCollapsed)), (std::vector<Rec>{{18, 0, 0, 0}}));
    EXPECT_FALSE(poll.State().foreground);
    EXPECT_EQ(Feed(Kind(TSystemEvent::kWindowExpanded)), (std::vector<Rec>{{18, 1, 0, 0}}));
    EXPECT_TRUE(poll.State().foreground);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"AppActivate(0)", "Sound", "AppActivate(1)", "Sound",
                                                    "AppActivate(0)", "ShowCursor", "Sound",
                                                    "AppActivate(1)", "Sound"}));
}

TEST_F(EventTranslation, FullscreenApplicationHidesAndShows) {
    // Shown without having been hidden does nothing; outside full screen hiding does nothing.
    EXPECT_EQ(Feed(Kind(TSystemEvent::kAppHidden)), (std::vector<Rec>{{1, 0, 0, 0}}));
    host.fullscreen = true;
    Feed(Kind(TSystemEvent::kAppShown));
    // The first pass belongs to the hide in windowed mode, which left no mark, so the show in full
    // screen has nothing to undo.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"Sound", "Sound"}));
    host.calls.clear();
    Feed(Kind(TSystemEvent::kAppDeactivated));
    Feed(Kind(TSystemEvent::kAppHidden));
    Feed(Kind(TSystemEvent::kAppShown));
    Feed(Kind(TSystemEvent::kAppShown));
    Feed(Kind(TSystemEvent::kAppActivated));
    // The display mode is swapped once on hiding, after AppActivate(0), and once on the matching
    // show, before AppActivate(1). The second show makes only its sound pass because the first
    // used up the hidden state; a second swap would undo the first.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"AppActivate(0)", "HideApplication", "Sound",
                                        "AppActivate(0)", "SwapDisplayMode", "Sound",
                                        "SwapDisplayMode", "AppActivate(1)", "Sound", "Sound",
                                        "AppActivate(1)", "HideCursor", "Sound"}));
}

TEST_F(EventTranslation, WindowEventsOfOtherWindowsAreIdle) {
    TSystemEvent close = Kind(TSystemEvent::kWindowClose);
    close.forGameWindow = false;
    EXPECT_EQ(Feed(close), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_FALSE(poll.State().closeRequested);
    TSystemEvent collapse = Kind(TSystemEvent::kWindowCollapsed);
    collapse.forGameWindow = false;
    EXPECT_EQ(Feed(collapse), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_TRUE(poll.State().foreground);
    EXPECT_EQ(Feed(Kind(TSystemEvent::kWindowBoundsChanged)), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_EQ(host.calls.front(), "Sound");
    // Calls 0 and 1 are the sound passes of the two ignored events; an event that ends as an idle
    // record runs no idle tasks. Call 2 is therefore the first effect of the changed bounds.
    EXPECT_EQ(host.calls[2], "BuildMouseTracker");
}

// The window system keeps no copy of the game's picture: an uncovered window is drawn again.
TEST_F(EventTranslation, AnExposedWindowIsDrawnAgain) {
    EXPECT_EQ(Feed(Kind(TSystemEvent::kWindowExposed)), (std::vector<Rec>{{1, 0, 0, 0}}));
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "InvalidateScreen"), host.calls.end());
    TSystemEvent other = Kind(TSystemEvent::kWindowExposed);
    other.forGameWindow = false;
    // The first exposure left an InvalidateScreen in the list, which would make the search below
    // find it.
    host.calls.clear();
    Feed(other);
    EXPECT_EQ(std::find(host.calls.begin(), host.calls.end(), "InvalidateScreen"), host.calls.end());
}

TEST_F(EventTranslation, CloseBoxAndQuitRequestBecomeOneCloseEach) {
    for (int32_t kind : {int32_t(TSystemEvent::kWindowClose), int32_t(TSystemEvent::kQuitRequest)}) {
        // Both kinds only mark a close as pending. Feed watches the queue alone, so it stops at
        // the idle record, and the close (3) comes with the next poll. The idle record after that
        // shows the request was used up.
        EXPECT_EQ(Feed(Kind(kind)), (std::vector<Rec>{{1, 0, 0, 0}}));
        TEvent e;
        poll.GetEvent(&e);
        EXPECT_EQ(e.type, 3);
        poll.GetEvent(&e);
        EXPECT_EQ(e.type, 1);
    }
}

}  // namespace
