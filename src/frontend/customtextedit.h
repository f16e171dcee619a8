// TCustomTextEdit: the game's text-entry field (it takes the window type "TextEdit"). It can
// start with a prompt that goes at the first key or click ("clearinitial"), plays a typing sound
// for each character typed and a refusal sound for a character the font cannot draw (none for
// one refused because the field is full; at most three sound at once: the oldest stops), enables another window ("enablewindow", an OK
// button) only while its text shows a visible character, shows a window ("refusedwindow", a word
// saying so) when a letter is refused because the font cannot draw it, and hides that and
// another window ("hidewindow", a complaint about the text) as soon as the text changes.
#pragma once

#include <deque>
#include <memory>

#include "binding/zrclassreg.h"
#include "foundation/random.h"
#include "foundation/str.h"
#include "media/assetmap.h"
#include "sound/soundinstance.h"
#include "widgets/textedit.h"

QM_DECLARE_WINDOW_FACTORY(TCustomTextEdit)

class TCustomTextEdit : public TTextEdit {
    QM_DECLARE_WINDOW_CLASS(TCustomTextEdit)
public:
    ZR_DECLARE_AUTOREG
    TCustomTextEdit();
    ~TCustomTextEdit() override = default;

    void Init(TWindowStyle& style) override;
    bool OnMouseUp(TPoint const& point) override;
    bool KeyHit(eKeyType kind, char c) override;
    bool KeyHitUTF8(eKeyType kind, unsigned int code) override;
    bool OnUTF8Char(str text) override;
    bool OnKeyDown(char key, unsigned int modifiers) override;

    bool IsStarted() const { return m_Started; }

private:
    void StartTyping();
    void PlaySound(str const& name);
    void PlayTypingSound();
    // Tells the player of a character the font lacks: a sound and the word.
    void NoteRefused(unsigned int code);
    void UpdateEnabled();
    void AfterEdit(str const& before);
    void ShowWindow(str const& name, bool show);

    TAssetMap m_Sounds;
    std::deque<std::shared_ptr<TSoundInstance>> m_Playing;  // its sounds still sounding, oldest first
    TRandom m_Random;
    bool m_Started = true;
    str m_EnableWindow;
    str m_HideWindow;
    str m_RefusedWindow;
    bool m_RefusedNow = false;  // the word was shown during the current key or character
};
