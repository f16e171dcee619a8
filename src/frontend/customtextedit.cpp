// The game's text-entry field.
#include "frontend/customtextedit.h"

#include "sound/sound.h"
#include "sound/soundmutex.h"
#include "ui/windowhelpers.h"
#include "windows/modalwindow.h"
#include "windows/windowstyle.h"

QM_IMPLEMENT_WINDOW_CLASS(TCustomTextEdit, TTextEdit)
ZR_IMPLEMENT_AUTOREG(TCustomTextEdit, "TCustomTextEdit")

namespace {
constexpr int kTypingSounds = 4;
constexpr size_t kTypingSoundsAtOnce = 3;
char const* const kTypingSound = "audio/sfx/sfx_typing_%02d.ogg?group=1000";
constexpr char kBackspace = 8;
}  // namespace

TCustomTextEdit::TCustomTextEdit() {
    for (int i = 1; i <= kTypingSounds; ++i) m_Sounds.AddAsset(str::getFormatted(kTypingSound, i), nullptr, false);
}

void TCustomTextEdit::Init(TWindowStyle& style) {
    m_Started = !style.GetBool("clearinitial", false);
    m_EnableWindow = style.GetString("enablewindow", "");
    m_HideWindow = style.GetString("hidewindow", "");
    TTextEdit::Init(style);
}

void TCustomTextEdit::StartTyping() {
    m_Started = true;
    SetText("");
}

bool TCustomTextEdit::OnMouseUp(TPoint const& point) {
    if (m_Started) return TTextEdit::OnMouseUp(point);
    StartTyping();
    return true;
}

bool TCustomTextEdit::KeyHit(eKeyType kind, char c) {
    if (!m_Started) StartTyping();
    if (!TTextEdit::KeyHit(kind, c)) return false;
    if (kind == kCharacter) {
        PlayTypingSound();
        TestEnable(+1);
    } else if (kind == kEditKey && c == kBackspace) {
        TestEnable(-1);
    }
    return true;
}

bool TCustomTextEdit::OnUTF8Char(str text) {
    str const before = GetText();
    bool const handled = TTextEdit::OnUTF8Char(text);
    HideOnChange(before);
    return handled;
}

bool TCustomTextEdit::OnKeyDown(char key, unsigned int modifiers) {
    str const before = GetText();
    bool const handled = TTextEdit::OnKeyDown(key, modifiers);
    HideOnChange(before);
    return handled;
}

void TCustomTextEdit::HideOnChange(str const& before) {
    TModalWindow* modal = FindParentModal();
    if (m_HideWindow.empty() || !modal || GetText() == before) return;
    TWindow* target = modal->GetChildWindow(m_HideWindow, -1);
    if (!target || (target->GetFlags() & kWindowEnabledFlag) == 0) return;
    SetWindowEnable(target, false);
    RedrawScreen();
}

// Every character sounds; so that fast typing cannot pile its clicks up to full scale, beyond
// a few at once the oldest stops.
void TCustomTextEdit::PlayTypingSound() {
    SoundManagerMutex lock;
    std::erase_if(m_Playing, [](std::shared_ptr<TSoundInstance> const& playing) { return !playing->mStream; });
    while (m_Playing.size() >= kTypingSoundsAtOnce) {
        std::shared_ptr<TSoundInstance> oldest = m_Playing.front();
        m_Playing.pop_front();
        if (std::shared_ptr<TSound> sound = oldest->GetSound()) sound->KillInstance(oldest);
    }
    int pick = int(m_Random.RandDouble() * kTypingSounds) + 1;
    if (auto sound = m_Sounds.GetSound(str::getFormatted(kTypingSound, pick)))
        if (std::shared_ptr<TSoundInstance> instance = sound->Play(false)) m_Playing.push_back(instance);
}

void TCustomTextEdit::TestEnable(int change) {
    TModalWindow* modal = FindParentModal();
    if (m_EnableWindow.empty() || !modal) return;
    TWindow* target = modal->GetChildWindow(m_EnableWindow, -1);
    if (!target) return;
    SetWindowEnable(target, int(GetText().length()) + change > 0);
    RedrawScreen();
}
