// The game's text-entry field.
#include "frontend/customtextedit.h"

#include "sound/sound.h"
#include "ui/windowhelpers.h"
#include "windows/modalwindow.h"
#include "windows/windowstyle.h"

QM_IMPLEMENT_WINDOW_CLASS(TCustomTextEdit, TTextEdit)
ZR_IMPLEMENT_AUTOREG(TCustomTextEdit, "TCustomTextEdit")

namespace {
constexpr int kTypingSounds = 4;
char const* const kTypingSound = "audio/sfx/sfx_typing_%02d.ogg?group=1000";
constexpr char kBackspace = 8;
}  // namespace

TCustomTextEdit::TCustomTextEdit() {
    for (int i = 1; i <= kTypingSounds; ++i) m_Sounds.AddAsset(str::getFormatted(kTypingSound, i), nullptr, false);
}

void TCustomTextEdit::Init(TWindowStyle& style) {
    m_Started = !style.GetBool("clearinitial", false);
    m_EnableWindow = style.GetString("enablewindow", "");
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

void TCustomTextEdit::PlayTypingSound() {
    int pick = int(m_Random.RandDouble() * kTypingSounds) + 1;
    if (auto sound = m_Sounds.GetSound(str::getFormatted(kTypingSound, pick))) sound->Play(false);
}

void TCustomTextEdit::TestEnable(int change) {
    TModalWindow* modal = FindParentModal();
    if (m_EnableWindow.empty() || !modal) return;
    TWindow* target = modal->GetChildWindow(m_EnableWindow, -1);
    if (!target) return;
    SetWindowEnable(target, int(GetText().length()) + change > 0);
    RedrawScreen();
}
