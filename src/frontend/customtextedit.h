// TCustomTextEdit: the game's text-entry field (it takes the window type "TextEdit"). It can
// start with a prompt that goes at the first key or click ("clearinitial"), plays a typing sound
// for each character typed (at most three sound at once: the oldest stops), enables another
// window ("enablewindow", an OK button) only while its text is not empty, and hides a window
// ("hidewindow", a complaint about the text) as soon as the text changes.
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
    bool OnUTF8Char(str text) override;
    bool OnKeyDown(char key, unsigned int modifiers) override;

    bool IsStarted() const { return m_Started; }

private:
    void StartTyping();
    void PlayTypingSound();
    void TestEnable(int change);
    void HideOnChange(str const& before);

    TAssetMap m_Sounds;
    std::deque<std::shared_ptr<TSoundInstance>> m_Playing;  // the typing sounds still sounding, oldest first
    TRandom m_Random;
    bool m_Started = true;
    str m_EnableWindow;
    str m_HideWindow;
};
