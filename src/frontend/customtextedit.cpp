// The game's text-entry field.
#include "frontend/customtextedit.h"

#include "settings/playername.h"
#include "sound/sound.h"
#include "sound/soundmutex.h"
#include "ui/windowhelpers.h"
#include "windows/modalwindow.h"
#include "windows/windowstyle.h"

QM_IMPLEMENT_WINDOW_CLASS(TCustomTextEdit, TTextEdit)
ZR_IMPLEMENT_AUTOREG(TCustomTextEdit, "TCustomTextEdit")

namespace {
constexpr int kTypingSounds = 4;
constexpr size_t kSoundsAtOnce = 3;
char const* const kTypingSound = "audio/sfx/sfx_typing_%02d.ogg?group=1000";
char const* const kRefusedSound = "audio/sfx/clicksound_ground_invalid.ogg?group=1000";

// The refusals of editing keys (an arrow at the end of the text, Backspace at its start) pass
// unremarked; only characters the player meant to type are pointed out.
bool IsTypedCharacter(unsigned int code) { return code >= 32 && code != 127; }
}  // namespace

TCustomTextEdit::TCustomTextEdit() {
    for (int i = 1; i <= kTypingSounds; ++i) m_Sounds.AddAsset(str::getFormatted(kTypingSound, i), nullptr, false);
    m_Sounds.AddAsset(kRefusedSound, nullptr, false);
}

void TCustomTextEdit::Init(TWindowStyle& style) {
    m_Started = !style.GetBool("clearinitial", false);
    m_EnableWindow = style.GetString("enablewindow", "");
    m_HideWindow = style.GetString("hidewindow", "");
    m_RefusedWindow = style.GetString("refusedwindow", "");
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
    if (kind == kRefused) {
        NoteRefused(static_cast<unsigned char>(c));
        return false;
    }
    if (!TTextEdit::KeyHit(kind, c)) return false;
    if (kind == kCharacter) PlayTypingSound();
    return true;
}

// Refusals of characters beyond ASCII come here with their code, not through KeyHit.
bool TCustomTextEdit::KeyHitUTF8(eKeyType kind, unsigned int code) {
    if (kind != kRefused) return TTextEdit::KeyHitUTF8(kind, code);
    if (!m_Started) StartTyping();
    NoteRefused(code);
    return false;
}

bool TCustomTextEdit::OnUTF8Char(str text) {
    m_RefusedNow = false;
    str const before = GetText();
    bool const handled = TTextEdit::OnUTF8Char(text);
    AfterEdit(before);
    return handled;
}

bool TCustomTextEdit::OnKeyDown(char key, unsigned int modifiers) {
    m_RefusedNow = false;
    str const before = GetText();
    bool const handled = TTextEdit::OnKeyDown(key, modifiers);
    AfterEdit(before);
    return handled;
}

void TCustomTextEdit::AfterEdit(str const& before) {
    if (GetText() == before) return;
    UpdateEnabled();
    ShowWindow(m_HideWindow, false);
    // A refused first key still takes the prompt away; the word it showed stays.
    if (!m_RefusedNow) ShowWindow(m_RefusedWindow, false);
}

// A character refused for the length passes in silence (a held key would buzz at its repeat
// rate): the field visibly stops growing. One the fonts cannot draw sounds the refusal and
// shows why.
void TCustomTextEdit::NoteRefused(unsigned int code) {
    if (!IsTypedCharacter(code) || FontsHave(code)) return;
    PlaySound(kRefusedSound);
    m_RefusedNow = true;
    ShowWindow(m_HideWindow, false);
    ShowWindow(m_RefusedWindow, true);
}

void TCustomTextEdit::ShowWindow(str const& name, bool show) {
    TModalWindow* modal = FindParentModal();
    if (name.empty() || !modal) return;
    TWindow* target = modal->GetChildWindow(name, -1);
    if (!target || ((target->GetFlags() & kWindowEnabledFlag) != 0) == show) return;
    SetWindowEnable(target, show);
    RedrawScreen();
}

// So that fast typing cannot pile the sounds up to full scale, beyond a few at once the
// oldest stops.
void TCustomTextEdit::PlaySound(str const& name) {
    SoundManagerMutex lock;
    std::erase_if(m_Playing, [](std::shared_ptr<TSoundInstance> const& playing) { return !playing->mStream; });
    while (m_Playing.size() >= kSoundsAtOnce) {
        std::shared_ptr<TSoundInstance> oldest = m_Playing.front();
        m_Playing.pop_front();
        if (std::shared_ptr<TSound> sound = oldest->GetSound()) sound->KillInstance(oldest);
    }
    if (auto sound = m_Sounds.GetSound(name))
        if (std::shared_ptr<TSoundInstance> instance = sound->Play(false)) m_Playing.push_back(instance);
}

void TCustomTextEdit::PlayTypingSound() {
    int pick = int(m_Random.RandDouble() * kTypingSounds) + 1;
    PlaySound(str::getFormatted(kTypingSound, pick));
}

// A name of spaces alone shows nothing: the OK button waits for a visible character.
void TCustomTextEdit::UpdateEnabled() { ShowWindow(m_EnableWindow, m_Started && !IsBlankName(GetText())); }
