// TEventTranslator: turns one neutral system event into the TEvent records the game sees, and
// carries out the side effects that belong to it (activation, full-screen toggle, cursor
// visibility). It holds the state that spans events: the keyboard mode, a pending UTF-16 high
// surrogate and whether a full-screen application was hidden.
#pragma once

#include <cstdint>
#include <vector>

#include "events/event.h"
#include "events/eventhost.h"
#include "events/systemevent.h"

// The flags the translation and the event poll share with the platform data.
struct TEventState {
    std::vector<TEvent> queue;  // appended at the back, taken from the back
    bool quitRequested = false;
    bool quitSent = false;
    bool closeRequested = false;
    bool foreground = true;
    unsigned sleepTime = 0;     // background sleep of the next idle poll, in milliseconds
};

// Keyboard modes chosen at start-up from "OrblintUnicode" and "utf8mode".
extern bool gbOrblintUnicode;
extern bool gbQMUnicode;
// True while a movie is on screen; set by the movie host.
extern bool gbFlashPlaying;

class TEventTranslator {
public:
    enum EKeyboardMode { kRaw8Bit, kTextInput8Bit, kUnicode };

    // The mode the two start-up flags choose.
    static EKeyboardMode ModeFromFlags(bool orblintUnicode, bool qmUnicode);

    void SetKeyboardMode(EKeyboardMode mode) { mMode = mode; }
    EKeyboardMode GetKeyboardMode() const { return mMode; }

    // Appends at least one record for the event to state.queue.
    void Translate(TSystemEvent const& event, TEventHost& host, TEventState& state);

private:
    struct TContext;

    void TranslateKeyDown(TContext& c);
    void TranslateKeyUp(TContext& c);
    void TranslateMouse(TContext& c);
    void TranslateApplication(TContext& c);
    void TranslateWindow(TContext& c);
    void TranslateText(TContext& c);
    void TranslateUnicodeUnit(TContext& c, uint32_t unit);

    EKeyboardMode mMode = kRaw8Bit;
    uint16_t mPendingHighSurrogate = 0;
    bool mHiddenWhileFullscreen = false;
};
